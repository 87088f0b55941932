// The flat progress bar: a filled box for Value between Min and Max, an optional
// one-pixel frame in two colours and the percentage in the middle.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/user_control.h"

class Flat_ProgressBar : public UserControl {
    Q_OBJECT
public:
    explicit Flat_ProgressBar(QWidget* parent = nullptr);

    uint32_t BackColor() const { return SurfaceWidget::BackColor(); }
    void SetBackColor(uint32_t colour);
    uint32_t BorderColor() const { return borderColor_; }
    void SetBorderColor(uint32_t colour);
    uint32_t BorderShadowColor() const { return borderShadowColor_; }
    void SetBorderShadowColor(uint32_t colour);
    bool Border() const { return border_; }
    void SetBorder(bool border);
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool enabled);
    const FontSpec& Font() const { return SurfaceWidget::Font(); }
    void SetFont(const FontSpec& font);
    uint32_t ForeColor() const { return SurfaceWidget::ForeColor(); }
    void SetForeColor(uint32_t colour);
    const Picture& GetPicture() const { return BackgroundPicture(); }
    void SetPicture(Picture picture);
    int32_t Min() const { return min_; }
    void SetMin(int32_t value);
    int32_t Max() const { return max_; }
    void SetMax(int32_t value);
    int16_t OLEDropMode() const { return SurfaceWidget::OLEDropMode(); }
    void SetOLEDropMode(int16_t mode);
    // 0 left to right, 1 bottom to top, other values no fill; every assignment swaps
    // the control's width and height.
    int32_t Orientation() const { return orientation_; }
    void SetOrientation(int32_t orientation);
    uint32_t ProgColor() const { return progColor_; }
    void SetProgColor(uint32_t colour);
    bool ShowPercent() const { return showPercent_; }
    void SetShowPercent(bool show);
    int32_t Value() const { return value_; }
    // Limited to Min..Max; raises Change on every assignment.
    void SetValue(int32_t value);

    // The filled length in pixels and the percentage text for the current values.
    int32_t FillLength() const;
    std::string PercentText() const;
    void Redraw();

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

signals:
    void Change();

protected:
    void OnResize() override { Redraw(); }
    void OnShow() override { Redraw(); }

private:
    void Notify(const char* name) { emit PropertyChanged(name); }
    void ClampValue();
    // The range or value changed: redraws when the fill or the percentage changes with it
    // (the memory gauge is set ten times a second).
    void RedrawIfShownChanged();
    void DrawBorder();
    void SwapDimensions();

    bool border_ = true;
    uint32_t borderColor_ = 0;
    uint32_t borderShadowColor_ = 0;
    int32_t max_ = 100;
    int32_t min_ = 0;
    int32_t orientation_ = 0;
    uint32_t progColor_ = 0;
    bool showPercent_ = false;
    int32_t value_ = 0;
    // What the last drawing showed.
    int32_t shownFill_ = -1;
    std::string shownPercent_;
};
