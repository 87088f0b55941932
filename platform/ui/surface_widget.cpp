/*
 * Keeps what is drawn in an image that is made only when something is drawn or read, and paints
 * the widget from it. The drawing methods reach the image through SyncImage, directly or by way of
 * the device context, so it has the widget's current size before a pixel changes. Mouse events are
 * handed to the Pointer_ functions, while key, focus, resize and drop events call the On...
 * handlers directly; by default these emit the matching signal.
 */
#include "platform/ui/surface_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QStringList>
#include <QUrl>

#include "platform/ui/input.h"
#include "platform/ui/input_route.h"

namespace {

// Empty text gives one empty line, and a trailing break adds one: "a\r\nb\n" becomes "a", "b" and
// "". Print and TextHeight count lines this way, so they agree on the height.
QStringList Lines(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s.split(QLatin1Char('\n'));
}

int16_t ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    default:
        return 0;
    }
}

// Left and middle held together give 1 | 4 = 5; buttons without a mask are dropped.
int16_t ButtonsOf(Qt::MouseButtons buttons)
{
    return static_cast<int16_t>((buttons & Qt::LeftButton ? vbLeftButton : 0) |
                                (buttons & Qt::RightButton ? vbRightButton : 0) |
                                (buttons & Qt::MiddleButton ? vbMiddleButton : 0));
}

} // namespace

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent)
{
    // Qt moves an opaque child by copying the pixels of its old place, which a window
    // that has just grown may not hold: controls moved by their anchors stayed blank
    // until hovered. Moved controls are painted anew instead (read once, at the first move).
    static const bool slowMove = qputenv("QT_NO_FAST_MOVE", "1");
    (void)slowMove;
    // Without tracking, Qt sends moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    // A click gives the focus, Tab does not: only the controls that take keys are on
    // the Tab walk (TakeTabFocus), not the surfaces and strips around them.
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer erases the background first, so paintEvent has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    dc_.SetTextColor(TranslateColor(foreColor_));
    InputRouter::Watch();
}

QImage& SurfaceWidget::SurfaceDC::Pixels()
{
    owner_->SyncImage();
    return owner_->image_;
}

void SurfaceWidget::SyncImage()
{
    // A resize alone does not touch the image; the first draw, read or paint after it comes here.
    // Shrinking from 100 to 60 pixels, painting and growing back leaves the last 40 columns in the
    // back colour, as the copy at 60 cut them off.
    if (image_.size() == size())
        return;
    QImage next(size(), QImage::Format_RGB32);
    // A widget with no width or height gives a null image; what was drawn is then dropped.
    if (!next.isNull()) {
        next.fill(ToQRgb(TranslateColor(backColor_)));
        // No image: nothing drawn since the last clear, which the new one shows. Most
        // surfaces are made with nothing on them: no painter for those.
        const QImage& old = image_.isNull() && picture_ ? picture_->image : image_;
        if (!old.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, old);
        }
    }
    image_ = std::move(next);
}

// The pointer is to a member: it is the same on each call and valid as long as the widget lives.
HDC SurfaceWidget::hDC()
{
    SyncImage();
    return &dc_;
}

// Refers to the live image, which later drawing changes; a caller that wants a lasting snapshot
// copies it.
const QImage& SurfaceWidget::Image()
{
    SyncImage();
    return image_;
}

void SurfaceWidget::SetBackColor(uint32_t colour)
{
    // Set before Cls, which fills with it.
    backColor_ = colour;
    Cls();
}

// The colour is held twice: untranslated here for Print and Line, translated in the device context
// for its own text. Both must change together. What is already drawn keeps its colour.
void SurfaceWidget::SetForeColor(uint32_t colour)
{
    foreColor_ = colour;
    dc_.SetTextColor(TranslateColor(colour));
}

void SurfaceWidget::SetFont(const FontSpec& font) { dc_.SelectFont(font); }

void SurfaceWidget::SetBackgroundPicture(Picture picture)
{
    picture_ = std::move(picture);
    Cls();
}

