/*
 * Keeps a value within a range and shows it as a fill over a track picture. The range and value
 * setters store a number, bring the value back into range through ClampValue and redraw; DrawBar
 * picks the pictures by orientation and asks PaintedLength how far the fill reaches. Loading
 * writes the fields directly and draws nothing itself, so the loaded state shows at the next
 * DrawBar.
 */
#include "controls/xp_progress_bar.h"

#include <algorithm>

#include "resources/resources.h"
#include "services/ui/nine_slice.h"

XP_ProgressBar::XP_ProgressBar(QWidget* parent)
    : UserControl(parent), trackH_(LoadResPicture("PROGRESS_TRACKH")), trackV_(LoadResPicture("PROGRESS_TRACKV")),
      chunkH_(LoadResPicture("PROGRESS_CHUNKH")), chunkV_(LoadResPicture("PROGRESS_CHUNKV"))
{
}

void XP_ProgressBar::ClampValue()
{
    // Below Min wins, so an empty range (Max <= Min, only from a store) shows no fill.
    if (value_ > max_)
        value_ = max_;
    if (value_ < min_)
        value_ = min_;
}

void XP_ProgressBar::SetMax(int32_t value)
{
    if (value > min_)
        max_ = value;
    if (value_ > value)
        value_ = value;
    ClampValue();
    DrawBar();
}

void XP_ProgressBar::SetMin(int32_t value)
{
    if (value >= 0 && value < max_)
        min_ = value;
    else if (value < 0)
        min_ = 0;
    if (value_ < value)
        value_ = value;
    ClampValue();
    DrawBar();
}

void XP_ProgressBar::SetOrientation(int32_t orientation)
{
    orientation_ = orientation;
    SwapDimensions();
}

void XP_ProgressBar::SetValue(int32_t value)
{
    value_ = value;
    ClampValue();
    DrawBar();
    emit Change();
}

void XP_ProgressBar::SetChunkSize(int16_t size)
{
    if (size < 1)
        return;
    chunkSize_ = size;
    DrawBar();
}

int32_t XP_ProgressBar::PaintedLength() const
{
    if (value_ <= min_ || max_ <= min_ || chunkSize_ < 1)
        return 0;
    const int64_t L = orientation_ == 1 ? height() - 2 : width() - 2;
    // Multiplied in 64 bits before dividing, so a wide range does not overflow. With width 102,
    // range 0 to 100, Value 50 and ChunkSize 6, L is 100, exact is 50 and painted is 6 - 2 + 50 =
    // 54; at Value 100 painted comes to 102 and is cut to 100.
    const int64_t exact = L * (int64_t{value_} - min_) / (int64_t{max_} - min_);
    // The smallest multiple of ChunkSize above the exact length, at most L.
    const int64_t painted = chunkSize_ - exact % chunkSize_ + exact;
    // A control under 2 pixels long makes L negative; DrawBar takes a length of 0 or less as no
    // fill.
    return static_cast<int32_t>(std::min(painted, L));
}

void XP_ProgressBar::DrawBar()
{
    // Hidden, nothing is drawn: showing redraws.
    if (!isVisible())
        return;
    const int W = ScaleWidth(), H = ScaleHeight();
    Cls();
    if (orientation_ == 0 && trackH_)
        PaintNineSlice(*this, 0, 0, W, H, trackH_, 0, 0, trackH_->width(), trackH_->height(), 1, 1, 7, 2);
    else if (orientation_ == 1 && trackV_)
        PaintNineSlice(*this, 0, 0, W, H, trackV_, 0, 0, trackV_->width(), trackV_->height(), 10, 2, 1, 1);
    const int32_t painted = PaintedLength();
    if (painted <= 0)
        return;
    // The fill leaves a one pixel edge of track, hence the 2 taken off in PaintedLength. The
    // vertical fill grows up from the bottom: with H 102 and 54 painted it starts at y 47.
    if (orientation_ == 0 && chunkH_)
        PaintNineSlice(*this, 1, 1, painted, H - 2, chunkH_, 0, 0, chunkH_->width(), chunkH_->height(), 0, 0, 6, 0);
    else if (orientation_ == 1 && chunkV_)
        PaintNineSlice(*this, 1, H - painted - 1, W - 2, painted, chunkV_, 0, 0, chunkV_->width(), chunkV_->height(),
                       9, 0, 0, 0);
}

void XP_ProgressBar::SwapDimensions()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    SetBounds(x(), y(), h, w);
    DrawBar();
}

void XP_ProgressBar::OnResize() { DrawBar(); }

void XP_ProgressBar::ReadProperties(const PropertyBag& bag)
{
    SurfaceWidget::SetOLEDropMode(static_cast<int16_t>(bag.Read<int32_t>("OLEDropMode", 0)));
    max_ = bag.Read<int32_t>("Max", 100);
    min_ = bag.Read<int32_t>("Min", 0);
    value_ = bag.Read<int32_t>("Value", 0);
    const int32_t chunk = bag.Read<int32_t>("ChunkSize", 6);
    // Checked at 32 bits before narrowing, so a stored 70000 becomes 6 and not a wrapped number.
    chunkSize_ = chunk >= 1 && chunk <= INT16_MAX ? static_cast<int16_t>(chunk) : 6;
    // Set directly and not through SetOrientation, so loading does not swap width and height.
    orientation_ = bag.Read<int32_t>("Orientation", 0);
    ClampValue();
}

void XP_ProgressBar::WriteProperties(PropertyBag& bag) const
{
    bag.Write<int32_t>("Max", max_, 100);
    bag.Write<int32_t>("Min", min_, 0);
    bag.Write<int32_t>("Value", value_, 0);
    bag.Write<int32_t>("ChunkSize", chunkSize_, 6);
    bag.Write<int32_t>("OLEDropMode", SurfaceWidget::OLEDropMode(), 0);
    bag.Write<int32_t>("Orientation", orientation_, 0);
}
