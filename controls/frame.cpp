/*
 * Paints a caption and, around it, lines that leave a gap for the text. Setters store a value and
 * notify, and those that affect the picture mostly redraw it whole, since the gap follows the
 * caption's width, font and alignment. ReadProperties fills the fields directly, without notifying
 * from here.
 */
#include "controls/frame.h"

XP_Frame::XP_Frame(QWidget* parent) : UserControl(parent)
{
    SurfaceWidget::SetFont(AmbientFont());
}

void XP_Frame::SetBackColor(uint32_t colour)
{
    SurfaceWidget::SetBackColor(colour);
    Notify("BackColor");
    Redraw();
}

void XP_Frame::SetBgPicture(Picture picture)
{
    SetBackgroundPicture(std::move(picture));
    Notify("BgPicture");
    Redraw();
}

void XP_Frame::SetCaption(const std::string& caption)
{
    caption_ = caption;
    Notify("Caption");
    Redraw();
}

void XP_Frame::SetColorLine(uint32_t colour)
{
    colorLine_ = colour;
    Notify("ColorLine");
    Redraw();
}

void XP_Frame::SetColorLineShadow(uint32_t colour)
{
    colorLineShadow_ = colour;
    Notify("ColorLineShadow");
    Redraw();
}

void XP_Frame::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    Notify("Enabled");
    Redraw();
}

void XP_Frame::SetFont(const FontSpec& font)
{
    SurfaceWidget::SetFont(font);
    Notify("Font");
    Redraw();
}

void XP_Frame::SetForeColor(uint32_t colour)
{
    foreColor_ = colour;
    Notify("ForeColor");
    Redraw();
}

void XP_Frame::SetForeColorDisable(uint32_t colour)
{
    foreColorDisable_ = colour;
    Notify("ForeColorDisable");
}

void XP_Frame::SetFrameStyle(int32_t style)
{
    frameStyle_ = style;
    Notify("FrameStyle");
    Redraw();
}

void XP_Frame::SetOLEDropMode(int16_t mode)
{
    SurfaceWidget::SetOLEDropMode(mode);
    Notify("OLEDropMode");
}

void XP_Frame::SetTextAlign(int32_t align)
{
    textAlign_ = align;
    Notify("TextAlign");
    Redraw();
}

void XP_Frame::Redraw()
{
    // Hidden, nothing is drawn: showing redraws.
    if (!isVisible())
        return;
    const int W = ScaleWidth(), H = ScaleHeight();
    const int tw = TextWidth(caption_);
    int16_t X;
    // With W 200 and a 40 pixel caption, right alignment gives X 151 and centring gives 80.
    switch (textAlign_) {
    case 0: X = 9; break;
    case 1: X = static_cast<int16_t>(W - tw - 9); break;
    case 2: X = static_cast<int16_t>((W - tw) / 2); break;
    default: X = 0; break;
    }
    // Print has no colour argument, so the surface's own text colour is borrowed and put back
    // afterwards; foreColor_ is a separate field.
    const uint32_t saved = SurfaceWidget::ForeColor();
    // isEnabled also turns false when a parent is disabled, so the caption changes colour then,
    // while Enabled() still reports the frame's own setting.
    SurfaceWidget::SetForeColor(isEnabled() ? foreColor_ : foreColorDisable_);
    Cls();
    CurrentX = X;
    CurrentY = 0;
    Print(caption_);
    SurfaceWidget::SetForeColor(saved);

    const uint32_t dark = colorLine_, light = colorLineShadow_;
    const bool empty = caption_.empty();
    if (frameStyle_ == 0) {
        // The top line stops two pixels short of the text on both sides: X 9 and a width of 40
        // leave the gap from 7 to 51.
        Line(0, 6, X - 2, 6, dark);
        Line(0, 7, X - 2, 7, light);
        Line(X + tw + 2, 6, W - 1, 6, dark);
        Line(X + tw + 2, 7, W - 1, 7, light);
        // Without a caption a gap of four pixels would remain, from X - 2 to X + 2; these pieces
        // close it.
        if (empty) {
            Line(X - 2, 6, X + 2, 6, dark);
            Line(X - 2, 7, X + 2, 7, light);
        }
        Line(0, 7, 0, H, dark);
        Line(1, 7, 1, H, light);
        Line(W - 2, 7, W - 2, H - 2, dark);
        Line(W - 1, 6, W - 1, H, light);
        // The bottom pair comes last because it crosses the left lines: it turns the pixel at 1, H
        // - 2 dark and the one at 0, H - 1 light.
        Line(0, H - 2, W - 1, H - 2, dark);
        Line(0, H - 1, W, H - 1, light);
    } else if (frameStyle_ == 1) {
        Line(2, 6, X - 2, 6, dark);
        Line(X + tw + 2, 6, W - 2, 6, dark);
        if (empty)
            Line(X - 2, 6, X + 2, 6, dark);
        // The top line starts at x 2 and the side at y 8; this short piece at 1, 7 joins them
        // diagonally, which rounds the corner. The other three corners work alike.
        Line(1, 7, 2, 7, dark);
        Line(W - 2, 7, W - 1, 7, dark);
        Line(0, 8, 0, H - 2, dark);
        Line(W - 1, 8, W - 1, H - 2, dark);
        Line(1, H - 2, 2, H - 2, dark);
        Line(W - 2, H - 2, W - 1, H - 2, dark);
        Line(2, H - 1, W - 2, H - 1, dark);
    }
}