void SurfaceWidget::Cls()
{
    // An image of the right size is cleared in place. Otherwise it is dropped, and paintEvent
    // shows the same back colour and picture until something is drawn.
    if (image_.size() == size() && !image_.isNull()) {
        image_.fill(ToQRgb(TranslateColor(backColor_)));
        if (picture_) {
            QPainter p(&image_);
            p.drawImage(0, 0, picture_->image);
        }
    } else {
        // Made cleared at its size of then, when next drawn or shown: a surface is sized once.
        image_ = QImage();
    }
    CurrentX = CurrentY = 0;
    update();
}

void SurfaceWidget::Print(const std::string& text)
{
    SyncImage();
    const QStringList lines = Lines(text);
    const TextMetrics m = Font_Metrics(dc_.QtFont());
    if (!image_.isNull()) {
        QPainter p(&image_);
        p.setFont(dc_.QtFont());
        p.setPen(ToQColor(foreColor_));
        const int x = static_cast<int>(std::lround(CurrentX));
        int top = static_cast<int>(std::lround(CurrentY));
        for (const QString& line : lines) {
            // drawText takes the baseline, hence the ascent. With ascent 10, line height 13 and
            // CurrentY 20, two lines have baselines 30 and 43, and CurrentY ends at 46.
            p.drawText(QPoint(x, top + m.ascent), line);
            top += m.height();
        }
    }
    CurrentX = 0;
    CurrentY += lines.size() * m.height();
    update();
}

int SurfaceWidget::TextWidth(const std::string& text)
{
    int width = 0;
    for (const QString& line : Lines(text))
        width = std::max(width, Font_TextWidth(dc_.QtFont(), line));
    return width;
}

int SurfaceWidget::TextHeight(const std::string& text)
{
    return static_cast<int>(Lines(text).size()) * Font_Metrics(dc_.QtFont()).height();
}

void SurfaceWidget::Line(int x1, int y1, int x2, int y2, std::optional<uint32_t> colour)
{
    SyncImage();
    const uint32_t px = ToQRgb(TranslateColor(colour.value_or(foreColor_)));
    // Bresenham, the end point left out.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // Line(0, 0, 3, 1) starts with err = 3 - 1 = 2 and sets (0, 0), (1, 0) and (2, 1), stopping on
    // reaching (3, 1). Equal start and end points set nothing.
    int err = dx + dy, x = x1, y = y1;
    while (x != x2 || y != y2) {
        // Points outside are walked but not set, so a line that is partly off the surface keeps
        // its slope where it is visible.
        if (image_.rect().contains(x, y))
            image_.setPixel(x, y, px);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    CurrentX = x2;
    CurrentY = y2;
    update();
}

void SurfaceWidget::Box(int x1, int y1, int x2, int y2, uint32_t colour, bool filled)
{
    const uint32_t c = TranslateColor(colour);
    // The corners may come in any order. Both are included, hence the + 1: from (2, 2) to (5, 4)
    // the filled size is 4 by 3. CurrentX and CurrentY still take the second corner as given.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (filled) {
        FillRect(&dc_, left, top, right - left + 1, bottom - top + 1, c);
    } else {
        FillRect(&dc_, left, top, right - left + 1, 1, c);
        FillRect(&dc_, left, bottom, right - left + 1, 1, c);
        FillRect(&dc_, left, top, 1, bottom - top + 1, c);
        FillRect(&dc_, right, top, 1, bottom - top + 1, c);
    }
    CurrentX = x2;
    CurrentY = y2;
}

void SurfaceWidget::PSet(int x, int y, uint32_t colour)
{
    SetPixel(&dc_, x, y, TranslateColor(colour));
    CurrentX = x;
    CurrentY = y;
}

int32_t SurfaceWidget::Point(int x, int y)
{
    const uint32_t c = GetPixel(&dc_, x, y);
    return c == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(c);
}

