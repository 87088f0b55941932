// The group frame: a container with a caption at the top and thin lines around it,
// etched in two colours or flat with rounded corners.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/user_control.h"

class XP_Frame : public UserControl {
    Q_OBJECT
public:
    explicit XP_Frame(QWidget* parent = nullptr);

    uint32_t BackColor() const { return SurfaceWidget::BackColor(); }
    void SetBackColor(uint32_t colour);
    const Picture& BgPicture() const { return BackgroundPicture(); }
    void SetBgPicture(Picture picture);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    uint32_t ColorLine() const { return colorLine_; }
    void SetColorLine(uint32_t colour);
    uint32_t ColorLineShadow() const { return colorLineShadow_; }
    void SetColorLineShadow(uint32_t colour);
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool enabled);
    const FontSpec& Font() const { return SurfaceWidget::Font(); }
    void SetFont(const FontSpec& font);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t colour);
    uint32_t ForeColorDisable() const { return foreColorDisable_; }
    // Shows at the next repaint.
    void SetForeColorDisable(uint32_t colour);
    // 0 etched, 1 flat with rounded corners, other values no lines.
    int32_t FrameStyle() const { return frameStyle_; }
    void SetFrameStyle(int32_t style);
    int16_t OLEDropMode() const { return SurfaceWidget::OLEDropMode(); }
    void SetOLEDropMode(int16_t mode);
    // 0 left, 1 right, 2 centred, other values at x 0.
    int32_t TextAlign() const { return textAlign_; }
    void SetTextAlign(int32_t align);

    void Redraw();

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

protected:
    void OnResize() override;
    void OnShow() override { Redraw(); }

private:
    void Notify(const char* name) { emit PropertyChanged(name); }

    std::string caption_ = "XP Frame";
    uint32_t colorLine_ = 0x99A8AC;
    uint32_t colorLineShadow_ = 0xFFFFFF;
    uint32_t foreColor_ = 0;
    uint32_t foreColorDisable_ = 0x92A1A1;
    int32_t frameStyle_ = 0;
    int32_t textAlign_ = 0;
};
