/*
 * Wraps Qt widgets for a program that keeps text as UTF-8 strings, colours as stored BGR or system
 * values, and text positions counted with two characters per line break. Input arrives through
 * event filters: a label listens on its parent widget, because it takes no mouse itself, and a
 * text box listens on the editor inside it. A typed character is offered to the KeyPress signal
 * first, whose handler may replace or drop it, and pastes into a single-line box are fed through
 * the same signal. Shapes and lines only paint.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/ui/colors.h"
#include "platform/ui/input.h"

void SetToolTipText(QWidget* widget, const std::string& text)
{
    // Timers set the same text again and again (the memory gauge, ten times a second).
    const QString tip = QString::fromStdString(text);
    if (widget->toolTip() != tip)
        widget->setToolTip(tip);
}

namespace {

// Asks for the text when a tip is about to show. The filter runs before the widget handles the
// ToolTip event and returns false, so the widget then shows the text just set.
class ToolTipSource : public QObject {
public:
    ToolTipSource(QWidget* widget, std::function<std::string()> text) : QObject(widget), text_(std::move(text))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            SetToolTipText(static_cast<QWidget*>(watched), text_());
        return false;
    }

private:
    std::function<std::string()> text_;
};

} // namespace

// The function is called on later hovers, so whatever it captures must live as long as the widget.
void SetToolTipSource(QWidget* widget, std::function<std::string()> text)
{
    new ToolTipSource(widget, std::move(text)); // the widget's child
}

namespace {

// Starts from the widget's present palette, so roles other than these two keep their colours.
void SetColours(QWidget* w, QPalette::ColorRole text, uint32_t fore, QPalette::ColorRole back, uint32_t backColour)
{
    QPalette p = w->palette();
    p.setColor(text, ToQColor(fore));
    p.setColor(back, ToQColor(backColour));
    w->setPalette(p);
}

} // namespace

// --- Label ------------------------------------------------------------------------

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFont(ToQFont(FontSpec{}));
    // Presses fall through to the container, where eventFilter picks them up.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ApplyPalette();
    // The base constructor has already set the parent, and no ParentChange reaches this class for
    // it, so the first watch is started here.
    WatchContainer();
}

std::string Label::Caption() const { return text().toStdString(); }

void Label::SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }

void Label::SetBackColor(uint32_t colour)
{
    backColor_ = colour;
    ApplyPalette();
}

void Label::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    ApplyPalette();
}

void Label::SetFont(const FontSpec& font) { setFont(ToQFont(font)); }

void Label::ApplyPalette()
{
    // The text in the system's button text colour.
    SetColours(this, QPalette::WindowText, 0x80000012, QPalette::Window, backColor_);
    // Without the fill the container shows through; the back colour stays in the palette for when
    // the label turns opaque again.
    setAutoFillBackground(!transparent_);
}

// Moves the filter from the old parent to the new one. A press begun on the old parent is
// forgotten, so a release on the new one cannot complete it.
void Label::WatchContainer()
{
    if (container_ == parentWidget())
        return;
    if (container_)
        container_->removeEventFilter(this);
    container_ = parentWidget();
    pressed_ = false;
    if (container_)
        container_->installEventFilter(this);
}

bool Label::event(QEvent* event)
{
    // This event comes after the change, so parentWidget() already gives the new parent.
    if (event->type() == QEvent::ParentChange)
        WatchContainer();
    return QLabel::event(event);
}

// Turns the container's left-button events into Click and DblClick. A click needs press and
// release both over the label. A double click arrives as press, release, double click, release:
// the first release emits Click, the double click emits DblClick and clears pressed_, so the last
// release emits nothing.
bool Label::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != container_ ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mapFrom(container_, mouse->position().toPoint());
    // childAt passes over widgets that are transparent to the mouse, this label among them. A
    // widget found there is another control on top, whose unhandled press travels up to the
    // container and must not count as the label's.
    const bool over = isVisible() && isEnabled() && rect().contains(at) && childAt(at) == nullptr &&
                      container_->childAt(mouse->position().toPoint()) == nullptr;
    if (type == QEvent::MouseButtonPress) {
        pressed_ = over;
    } else if (type == QEvent::MouseButtonDblClick) {
        pressed_ = false;
        if (over)
            emit DblClick();
    } else {
        const bool click = pressed_ && over;
        // Cleared before the signal, so a handler that runs its own event loop finds no press
        // pending.
        pressed_ = false;
        if (click)
            emit Click();
    }
    // The container still gets the event itself.
    return false;
}

// --- TextBox ----------------------------------------------------------------------

TextBox::TextBox(QWidget* parent, bool multiLine) : QWidget(parent)
{
    // The editor is made in its font: no text is laid out in the toolkit's default one first.
    setFont(ToQFont(FontSpec{}));
    // One of line_ and multi_ is made and the other stays null; the other methods choose their
    // path by testing line_.
    if (multiLine) {
        multi_ = new QPlainTextEdit(this);
        // Tab moves on, out of a multi-line box too: no value gets tabs typed into it.
        multi_->setTabChangesFocus(true);
        connect(multi_, &QPlainTextEdit::textChanged, this, &TextBox::TextChanged);
    } else {
        line_ = new QLineEdit(this);
        connect(line_, &QLineEdit::textChanged, this, &TextBox::TextChanged);
    }
    Editor()->installEventFilter(this);
    // Focus given to the box goes to the editor.
    setFocusProxy(Editor());
}

QWidget* TextBox::Editor() const { return line_ ? static_cast<QWidget*>(line_) : multi_; }

QString TextBox::Plain() const { return line_ ? line_->text() : multi_->toPlainText(); }

// Qt keeps a line break as one LF; callers get CR LF, so "a\nb" is returned as "a\r\nb".
std::string TextBox::Text() const
{
    QString s = Plain();
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s.toStdString();
}

void TextBox::SetText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Compared after the line ends are converted, so like meets like. Setting the same text again
    // leaves the cursor alone and raises no Change.
    if (s == Plain())
        return;
    if (line_)
        line_->setText(s);
    else
        multi_->setPlainText(s);
}

bool TextBox::Locked() const { return line_ ? line_->isReadOnly() : multi_->isReadOnly(); }

void TextBox::SetLocked(bool locked)
{
    if (line_)
        line_->setReadOnly(locked);
    else
        multi_->setReadOnly(locked);
}

// Asks the document itself, which avoids building the whole text as Plain() would.
bool TextBox::IsEmpty() const { return line_ ? line_->text().isEmpty() : multi_->document()->isEmpty(); }

void TextBox::AppendText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (s.isEmpty())
        return;
    if (line_) {
        line_->setText(line_->text() + s);
        return;
    }
    // A cursor of its own adds the text at the end without replacing the user's selection, and the
    // earlier text is not set anew.
    QTextCursor c(multi_->document());
    c.movePosition(QTextCursor::End);
    c.insertText(s);
}

// The multi-line editor also signals when only formatting changes, so the text is compared with
// the one last reported.
void TextBox::TextChanged()
{
    const QString now = Plain();
    if (now == last_)
        return;
    // Stored before the signal: a handler that sets the text comes back in here and is compared
    // with the current value.
    last_ = now;
    emit Change();
}

// Converts a position that counts a line break as two into Qt's, which counts it as one. In
// "a\nb", 1 gives 1, 2 (inside the break) also gives 1, 3 gives 2, and 4 or more gives the end, 3.
int TextBox::ToQtPos(int pos) const
{
    const QString s = Plain();
    int chars = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        chars += s[i] == QLatin1Char('\n') ? 2 : 1;
        if (chars > pos)
            return static_cast<int>(i);
    }
    return static_cast<int>(s.size());
}

// The reverse of ToQtPos: each break before the position adds one. In "ab\ncd", 3 becomes 4.
int TextBox::FromQtPos(int pos) const
{
    const QString s = Plain().left(pos);
    return static_cast<int>(s.size() + s.count(QLatin1Char('\n')));
}

int TextBox::SelStart() const
{
    // selectionStart() is -1 in a line edit with nothing selected, so the cursor's position stands
    // in.
    if (line_)
        return FromQtPos(line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition());
    return FromQtPos(multi_->textCursor().selectionStart());
}

int TextBox::SelLength() const
{
    if (line_)
        return line_->hasSelectedText() ? FromQtPos(line_->selectionEnd()) - SelStart() : 0;
    const QTextCursor c = multi_->textCursor();
    // Both ends are converted before subtracting, so a break inside the selection counts as two.
    return FromQtPos(c.selectionEnd()) - FromQtPos(c.selectionStart());
}

// Moving the cursor drops the selection, so the start has to be set before the length.
void TextBox::SetSelStart(int start)
{
    // Past twice the length is past the end whatever the line ends.
    const int length = line_ ? static_cast<int>(line_->text().size()) : multi_->document()->characterCount() - 1;
    // Halving start cannot overflow as doubling the length could. With 10 characters, a start of
    // 20 or more goes to the end without a copy of the text; 19 is looked up, and a negative start
    // becomes 0.
    const int pos = start / 2 >= length ? length : ToQtPos(std::max(start, 0));
    if (line_) {
        line_->setCursorPosition(pos);
        return;
    }
    QTextCursor c = multi_->textCursor();
    c.setPosition(pos);
    multi_->setTextCursor(c);
    multi_->ensureCursorVisible();
}

// Selects forward from the present start and leaves the cursor at the far end. A negative length
// selects nothing, and one past the end stops there.
void TextBox::SetSelLength(int length)
{
    const int start = SelStart();
    const int from = ToQtPos(start), to = ToQtPos(start + std::max(length, 0));
    if (line_) {
        line_->setSelection(from, to - from);
        return;
    }
    QTextCursor c = multi_->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    multi_->setTextCursor(c);
}

void TextBox::SetFont(const FontSpec& font) { Editor()->setFont(ToQFont(font)); }

void TextBox::SetBackColor(uint32_t colour)
{
    QPalette p = Editor()->palette();
    p.setColor(QPalette::Base, ToQColor(colour));
    Editor()->setPalette(p);
}

void TextBox::resizeEvent(QResizeEvent*) { Editor()->setGeometry(rect()); }

// Sees the editor's events first: returning false lets the editor handle them too, true keeps them
// from it.
bool TextBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Editor())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Shift+Tab are the focus's, not the box's: no handler may drop them.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // Changes a KeyDown handler makes to these are not looked at; only the KeyPress value
        // below can alter what is typed.
        int16_t code = Key_Code(*key), shift = Key_Shift(*key);
        if (code != 0)
            emit KeyDown(code, shift);
        const int16_t typed = Key_Ascii(*key);
        if (typed != 0) {
            int16_t ascii = typed;
            emit KeyPress(ascii);
            // Unchanged, the original event goes on to the editor; 0 drops the character; another
            // value is sent in its place.
            if (ascii != typed) {
                if (ascii != 0) {
                    // The handler typed another character in place of this one.
                    QKeyEvent other(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(static_cast<char16_t>(ascii))));
                    // With the filter in place the replacement would raise KeyDown and KeyPress
                    // again. sendEvent returns once the editor has handled it, so the filter is
                    // off just for that event.
                    Editor()->removeEventFilter(this);
                    QCoreApplication::sendEvent(Editor(), &other);
                    Editor()->installEventFilter(this);
                }
                return true;
            }
        }
        // Pasting by shortcut is taken over for one line only; a multi-line box leaves it to Qt.
        if (!line_ || !key->matches(QKeySequence::Paste))
            return false;
        PasteTyped(QClipboard::Clipboard);
        return true;
    }
    case QEvent::ContextMenu:
        if (!line_)
            return false;
        ShowMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonRelease:
        // X11's middle-button paste of the selection.
        if (!line_ || static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton ||
            !QGuiApplication::clipboard()->supportsSelection())
            return false;
        // insert() would replace selected text; deselecting first keeps it, and the paste goes in
        // at the cursor.
        line_->deselect();
        PasteTyped(QClipboard::Selection);
        return true;
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        int16_t code = Key_Code(*key), shift = Key_Shift(*key);
        // A held key can send repeated releases; only the real one is reported, while KeyDown is
        // raised for repeats too.
        if (!key->isAutoRepeat() && code != 0)
            emit KeyUp(code, shift);
        return false;
    }
    case QEvent::FocusIn:
        emit GotFocus();
        return false;
    case QEvent::FocusOut:
        emit LostFocus();
        return false;
    default:
        return false;
    }
}

// Offers the characters to KeyPress one by one, as if typed, and returns those kept. With a
// handler that sets non-digits to 0, "1a2" becomes "12".
QString TextBox::TypedText(const QString& text)
{
    QString kept;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // No line break or other control character is typed into one line.
        if (c < 32 || c == 0x7F)
            continue;
        // Typed, such a character raises no KeyPress either.
        if (c >= 0x8000) {
            // Both halves of a surrogate pair lie in this range, so a character beyond 16 bits
            // stays whole.
            kept += ch;
            continue;
        }
        int16_t ascii = static_cast<int16_t>(c);
        emit KeyPress(ascii);
        // 0 or a negative value from the handler drops the character.
        if (ascii > 0)
            kept += QChar(static_cast<char16_t>(ascii));
    }
    return kept;
}

// Needs the single-line editor; the callers test line_ first.
void TextBox::PasteTyped(QClipboard::Mode mode)
{
    // Checked before the text is offered, so a locked box raises no KeyPress for a paste it cannot
    // take.
    if (line_->isReadOnly())
        return;
    // A paste of which nothing is kept leaves the selection too.
    const QString kept = TypedText(QGuiApplication::clipboard()->text(mode));
    if (!kept.isEmpty())
        line_->insert(kept);
}

void TextBox::ShowMenu(QPoint at)
{
    QMenu* menu = line_->createStandardContextMenu();
    // The caller owns this menu, and popup() returns while it is still open, so it deletes itself
    // on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Qt names its paste entry by its text alone, which ends in the paste shortcut.
    const QString shortcut = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions())
        if (action->text().endsWith(shortcut)) {
            // The entry's own connection would paste straight into the editor, past KeyPress.
            disconnect(action, nullptr, line_, nullptr);
            connect(action, &QAction::triggered, this, [this] { PasteTyped(QClipboard::Clipboard); });
        }
    menu->popup(at);
}

// --- Shape and line ------------------------------------------------------------------

ShapeControl::ShapeControl(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ShapeControl::SetBackColor(uint32_t colour)
{
    backColor_ = colour;
    update();
}

void ShapeControl::SetOpaque(bool opaque)
{
    opaque_ = opaque;
    update();
}

void ShapeControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (opaque_)
        p.fillRect(rect(), ToQColor(backColor_));
    // One pixel, none on a shape too small for it.
    const int b = std::min({1, width() / 2, height() / 2});
    const QColor border(Qt::black);
    // Four strips make the border. A shape 1 pixel high gives b = 0 and leaves them all empty; one
    // 2 high and at least 2 wide gives b = 1, and the top and bottom strips cover it.
    p.fillRect(0, 0, width(), b, border);
    p.fillRect(0, height() - b, width(), b, border);
    p.fillRect(0, 0, b, height(), border);
    p.fillRect(width() - b, 0, b, height(), border);
}

LineControl::LineControl(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

// Sizes the widget to the line and keeps the ends relative to its corner. From (10, 5) to (4, 9)
// the box starts at (4, 5) and is 7 by 5, as both corners count; from_ is (6, 0) and to_ is (0,
// 4). A level line thus still gets a height of 1.
void LineControl::SetPoints(int x1, int y1, int x2, int y2)
{
    const QRect box(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    setGeometry(box);
    from_ = QPoint(x1, y1) - box.topLeft();
    to_ = QPoint(x2, y2) - box.topLeft();
    // Needed when the line flips to the other diagonal of the same box: the geometry is then
    // unchanged and causes no repaint.
    update();
}

void LineControl::SetBorderColor(uint32_t colour)
{
    borderColor_ = colour;
    update();
}

void LineControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(ToQColor(borderColor_));
    p.drawLine(from_, to_);
}