bool SurfaceWidget::PaintPicture(const Picture& picture, int x, int y, int width, int height, int srcX, int srcY,
                                 int srcWidth, int srcHeight)
{
    // Tested before SyncImage, so a refused call does not make the image.
    if (!picture || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return false;
    SyncImage();
    StretchImage(image_, QRect(x, y, width, height), picture->image, QRect(srcX, srcY, srcWidth, srcHeight));
    update();
    return true;
}

// The drawing methods only schedule a paint with update(), which waits for the event loop;
// repaint() paints before returning, for code that keeps the loop waiting.
void SurfaceWidget::Refresh() { repaint(); }

void SurfaceWidget::SetBounds(int left, int top, int width, int height)
{
    const QSize before = size();
    setGeometry(left, top, width, height);
    // A visible widget gets its resize event from setGeometry. For a hidden one Qt only marks it
    // as pending, so the mark is cleared and the event sent here; left set, it would bring a
    // second Resize on showing. size() is compared because size limits can alter the width and
    // height asked for.
    if (!isVisible() && size() != before) {
        setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(size(), before);
        QCoreApplication::sendEvent(this, &event);
    }
}

void SurfaceWidget::SetMousePointer(int16_t pointer)
{
    mousePointer_ = pointer;
    // Indexed by the pointer code: 2 gives the cross, 11 the wait cursor. Code 0, codes without an
    // entry and 99 without an icon unset the cursor, and the parent's applies.
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,   Qt::ArrowCursor,     Qt::CrossCursor,   Qt::IBeamCursor,   Qt::ArrowCursor,
        Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::UpArrowCursor, Qt::WaitCursor,      Qt::ForbiddenCursor, Qt::BusyCursor,  Qt::WhatsThisCursor,
        Qt::SizeAllCursor};
    if (pointer == 99 && mouseIcon_)
        setCursor(QCursor(QPixmap::fromImage(mouseIcon_->image)));
    else if (pointer > 0 && pointer < static_cast<int16_t>(std::size(shapes)))
        setCursor(shapes[pointer]);
    else
        unsetCursor();
}

void SurfaceWidget::SetMouseIcon(Picture icon)
{
    mouseIcon_ = std::move(icon);
    // Applies the stored code again, so the icon and pointer 99 may be set in either order.
    SetMousePointer(mousePointer_);
}

void SurfaceWidget::SetOLEDropMode(int16_t mode)
{
    oleDropMode_ = mode;
    setAcceptDrops(mode == 1);
}

// --- Notifications ------------------------------------------------------------

void SurfaceWidget::OnMouseDown(int16_t button, int16_t shift, float x, float y) { emit MouseDown(button, shift, x, y); }
// An override that should still raise the signal has to call the base version, as nothing else
// here emits it.
void SurfaceWidget::OnMouseMove(int16_t button, int16_t shift, float x, float y) { emit MouseMove(button, shift, x, y); }
void SurfaceWidget::OnMouseUp(int16_t button, int16_t shift, float x, float y) { emit MouseUp(button, shift, x, y); }
void SurfaceWidget::OnClick() { emit Click(); }
void SurfaceWidget::OnDblClick() { emit DblClick(); }
void SurfaceWidget::OnKeyDown(int16_t keyCode, int16_t shift) { emit KeyDown(keyCode, shift); }
void SurfaceWidget::OnKeyPress(int16_t keyAscii) { emit KeyPress(keyAscii); }
void SurfaceWidget::OnKeyUp(int16_t keyCode, int16_t shift) { emit KeyUp(keyCode, shift); }
void SurfaceWidget::OnGotFocus() { emit GotFocus(); }
void SurfaceWidget::OnLostFocus() { emit LostFocus(); }
void SurfaceWidget::OnResize() { emit Resize(); }

void SurfaceWidget::OnDragDrop(DataObject& data, int16_t button, int16_t shift, float x, float y)
{
    int32_t effect = 1; // copy
    emit OLEDragDrop(data, effect, button, shift, x, y);
}

// --- Qt events ------------------------------------------------------------------

void SurfaceWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Nothing drawn since the last clear: the clear is shown without making the surface.
    if (image_.isNull()) {
        p.fillRect(rect(), ToQColor(backColor_));
        if (picture_)
            p.drawImage(0, 0, picture_->image);
        return;
    }
    // The widget may have been resized since the last drawing; the image must cover it all, as
    // nothing is erased beforehand.
    SyncImage();
    p.drawImage(0, 0, image_);
}

void SurfaceWidget::resizeEvent(QResizeEvent*) { OnResize(); }

void SurfaceWidget::showEvent(QShowEvent* event)
{
    // Qt keeps for each widget where its children paint themselves whole, and renews it
    // when a child changes, but not when a hidden ancestor is shown again: one counted
    // while hidden (a size set on the picture box of a hidden page) would let its
    // container paint over it. Setting the attribute anew renews it up the chain.
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Off and on again, because Qt ignores setting an attribute to the value it already has.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
    // Spontaneous events come from the window system, such as a minimised window being restored;
    // these do not reach OnShow.
    if (!event->spontaneous())
        OnShow();
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event)
{
    // Must come first: Pointer_Press takes no position of its own.
    InputRouter::FromQt(event->globalPosition().toPoint(), ButtonsOf(event->buttons()));
    Pointer_Press(ButtonOf(event->button()), ShiftMask(event->modifiers()));
}

// Qt sends this in place of the second press. It is routed as a plain press, since Pointer_Press
// finds double clicks itself.
void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event)
{
    InputRouter::FromQt(event->globalPosition().toPoint(), ButtonsOf(event->buttons()));
    Pointer_Move(event->globalPosition().toPoint(), ShiftMask(event->modifiers()));
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // On a release, Qt's buttons() already lacks the button let go, so it is added back. Releasing
    // left with right still held passes 1 | 2 = 3; otherwise left would count as up before
    // Pointer_Release handles it.
    InputRouter::FromQt(event->globalPosition().toPoint(), ButtonsOf(event->buttons() | event->button()));
    Pointer_Release(ButtonOf(event->button()), ShiftMask(event->modifiers()));
}

void SurfaceWidget::keyPressEvent(QKeyEvent* event)
{
    // Both codes are read before a handler runs. KeyDown comes before KeyPress, and a key may give
    // just one of them. The event stays accepted, so the parent does not get the key.
    const int16_t code = Key_Code(*event);
    const int16_t ascii = Key_Ascii(*event);
    if (code != 0)
        OnKeyDown(code, Key_Shift(*event));
    if (ascii != 0)
        OnKeyPress(ascii);
}

void SurfaceWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat sends no key-up until the key is let go.
    const int16_t code = Key_Code(*event);
    if (!event->isAutoRepeat() && code != 0)
        OnKeyUp(code, Key_Shift(*event));
}

namespace {
bool CountsAsFocusChange(const QFocusEvent& event)
{
    // Switching to another program or opening a popup moves no focus between controls.
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}
} // namespace

void SurfaceWidget::focusInEvent(QFocusEvent* event)
{
    if (CountsAsFocusChange(*event))
        OnGotFocus();
}

void SurfaceWidget::focusOutEvent(QFocusEvent* event)
{
    if (CountsAsFocusChange(*event))
        OnLostFocus();
}

// Reached only while drops are accepted, that is in OLEDropMode 1. The content is not looked at
// until the drop.
void SurfaceWidget::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void SurfaceWidget::dropEvent(QDropEvent* event)
{
    DataObject data;
    // Web addresses and other non-local URLs are skipped. A drop without local files still reaches
    // OnDragDrop, with hasFiles false.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            data.files.push_back(url.toLocalFile().toStdString());
    data.hasFiles = !data.files.empty();
    const QPointF pos = event->position();
    OnDragDrop(data, ButtonsOf(event->buttons()), ShiftMask(event->modifiers()), static_cast<float>(pos.x()),
               static_cast<float>(pos.y()));
    event->acceptProposedAction();
}
