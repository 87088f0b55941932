/*
 * Turns the place of Value between Min and Max into a pixel length and a percentage, and paints
 * both. Setters store, notify under the property's name and redraw where the look depends on it;
 * those for the range and the value first limit value_ and redraw only if the picture would
 * differ. Redraw records what it painted for that comparison. ReadProperties fills the fields past
 * the setters, so loading raises no signal from here.
 */
#include "controls/flat_progress_bar.h"

#include <cmath>

#include "controls/auto_repeat.h"
#include "controls/glyph_caption.h"

Flat_ProgressBar::Flat_ProgressBar(QWidget* parent) : UserControl(parent)
{
    // Stands until SetFont or ReadProperties replaces it; a bag without a font gives the ambient
    // one.
    SurfaceWidget::SetFont(GlyphCaption_DefaultFont());
}

void Flat_ProgressBar::SetBackColor(uint32_t colour)
{
    SurfaceWidget::SetBackColor(colour);
    Notify("BackColor");
    Redraw();
}

void Flat_ProgressBar::SetBorderColor(uint32_t colour)
{
    borderColor_ = colour;
    Notify("BorderColor");
    Redraw();
}

void Flat_ProgressBar::SetBorderShadowColor(uint32_t colour)
{
    borderShadowColor_ = colour;
    Notify("BorderShadowColor");
    Redraw();
}

void Flat_ProgressBar::SetBorder(bool border)
{
    border_ = border;
    Notify("Border");
    Redraw();
}

void Flat_ProgressBar::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    Notify("Enabled");
    Redraw();
}

void Flat_ProgressBar::SetFont(const FontSpec& font)
{
    SurfaceWidget::SetFont(font);
    Notify("Font");
    Redraw();
}

void Flat_ProgressBar::SetForeColor(uint32_t colour)
{
    SurfaceWidget::SetForeColor(colour);
    Notify("ForeColor");
    Redraw();
}

void Flat_ProgressBar::SetPicture(Picture picture)
{
    SetBackgroundPicture(std::move(picture));
    Notify("Picture");
    Redraw();
}

void Flat_ProgressBar::ClampValue()
{
    // Below Min wins, so an empty range (Max <= Min, only from a store) shows no fill.
    if (value_ > max_)
        value_ = max_;
    // Min 10, Max 5 and Value 7 give 5 above, then 10 here.
    if (value_ < min_)
        value_ = min_;
}

void Flat_ProgressBar::SetMin(int32_t value)
{
    // A Min at or above Max is not stored. value_ is raised to it all the same and ClampValue
    // brings it back: in 0..100, a Min of 150 leaves min_ at 0 and value_ at 100.
    if (value < max_)
        min_ = value;
    if (value_ < value)
        value_ = value;
    ClampValue();
    Notify("Min");
    RedrawIfShownChanged();
}

void Flat_ProgressBar::SetMax(int32_t value)
{
    if (value > min_)
        max_ = value;
    if (value_ > value)
        value_ = value;
    ClampValue();
    Notify("Max");
    RedrawIfShownChanged();
}

void Flat_ProgressBar::SetOLEDropMode(int16_t mode)
{
    SurfaceWidget::SetOLEDropMode(mode);
    Notify("OLEDropMode");
}

void Flat_ProgressBar::SetOrientation(int32_t orientation)
{
    orientation_ = orientation;
    Notify("Orientation");
    SwapDimensions();
}

void Flat_ProgressBar::SetProgColor(uint32_t colour)
{
    progColor_ = colour;
    Notify("ProgColor");
    Redraw();
}

void Flat_ProgressBar::SetShowPercent(bool show)
{
    showPercent_ = show;
    Notify("ShowPercent");
    Redraw();
}

void Flat_ProgressBar::SetValue(int32_t value)
{
    value_ = value;
    // Limited before the signals, so a listener reading Value gets the stored result: 150 in
    // 0..100 arrives as 100.
    ClampValue();
    Notify("Value");
    RedrawIfShownChanged();
    emit Change();
}

void Flat_ProgressBar::RedrawIfShownChanged()
{
    // With 200 pixels for 0..1000, going from 500 to 501 keeps 100 pixels and 50%, so nothing is
    // painted.
    if (FillLength() != shownFill_ || (showPercent_ && PercentText() != shownPercent_))
        Redraw();
}

int32_t Flat_ProgressBar::FillLength() const
{
    if (max_ <= min_)
        return 0;
    const int32_t b = BoolToLong(border_);
    const int32_t hz = BoolToLong(orientation_ == 0), vt = BoolToLong(orientation_ == 1);
    const int32_t iw = width() - 2 * b, ih = height() - 2 * b;
    const double len = hz * iw + vt * ih;
    // The subtractions run in double because Max - Min can exceed int32_t.
    const double fill = len / (static_cast<double>(max_) - min_) * (static_cast<double>(value_) - min_);
    // By default halves go to the even neighbour: over 50 pixels and 0..100, Value 1 gives 0.5 and
    // so 0, Value 3 gives 1.5 and so 2.
    return static_cast<int32_t>(std::nearbyint(fill));
}