void XP_Frame::OnResize()
{
    // Painted first, so handlers of Resize run with the frame already drawn at its new size.
    Redraw();
    emit Resize();
}

void XP_Frame::ReadProperties(const PropertyBag& bag)
{
    // These defaults repeat the initialisers in the class, so an empty bag gives the same caption,
    // colours and style as a new frame.
    caption_ = bag.Read<std::string>("Caption", "XP Frame");
    colorLine_ = bag.Read<uint32_t>("ColorLine", 0x99A8AC);
    colorLineShadow_ = bag.Read<uint32_t>("ColorLineShadow", 0xFFFFFF);
    foreColor_ = bag.Read<uint32_t>("ForeColor", 0);
    foreColorDisable_ = bag.Read<uint32_t>("ForeColorDisable", 0x92A1A1);
    frameStyle_ = bag.Read<int32_t>("FrameStyle", 0);
    textAlign_ = bag.Read<int32_t>("TextAlign", 0);
    SurfaceWidget::SetBackColor(bag.Read<uint32_t>("BackColor", vbButtonFace));
    setEnabled(bag.Read<bool>("Enabled", true));
    SetBackgroundPicture(bag.Read<Picture>("BgPicture", Picture{}));
    SurfaceWidget::SetFont(bag.Read<FontSpec>("Font", AmbientFont()));
    SurfaceWidget::SetOLEDropMode(static_cast<int16_t>(bag.Read<int32_t>("OLEDropMode", 0)));
}

void XP_Frame::WriteProperties(PropertyBag& bag) const
{
    bag.Write<uint32_t>("BackColor", SurfaceWidget::BackColor(), vbButtonFace);
    bag.Write<Picture>("BgPicture", BackgroundPicture(), Picture{});
    bag.Write<std::string>("Caption", caption_, "XP Frame");
    bag.Write<uint32_t>("ColorLine", colorLine_, 0x99A8AC);
    bag.Write<uint32_t>("ColorLineShadow", colorLineShadow_, 0xFFFFFF);
    // Saves the frame's own flag, so a disabled parent does not get stored as a disabled frame.
    bag.Write<bool>("Enabled", Enabled(), true);
    bag.Write<FontSpec>("Font", SurfaceWidget::Font(), AmbientFont());
    bag.Write<uint32_t>("ForeColor", foreColor_, 0);
    bag.Write<uint32_t>("ForeColorDisable", foreColorDisable_, 0x92A1A1);
    bag.Write<int32_t>("FrameStyle", frameStyle_, 0);
    bag.Write<int32_t>("TextAlign", textAlign_, 0);
    bag.Write<int32_t>("OLEDropMode", SurfaceWidget::OLEDropMode(), 0);
}
