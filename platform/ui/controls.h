// The plain controls of the forms: label, text box, shape and line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QClipboard>
#include <QLabel>
#include <QWidget>

#include "platform/ui/fonts.h"

class QLineEdit;
class QPlainTextEdit;

// The tool tip of any control.
void SetToolTipText(QWidget* widget, const std::string& text);
// A tool tip that changes far more often than it is read (the memory gauge's): text makes
// it when it is about to be shown.
void SetToolTipSource(QWidget* widget, std::function<std::string()> text);

// Windowless, as in the toolkit it replaces: the mouse goes through to its container
// (which gets the mouse events and is what WindowFromPoint finds), and the label
// raises Click and DblClick for the container's left clicks that land on it.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // BackStyle: transparent (false) or opaque in the back colour.
    void SetBackColor(uint32_t colour);
    void SetTransparent(bool transparent);
    void SetFont(const FontSpec& font);

signals:
    void Click();
    void DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ApplyPalette();
    void WatchContainer();
    QWidget* container_ = nullptr;
    bool pressed_ = false;
    uint32_t backColor_ = 0x8000000F;
    bool transparent_ = false;
};

// A text box; the text has CR LF line ends in a multi-line box.
class TextBox : public QWidget {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr, bool multiLine = false);

    std::string Text() const;
    bool IsEmpty() const;
    // Raises Change when the text differs from the old one.
    void SetText(const std::string& text);
    // Adds text at the end (raising Change), without rewriting what is there.
    void AppendText(const std::string& text);
    // Caret position and selection, in characters (a line end counts two).
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    void SetFont(const FontSpec& font);
    void SetBackColor(uint32_t colour);
    // Read-only: the text can be selected and copied, not changed by the user.
    bool Locked() const;
    void SetLocked(bool locked);

signals:
    // The text really changed, by typing or by the program.
    void Change();
    void KeyDown(int16_t& KeyCode, int16_t& Shift);
    // A handler that sets KeyAscii to 0 drops the character; another code is typed in its place.
    void KeyPress(int16_t& KeyAscii);
    void KeyUp(int16_t& KeyCode, int16_t& Shift);
    void GotFocus();
    void LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString Plain() const;
    void TextChanged();
    // A paste into one line is typed: each character goes through the KeyPress handlers,
    // which may drop it or put another in its place.
    QString TypedText(const QString& text);
    void PasteTyped(QClipboard::Mode mode);
    void ShowMenu(QPoint at);
    QWidget* Editor() const;
    // Qt positions count a line end as one character.
    int ToQtPos(int pos) const;
    int FromQtPos(int pos) const;

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    QString last_;
};

// A rectangle shape: a black border and, when opaque, a fill in the back colour. Windowless:
// the mouse goes through to what is below.
class ShapeControl : public QWidget {
    Q_OBJECT
public:
    explicit ShapeControl(QWidget* parent = nullptr);
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t colour);
    void SetOpaque(bool opaque);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t backColor_ = 0xFFFFFF;
    bool opaque_ = false;
};

// A line between two points of its container. Windowless, as the shape.
class LineControl : public QWidget {
    Q_OBJECT
public:
    explicit LineControl(QWidget* parent = nullptr);
    void SetPoints(int x1, int y1, int x2, int y2);
    void SetBorderColor(uint32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint from_, to_;
    uint32_t borderColor_ = 0;
};
