// The skinned progress bar: a track picture over the whole control and a fill picture
// whose length shows Value between Min and Max, growing in steps of ChunkSize pixels.
#pragma once

#include <cstdint>

#include "platform/ui/user_control.h"

class XP_ProgressBar : public UserControl {
    Q_OBJECT
public:
    explicit XP_ProgressBar(QWidget* parent = nullptr);

    int32_t Max() const { return max_; }
    void SetMax(int32_t value);
    int32_t Min() const { return min_; }
    void SetMin(int32_t value);
    int16_t OLEDropMode() const { return SurfaceWidget::OLEDropMode(); }
    void SetOLEDropMode(int16_t mode) { SurfaceWidget::SetOLEDropMode(mode); }
    // 0 horizontal, 1 vertical, other values paint nothing; every assignment swaps
    // the control's width and height.
    int32_t Orientation() const { return orientation_; }
    void SetOrientation(int32_t orientation);
    int32_t Value() const { return value_; }
    // Limited to Min..Max; raises Change on every assignment.
    void SetValue(int32_t value);
    int16_t ChunkSize() const { return chunkSize_; }
    // A step below 1 pixel is refused.
    void SetChunkSize(int16_t size);

    // The fill length in pixels for the current values (0 for an empty bar).
    int32_t PaintedLength() const;
    void DrawBar();

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

signals:
    void Change();

protected:
    void OnResize() override;
    void OnShow() override { DrawBar(); }

private:
    void ClampValue();
    void SwapDimensions();

    int32_t max_ = 100;
    int32_t min_ = 0;
    int32_t value_ = 0;
    int16_t chunkSize_ = 6;
    int32_t orientation_ = 0;
    Picture trackH_, trackV_, chunkH_, chunkV_;
};
