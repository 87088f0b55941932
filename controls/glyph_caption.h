// What the check box and the option button share: a 13 x 13 glyph beside a wrapped
// caption, the text colours by look, the background picture, the press handling and
// the hover tracking that raises MouseOut.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QString>

#include "controls/hover.h"
#include "platform/ui/user_control.h"

// Breaks text with CR LF so that each line is at most maxWidth wide (fits measures a
// piece, lines included): at blanks, and inside words too wide for a line of their own.
QString WrapCaption(const QString& text, int maxWidth, const std::function<int(const QString&)>& width);

class GlyphCaptionControl : public UserControl {
    Q_OBJECT
public:
    enum LookState { kLookNormal = 0, kLookHover = 1, kLookPressed = 2 };

    int32_t Aligment() const { return aligment_; }
    void SetAligment(int32_t aligment);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    uint32_t BackColor() const { return SurfaceWidget::BackColor(); }
    void SetBackColor(uint32_t colour);
    const Picture& BackPicture() const { return backPicture_; }
    void SetBackPicture(Picture picture);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // The control's own enabled state (a disabled container does not change it).
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    virtual void SetEnabled(bool enabled);
    const FontSpec& Font() const { return SurfaceWidget::Font(); }
    void SetFont(const FontSpec& font);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t colour);
    uint32_t ForeColorMove() const { return foreColorMove_; }
    void SetForeColorMove(uint32_t colour);
    uint32_t ForeColorDown() const { return foreColorDown_; }
    void SetForeColorDown(uint32_t colour);
    uint32_t ForeColorDisabled() const { return foreColorDisabled_; }
    void SetForeColorDisabled(uint32_t colour);
    const Picture& MouseIcon() const { return SurfaceWidget::MouseIcon(); }
    void SetMouseIcon(Picture icon);
    int16_t MousePointer() const { return SurfaceWidget::MousePointer(); }
    void SetMousePointer(int16_t pointer);
    int16_t OLEDropMode() const { return SurfaceWidget::OLEDropMode(); }
    void SetOLEDropMode(int16_t mode);

    // 1 from a left press on the control until the left button is released.
    int16_t Pressed() const { return pressed_; }
    // The look last painted (tests).
    int LastLook() const { return lastLook_; }
    HoverTracker& Hover() { return hover_; }

    // Paints the control in a look.
    void DrawState(int look);

signals:
    void MouseOut();

protected:
    GlyphCaptionControl(QWidget* parent, const char* caption, int glyphFrames);

    // The glyph frame for the value (without the disabled and look offsets).
    virtual int ValueFrameBase() const = 0;
    // Copies frame number frame of the strip to (x, y).
    virtual void DrawGlyph(int frame, int x, int y) = 0;
    // A left release inside the client area, edges included.
    virtual void OnLeftRelease() = 0;

    void Notify(const char* name) { emit PropertyChanged(name); }
    // Pointer test of the hover update and its timer: over the client rectangle and enabled.
    bool PointerOver() const;
    void UpdateHoverState(int16_t button);

    void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseMove(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseUp(int16_t button, int16_t shift, float x, float y) override;
    void OnKeyDown(int16_t keyCode, int16_t shift) override;
    void OnKeyPress(int16_t keyAscii) override;
    void OnKeyUp(int16_t keyCode, int16_t shift) override;
    void OnResize() override;
    void OnShow() override;
    void OnCancelMode() override;

    // Shared parts of the property store; each control adds its own keys.
    void ReadCommon(const PropertyBag& bag, const char* defaultCaption);
    void WriteCommon(PropertyBag& bag, const char* defaultCaption) const;

    int glyphFrames_;
    int32_t aligment_ = 0;
    bool autoSize_ = false;
    int16_t pressed_ = 0;
    std::string caption_;
    uint32_t foreColor_ = 0;
    uint32_t foreColorDisabled_ = 0x99ACA8;
    uint32_t foreColorDown_ = 0;
    uint32_t foreColorMove_ = 0;
    Picture backPicture_;
    HoverTracker hover_;
    int lastLook_ = kLookNormal;
};

// The control's default font: Verdana 8.25 pt, Cyrillic.
FontSpec GlyphCaption_DefaultFont();