std::string Flat_ProgressBar::PercentText() const
{
    if (max_ <= min_)
        return {};
    // 64 bits hold the difference times 100 for any int32_t range. The division cuts the fraction:
    // 2 in 0..3 gives 66%.
    const int64_t percent = (int64_t{value_} - min_) * 100 / (int64_t{max_} - min_);
    return std::to_string(percent) + "%";
}

void Flat_ProgressBar::Redraw()
{
    // Hidden, nothing is drawn: showing redraws.
    if (!isVisible())
        return;
    const int32_t b = BoolToLong(border_);
    const int32_t hz = BoolToLong(orientation_ == 0), vt = BoolToLong(orientation_ == 1);
    const int32_t iw = ScaleWidth() - 2 * b, ih = ScaleHeight() - 2 * b;
    const int32_t fill = FillLength();
    // Recorded past the visibility test, so changes made while hidden leave the last painted state
    // here.
    shownFill_ = fill;
    shownPercent_ = PercentText();
    Cls();
    if (border_)
        DrawBorder();
    // A vertical bar grows up from the bottom: inner height 100 and fill 30 give the y values 100
    // and 71.
    if (fill != 0)
        Box(b, hz * b + vt * ih, hz * fill + vt * iw, hz * ih + vt * (ih - fill + 1), progColor_, true);
    if (showPercent_) {
        const std::string& text = shownPercent_;
        CurrentX = (ScaleWidth() - TextWidth(text)) / 2;
        CurrentY = (ScaleHeight() - TextHeight(text)) / 2;
        Print(text);
    }
}

void Flat_ProgressBar::DrawBorder()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    Line(0, 0, 0, h, borderColor_);
    Line(0, 0, w, 0, borderColor_);
    Line(w - 1, 0, w - 1, h, borderShadowColor_);
    Line(0, h - 1, w, h - 1, borderShadowColor_);
}

void Flat_ProgressBar::SwapDimensions()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    // A 200 by 20 bar becomes 20 by 200, its top left corner in place.
    SetBounds(x(), y(), h, w);
    Redraw();
}

void Flat_ProgressBar::ReadProperties(const PropertyBag& bag)
{
    SurfaceWidget::SetBackColor(bag.Read<uint32_t>("BackColor", vbButtonFace));
    setEnabled(bag.Read<bool>("Enabled", true));
    SurfaceWidget::SetForeColor(bag.Read<uint32_t>("ForeColor", vbButtonText));
    SurfaceWidget::SetOLEDropMode(static_cast<int16_t>(bag.Read<int32_t>("OLEDropMode", 0)));
    // SetMin would refuse the Min of a stored 200..300 while Max is still 100, hence the direct
    // assignments.
    min_ = bag.Read<int32_t>("Min", 0);
    max_ = bag.Read<int32_t>("Max", 100);
    value_ = bag.Read<int32_t>("Value", 0);
    // SetOrientation would swap width and height on every load.
    orientation_ = bag.Read<int32_t>("Orientation", 0);
    borderColor_ = bag.Read<uint32_t>("BorderColor", 0);
    borderShadowColor_ = bag.Read<uint32_t>("BorderShadowColor", 0);
    progColor_ = bag.Read<uint32_t>("ProgColor", 0);
    border_ = bag.Read<bool>("Border", true);
    showPercent_ = bag.Read<bool>("ShowPercent", false);
    ClampValue();
    SetBackgroundPicture(bag.Read<Picture>("Picture", Picture{}));
    Redraw();
    SurfaceWidget::SetFont(bag.Read<FontSpec>("Font", AmbientFont()));
}

void Flat_ProgressBar::WriteProperties(PropertyBag& bag) const
{
    // Keep each default equal to its partner in ReadProperties, or a property absent from the bag
    // reads back changed.
    bag.Write<uint32_t>("BackColor", SurfaceWidget::BackColor(), vbButtonFace);
    bag.Write<bool>("Enabled", Enabled(), true);
    bag.Write<FontSpec>("Font", SurfaceWidget::Font(), AmbientFont());
    bag.Write<uint32_t>("ForeColor", SurfaceWidget::ForeColor(), vbButtonText);
    bag.Write<Picture>("Picture", BackgroundPicture(), Picture{});
    bag.Write<int32_t>("OLEDropMode", SurfaceWidget::OLEDropMode(), 0);
    bag.Write<int32_t>("Min", min_, 0);
    bag.Write<int32_t>("Max", max_, 100);
    bag.Write<int32_t>("Value", value_, 0);
    bag.Write<int32_t>("Orientation", orientation_, 0);
    bag.Write<uint32_t>("BorderColor", borderColor_, 0);
    bag.Write<uint32_t>("BorderShadowColor", borderShadowColor_, 0);
    bag.Write<uint32_t>("ProgColor", progColor_, 0);
    bag.Write<bool>("Border", border_, true);
    bag.Write<bool>("ShowPercent", showPercent_, false);
}
