/*
 * Lets the user choose a whole number by moving a thumb along a track, with the mouse or the keys.
 * The thumb is a child picture box that passes its input to the slider; presses beside it land on
 * the slider itself and page the value, repeated by a timer callback. PositionOf turns values into
 * pixels for both thumb and ticks, and DragThumb does the reverse. A held key and a held left
 * button shut each other out through keyHeld_ and pressed_, which DropHeldState clears when the
 * release may go elsewhere. The track has to be painted before the thumb, because DrawThumb copies
 * the track beneath it.
 */
#include "controls/xp_slider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QEvent>
#include <QFocusEvent>

#include "platform/ui/input.h"
#include "resources/resources.h"
#include "services/buffers.h"
#include "services/ui/nine_slice.h"

namespace {

constexpr int32_t kEnd = 8;         // the thumb's travel stops this far from each end
// The colour TransparentBlt leaves out when DrawThumb lays the thumb over the track.
constexpr uint32_t kKey = 0x00FF00FF;

// Callers add steps in 64 bits and bring the sum back here: 2147483647 plus a step of 5 stays
// 2147483647 and does not wrap to a negative value.
int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// --- The thumb -----------------------------------------------------------------

SliderThumb::SliderThumb(XP_Slider* owner) : PictureBox(owner), owner_(owner) { TakeTabFocus(); }

void SliderThumb::OnMouseDown(int16_t button, int16_t shift, float x, float y) { owner_->ThumbDown(button, shift, x, y); }
void SliderThumb::OnMouseMove(int16_t button, int16_t shift, float x, float y) { owner_->ThumbMove(button, shift, x, y); }
void SliderThumb::OnMouseUp(int16_t button, int16_t shift, float x, float y) { owner_->ThumbUp(button, shift, x, y); }

// Clicks are dropped while a key is held, as the other mouse events are.
void SliderThumb::OnClick()
{
    if (!owner_->keyHeld_)
        emit owner_->Click();
}

void SliderThumb::OnDblClick()
{
    if (!owner_->keyHeld_)
        emit owner_->DblClick();
}

void SliderThumb::OnKeyDown(int16_t keyCode, int16_t shift) { owner_->ThumbKeyDown(keyCode, shift); }

// The counterpart of the test in ThumbKeyDown: keys are not reported while the left button is
// held.
void SliderThumb::OnKeyPress(int16_t keyAscii)
{
    if (owner_->pressed_ != 1)
        emit owner_->KeyPress(keyAscii);
}

void SliderThumb::OnKeyUp(int16_t keyCode, int16_t shift) { owner_->ThumbKeyUp(keyCode, shift); }

void SliderThumb::OnCancelMode() { owner_->DropHeldState(); }

void SliderThumb::focusOutEvent(QFocusEvent* event)
{
    // Any focus loss, a switch to another window included: the key's release goes elsewhere.
    PictureBox::focusOutEvent(event);
    owner_->DropHeldState();
}

// --- The slider ------------------------------------------------------------------

XP_Slider::XP_Slider(QWidget* parent)
    : UserControl(parent), thumb_(new SliderThumb(this)), temp_(new PictureBox(this)),
      changer_([this] { PageTick(); }, this),
      hover_(
          thumb_, [this] { return Hover_OverWindow(thumb_); }, [this] { DrawThumb(0); },
          [this] { emit MouseOut(); })
{
    // The keys work through the thumb: a press on the track focuses it as a press on the
    // thumb does (not a tab stop itself: the thumb is).
    setFocusPolicy(Qt::ClickFocus);
    // Has to follow setFocusPolicy: Qt hands a policy set later on to the proxy, which would turn
    // the thumb's tab focus into click focus.
    setFocusProxy(thumb_);
    temp_->hide();
    // DrawThumb builds the thumb's picture on this hidden box at the thumb's own size, so the box
    // has to be large enough for the biggest thumb.
    temp_->SetBounds(0, 0, 50, 50);
    thumb_->SetBounds(0, 0, 22, 22);
    track_ = LoadResPicture("SLIDER_TRACK");
    trackV_ = LoadResPicture("SLIDER_TRACKV");
    top_ = LoadResPicture("SLIDER_TOP");
    bottom_ = LoadResPicture("SLIDER_BOTTOM");
    horizontal_ = LoadResPicture("SLIDER_HORIZONTAL");
    left_ = LoadResPicture("SLIDER_LEFT");
    right_ = LoadResPicture("SLIDER_RIGHT");
    vertical_ = LoadResPicture("SLIDER_VERTICAL");
    SurfaceWidget::SetBackColor(backColor_);
    thumb_->SetBackColor(backColor_);
}

// --- Layout and drawing ----------------------------------------------------------

int32_t XP_Slider::GetTrackOffset() const
{
    switch (tickStyle_) {
    case 0:
    case 3:
        return 10;
    case 1:
        return 19;
    case 2:
        return (orientation_ == 1 ? RoundEven(width() - 4.0) : RoundEven(height() - 4.0)) / 2;
    default:
        return 0;
    }
}

// Picks the picture strip and the edge widths for PaintNineSlice by tick style and orientation.
// Styles 0 and 3, and unknown ones, share the default strip.
XP_Slider::ThumbSkin XP_Slider::SelectThumbSkin() const
{
    ThumbSkin s{};
    const bool vertical = orientation_ == 1;
    switch (tickStyle_) {
    case 1:
        s = vertical ? ThumbSkin{right_, 10, 3, 6, 6, 0, 0} : ThumbSkin{bottom_, 3, 10, 6, 6, 0, 0};
        break;
    case 2:
        s = vertical ? ThumbSkin{vertical_, 3, 3, 4, 4, 0, 0} : ThumbSkin{horizontal_, 3, 3, 4, 4, 0, 0};
        break;
    default:
        s = vertical ? ThumbSkin{left_, 6, 3, 10, 6, 0, 0} : ThumbSkin{top_, 3, 6, 6, 10, 0, 0};
        break;
    }
    // A strip holds five frames stacked from top to bottom, one for each index DrawThumb can form.
    // Without a strip the frame size stays 0, and the thumb gets no size from it.
    if (s.strip) {
        s.frameHeight = s.strip->height() / 5;
        s.frameWidth = s.strip->width();
    }
    return s;
}

// Run this after a change of tick style or orientation: both decide the strip, the thumb's size
// and its place across the track.
void XP_Slider::LayoutThumb()
{
    const ThumbSkin skin = SelectThumbSkin();
    const bool vertical = orientation_ == 1;
    int32_t w = skin.frameWidth, h = skin.frameHeight;
    if (tickStyle_ == 2)
        (vertical ? w : h) += 1;  // the rectangular thumbs stand one pixel larger across
    // Offset on the short side. The 10 of style 1 leaves room for the ticks before the thumb,
    // which run from 8 down to 4; style 2 centres the thumb, so height 45 and thumb height 22 give
    // 11.
    int32_t across;
    switch (tickStyle_) {
    case 1:
        across = 10;
        break;
    case 2:
        across = (vertical ? RoundEven(double(width()) - w) : RoundEven(double(height()) - h)) / 2;
        break;
    default:
        across = 2;
        break;
    }
    if (vertical)
        thumb_->SetBounds(across, thumb_->y(), w, h);
    else
        thumb_->SetBounds(thumb_->x(), across, w, h);
    // PaintTrack needs the size set just above to line up the ticks, and DrawThumb needs the
    // painted track to copy from.
    PaintTrack();
    DrawThumb(0);
    UpdateThumbPos();
}

// Gives the thumb's left or top edge for a value. With width 127 and an 11 pixel thumb the travel
// is 127 - 16 - 11 = 100, so value 3 in 0 to 10 lies at 30 + 8 = 38. When vertical, Min is at the
// top.
int32_t XP_Slider::PositionOf(int64_t value) const
{
    const bool vertical = orientation_ == 1;
    const double travel = vertical ? double(height()) - 16 - thumb_->height() : double(width()) - 16 - thumb_->width();
    const int64_t range = int64_t{max_} - min_;
    if (range <= 0)
        return kEnd;  // no range to spread: the thumb rests at the start
    return Saturate(RoundEven(travel / double(range) * double(value - min_) + kEnd));
}

// Only moves the thumb. Its picture still holds the track from the place where it was last drawn,
// until DrawThumb runs again.
void XP_Slider::UpdateThumbPos()
{
    if (orientation_ == 0)
        thumb_->move(PositionOf(value_), thumb_->y());
    else if (orientation_ == 1)
        thumb_->move(thumb_->x(), PositionOf(value_));
}

// State 0 is idle, 1 is hovered, or pressed with the pointer outside, and 2 is pressed under the
// pointer. The slider's surface is read at the thumb's current position, so move the thumb and
// paint the track first.
void XP_Slider::DrawThumb(int32_t state)
{
    const ThumbSkin skin = SelectThumbSkin();
    const int32_t w = thumb_->width(), h = thumb_->height();
    // Disabled, every state ends at frame 4: 0 + 4 is 4, and 2 + 4 is cut to 4.
    const int32_t index = std::min<int32_t>(state + (Enabled() ? 0 : 4), 4);
    temp_->Cls();
    PaintNineSlice(*temp_, 0, 0, w, h, skin.strip, 0, index * skin.frameHeight, skin.frameWidth, skin.frameHeight,
                   skin.left, skin.right, skin.top, skin.bottom);
    thumb_->Cls();
    // The track goes down first and the frame over it, so the track shows through wherever the
    // frame has the key colour.
    BitBlt(thumb_->hDC(), 0, 0, w, h, hDC(), thumb_->x(), thumb_->y());
    TransparentBlt(thumb_->hDC(), 0, 0, w, h, temp_->hDC(), 0, 0, w, h, kKey);
    thumb_->Refresh();
}

void XP_Slider::DrawTick(double x1, double x2, double y1, double y2)
{
    Line(int(x1), int(y1), int(x2), int(y2), tickColor_);
}

// Paints, from back to front, the borrowed background, the track and the ticks. Tick style 0 puts
// ticks below or right of the thumb, 1 above or left, 2 on both sides and 3 nowhere; a negative
// frequency also gives none.
void XP_Slider::PaintTrack()
{
    const bool vertical = orientation_ == 1;
    const Picture& picture = vertical ? trackV_ : track_;
    const int32_t sw = width(), sh = height();
    const int32_t offset = GetTrackOffset();
    Cls();
    if (back_)
        BitBlt(hDC(), 0, 0, sw, sh, back_->hDC(), backX_, backY_);
    if (picture) {
        if (vertical)
            PaintNineSlice(*this, offset - 2, kEnd, 4, sh - 16, picture, 0, 0, picture->width(), picture->height(), 2,
                           2, 2, 2);
        else
            PaintNineSlice(*this, kEnd, offset - 2, sw - 16, 4, picture, 0, 0, picture->width(), picture->height(), 2,
                           2, 2, 2);
    }
    if (tickStyle_ != 3 && tickFrequency_ >= 0) {
        const int64_t range = int64_t{max_} - min_;
        int64_t step = tickFrequency_;
        if (step > range)
            step = range;
        // Reached with a frequency of 0, or when Min equals Max and the range has cut the step to
        // 0.
        if (step == 0)
            step = max_;
        step = std::max<int64_t>(step, 1);  // a step of 0 or less would never reach Max
        const int32_t tw = thumb_->width(), th = thumb_->height();
        int64_t v = min_;
        int32_t length = 4;
        // The pass that reaches or oversteps Max is pulled back to it, so Max gets a tick even
        // when the step does not divide the range. For 0 to 10 with step 3 the ticks fall at 0, 3,
        // 6, 9 and 10: 12 is still below 13 and becomes 10, then 13 ends the loop. The counter has
        // 64 bits because it runs past Max.
        do {
            if (v > max_)
                v = max_;
            if (v == max_)
                length = 4;
            if (vertical) {
                // Half the thumb's size is added so that a tick lines up with the middle of the
                // thumb resting on that value.
                const double y = PositionOf(v) + th / 2;
                const double left = thumb_->x();
                if (tickStyle_ != 1)
                    DrawTick(left + tw + 1, left + tw + 1 + length, y, y);
                if (tickStyle_ != 0)
                    DrawTick(left - 2, left - 2 - length, y, y);
            } else {
                const double x = PositionOf(v) + tw / 2;
                const double top = thumb_->y();
                if (tickStyle_ != 1)
                    DrawTick(x, x, top + th + 1, top + th + 1 + length);
                if (tickStyle_ != 0)
                    DrawTick(x, x, top - 2, top - 2 - length);
            }
            // The ticks at Min and Max are 4 long, those between them 3.
            length = 3;
            v += step;
        } while (v < int64_t{max_} + step);
    }
    Refresh();
}

// Stores which surface PaintTrack copies behind the track and from which point. Nothing is
// repainted here, so the change shows at the next PaintTrack.
void XP_Slider::SetBgDC(SurfaceWidget* object, int32_t x, int32_t y)
{
    back_ = object;
    backX_ = x;
    backY_ = y;
}

void XP_Slider::SwapDimensions()
{
    SetBounds(x(), y(), height(), width());
    // Needed even when width equals height and the size stays the same, because the new
    // orientation uses another strip.
    LayoutThumb();
}

void XP_Slider::OnResize()
{
    // The limits are in twips: at 15 twips to the pixel the thickness is held to 20 to 45 pixels
    // and the length to at least 45.
    constexpr int32_t kThickMax = 675 / kTwipsPerPixel, kThickMin = 300 / kTwipsPerPixel,
                      kLengthMin = 675 / kTwipsPerPixel;
    int32_t w = width(), h = height();
    if (orientation_ == 0) {
        h = std::clamp(h, kThickMin, kThickMax);
        w = std::max(w, kLengthMin);
    } else if (orientation_ == 1) {
        w = std::clamp(w, kThickMin, kThickMax);
        h = std::max(h, kLengthMin);
    }
    // A limited size meets its own limits, so the nested call goes on to the layout and does not
    // set the bounds again.
    if (w != width() || h != height()) {
        SetBounds(x(), y(), w, h);  // raises Resize again, which lays out at the new size
        return;
    }
    LayoutThumb();
    UpdateThumbPos();
    PaintTrack();
    DrawThumb(0);  // the thumb's picture holds the track under its final place
}

void XP_Slider::OnShow()
{
    // ReadProperties only stores the colour; here it reaches the slider's and the thumb's
    // surfaces.
    SurfaceWidget::SetBackColor(backColor_);
    thumb_->SetBackColor(backColor_);
    LayoutThumb();
    UpdateThumbPos();
    DrawThumb(0);
}

// --- Values ------------------------------------------------------------------------

void XP_Slider::RaiseChange()
{
    UpdateThumbPos();
    emit Change();
}

void XP_Slider::SetValue(int32_t value)
{
    // Compares the requested value, before it is limited. At Max 10 a request for 11 passes this
    // test, ends at 10 and still raises Change.
    if (value == value_)
        return;
    // std::clamp needs its upper limit not to be below the lower one, and ReadProperties can load
    // a Max below Min; std::max then makes both limits min_.
    value_ = std::clamp(value, min_, std::max(min_, max_));
    Notify("Value");
    RaiseChange();
}

// A maximum not above Min is ignored, though the property is still reported. Lowering the value
// here moves the thumb without raising Change.
void XP_Slider::SetMax(int32_t value)
{
    if (value > min_) {
        max_ = value;
        if (value_ > max_)
            value_ = max_;
    }
    Notify("Max");
    // The ticks are spread over the range, so a new limit moves them as well as the thumb.
    PaintTrack();
    UpdateThumbPos();
}

void XP_Slider::SetMin(int32_t value)
{
    if (value < max_) {
        min_ = value;
        if (value_ < min_)
            value_ = min_;
    }
    Notify("Min");
    PaintTrack();
    UpdateThumbPos();
}

void XP_Slider::SetBackColor(uint32_t colour)
{
    backColor_ = colour;
    SurfaceWidget::SetBackColor(colour);
    thumb_->SetBackColor(colour);
    Notify("BackColor");
    // The thumb carries a copy of the track, so it is redrawn after the track.
    PaintTrack();
    DrawThumb(0);
}

void XP_Slider::SetEnabled(bool enabled)
{
    // On disabling, Qt calls changeEvent, which drops a key or button still held; DrawThumb below
    // then picks the disabled frame.
    setEnabled(enabled);
    Notify("Enabled");
    PaintTrack();
    DrawThumb(0);
}

void XP_Slider::SetLargeChange(int32_t value)
{
    largeChange_ = value;
    Notify("LargeChange");
}

void XP_Slider::SetSmallChange(int32_t value)
{
    smallChange_ = value;
    Notify("SmallChange");
}

void XP_Slider::SetMouseIcon(Picture icon)
{
    mouseIcon_ = std::move(icon);
    Notify("MouseIcon");
}

void XP_Slider::SetMousePointer(int32_t pointer)
{
    mousePointer_ = pointer;
    Notify("MousePointer");
}

void XP_Slider::SetOLEDropMode(int32_t mode)
{
    SurfaceWidget::SetOLEDropMode(static_cast<int16_t>(mode));
    Notify("OLEDropMode");
}

// Nothing is compared with the old orientation, so each assignment swaps width and height, even
// one that repeats the current value.
void XP_Slider::SetOrientation(int32_t orientation)
{
    orientation_ = orientation;
    Notify("Orientation");
    SwapDimensions();
}

void XP_Slider::SetPicture(Picture picture)
{
    SetBackgroundPicture(std::move(picture));
    Notify("Picture");
    PaintTrack();
}

void XP_Slider::SetTickColor(uint32_t colour)
{
    tickColor_ = colour;
    Notify("TickColor");
    PaintTrack();
}

void XP_Slider::SetTickFrequency(int32_t value)
{
    tickFrequency_ = value;
    Notify("TickFrequency");
    PaintTrack();
}

void XP_Slider::SetTickStyle(int32_t style)
{
    tickStyle_ = style;
    Notify("TickStyle");
    // A full layout and not just a repaint, since the style also decides the thumb's shape and its
    // place across the track.
    LayoutThumb();
}

// --- Keyboard and thumb --------------------------------------------------------------

void XP_Slider::ThumbKeyDown(int16_t keyCode, int16_t shift)
{
    // A drag or a track press in progress owns the value, so keys are ignored until the button is
    // released.
    if (pressed_ == 1)
        return;
    // Listeners hear of the key before it changes the value.
    emit KeyDown(keyCode, shift);
    switch (keyCode) {
    case vbKeyUp:
    case vbKeyLeft:
        SetValue(Saturate(int64_t{value_} - smallChange_));
        break;
    case vbKeyDown:
    case vbKeyRight:
        SetValue(Saturate(int64_t{value_} + smallChange_));
        break;
    case vbKeyPageUp:
        SetValue(Saturate(int64_t{value_} - largeChange_));
        break;
    case vbKeyPageDown:
        SetValue(Saturate(int64_t{value_} + largeChange_));
        break;
    case vbKeyHome:
        SetValue(min_);
        break;
    case vbKeyEnd:
        SetValue(max_);
        break;
    default:
        break;
    }
    // Set for any key, not only those that move the thumb. From here the mouse handlers do nothing
    // until ThumbKeyUp or DropHeldState clears it; a repeated key down still steps the value.
    keyHeld_ = true;
    ReleaseCapture();
    changer_.Stop();
}

void XP_Slider::ThumbKeyUp(int16_t keyCode, int16_t shift)
{
    if (pressed_ == 1)
        return;
    emit KeyUp(keyCode, shift);
    // Cleared before HoverThumb, which returns at once while a key is held.
    keyHeld_ = false;
    HoverThumb(0);
}

void XP_Slider::ThumbDown(int16_t button, int16_t shift, float x, float y)
{
    if (keyHeld_)
        return;
    SendNulKeystroke();
    emit MouseDown(button, shift, x, y);
    if (button != vbLeftButton && pressed_ != 1)
        ReleaseCapture();
    if (button == vbLeftButton) {
        pressed_ = 1;
        HoverThumb(button);
    }
    // ThumbUp compares with this value to tell whether the drag changed anything.
    pressValue_ = value_;
    // Measured from the thumb's own corner, unlike in OnMouseDown, where the same fields hold a
    // point on the slider.
    pressX_ = RoundEven(x);
    pressY_ = RoundEven(y);
}

void XP_Slider::ThumbMove(int16_t button, int16_t shift, float x, float y)
{
    if (keyHeld_)
        return;
    emit MouseMove(button, shift, x, y);
    // DragThumb only moves the thumb; HoverThumb below redraws it with the track under its new
    // place.
    if (button == vbLeftButton)
        DragThumb(RoundEven(x), RoundEven(y));
    hover_.Moved();
    HoverThumb(button);
}

void XP_Slider::ThumbUp(int16_t button, int16_t shift, float x, float y)
{
    if (keyHeld_)
        return;
    emit MouseUp(button, shift, x, y);
    // A drag raises Scroll at each new value and Change once, here. Dragging away and back to the
    // starting value raises no Change.
    if (value_ != pressValue_)
        RaiseChange();
    if (button == vbLeftButton) {
        pressed_ = 0;
        HoverThumb(0);
    }
}

// The thumb snaps to the places of whole values. With travel 100, range 0 to 10 and the thumb at
// 38, a grab at x 5 moved to x 13 gives p = 46; 38 / 100 * 10 rounds to 4, so the thumb goes to
// 48.
void XP_Slider::DragThumb(int32_t x, int32_t y)
{
    const bool vertical = orientation_ == 1;
    if (orientation_ != 0 && !vertical)
        return;
    const int32_t size = vertical ? height() : width();
    const int32_t thumbSize = vertical ? thumb_->height() : thumb_->width();
    const int32_t current = vertical ? thumb_->y() : thumb_->x();
    const int32_t travel = size - 16 - thumbSize;
    // No room to move, and the division below would have a zero or negative divisor.
    if (travel <= 0)
        return;
    // The mouse position is relative to the thumb, which moves along, so its difference from the
    // grab point is the distance still to go; the grab point itself must stay as it was.
    int64_t p = int64_t{current} + (vertical ? y - pressY_ : x - pressX_);
    p = std::clamp<int64_t>(p, kEnd, std::max<int64_t>(kEnd, int64_t{size} - thumbSize - kEnd));
    if (p == current)
        return;
    const int64_t range = int64_t{max_} - min_;
    const int32_t v = Saturate(RoundEven(double(p - kEnd) / travel * double(range) + min_));
    if (vertical)
        thumb_->move(thumb_->x(), PositionOf(v));
    else
        thumb_->move(PositionOf(v), thumb_->y());
    if (v != value_) {
        value_ = v;
        emit Scroll();
    }
}

void XP_Slider::HoverThumb(int16_t button)
{
    if (keyHeld_)
        return;
    hover_.SyncWithCapture();
    const bool over = Hover_OverWindow(thumb_);
    // Button 3 is left and right together, so pressing the right button as well keeps the pressed
    // look.
    const bool pressed = (button == 1 || button == 3) && pressed_ == 1;
    DrawThumb(over ? (pressed ? 2 : 1) : (pressed ? 1 : 0));
}

// --- Track paging ----------------------------------------------------------------------

void XP_Slider::OnMouseDown(int16_t button, int16_t shift, float x, float y)
{
    if (keyHeld_)
        return;
    emit MouseDown(button, shift, x, y);
    if (button != vbLeftButton)
        return;
    pressed_ = 1;
    pressX_ = RoundEven(x);
    pressY_ = RoundEven(y);
    const bool vertical = orientation_ == 1;
    int dir = 0;
    if (!vertical && pressY_ >= thumb_->y() && pressY_ <= thumb_->y() + thumb_->height())
        dir = pressX_ < thumb_->x() ? 1 : (pressX_ > thumb_->x() ? 2 : 0);
    else if (vertical && pressX_ >= thumb_->x() && pressX_ <= thumb_->x() + thumb_->width())
        dir = pressY_ < thumb_->y() ? 1 : (pressY_ > thumb_->y() ? 2 : 0);
    if (dir == 0)
        return;
    // Widened before the sign is changed, since the lowest 32-bit number has no positive
    // counterpart.
    SetValue(Saturate(int64_t{value_} + (dir == 1 ? -int64_t{largeChange_} : int64_t{largeChange_})));
    pageDir_ = dir;
    changer_.Start();
}

void XP_Slider::OnMouseMove(int16_t button, int16_t shift, float x, float y)
{
    if (keyHeld_)
        return;
    emit MouseMove(button, shift, x, y);
    if (button == vbLeftButton) {
        pressed_ = 1;
        // The paging target follows the pointer while the button is held.
        pressX_ = RoundEven(x);
        pressY_ = RoundEven(y);
    }
}

void XP_Slider::OnMouseUp(int16_t button, int16_t shift, float x, float y)
{
    if (keyHeld_)
        return;
    emit MouseUp(button, shift, x, y);
    if (button != vbLeftButton)
        return;
    pressed_ = 0;
    pageDir_ = 0;
    SendNulKeystroke();
    changer_.Stop();
}

void XP_Slider::OnClick()
{
    if (!keyHeld_)
        emit Click();
}

void XP_Slider::OnDblClick()
{
    if (!keyHeld_)
        emit DblClick();
}

// Pages until the middle of the thumb reaches the pointer. With width 127, an 11 pixel thumb,
// range 0 to 10 and LargeChange 5, a press at x 100 moves the value from 0 to 5 and the middle to
// 63; one tick makes it 10 and the middle 113, and the next tick stops. Only a new press starts
// paging again.
void XP_Slider::PageTick()
{
    // A Change handler may cause DropHeldState inside OnMouseDown's first SetValue, and the timer
    // is started after that; this test ends such paging.
    if (pressed_ == 0 || pageDir_ == 0) {
        changer_.Stop();
        return;
    }
    const bool vertical = orientation_ == 1;
    const int32_t centre = vertical ? thumb_->y() + thumb_->height() / 2 : thumb_->x() + thumb_->width() / 2;
    const int32_t target = vertical ? pressY_ : pressX_;
    if (pageDir_ == 1) {
        if (centre <= target) {
            changer_.Stop();
            return;
        }
        SetValue(Saturate(int64_t{value_} - largeChange_));
    } else {
        if (centre >= target) {
            changer_.Stop();
            return;
        }
        SetValue(Saturate(int64_t{value_} + largeChange_));
    }
}

// --- Lost presses ------------------------------------------------------------------------

void XP_Slider::DropHeldState()
{
    const bool changed = keyHeld_ || pressed_ != 0;
    keyHeld_ = false;
    pressed_ = 0;
    pageDir_ = 0;
    changer_.Stop();
    if (changed)
        DrawThumb(0);
}

void XP_Slider::OnCancelMode() { DropHeldState(); }

void XP_Slider::changeEvent(QEvent* event)
{
    UserControl::changeEvent(event);
    if ((event->type() == QEvent::ActivationChange && !isActiveWindow()) ||
        (event->type() == QEvent::EnabledChange && !isEnabled()))
        DropHeldState();
}

void XP_Slider::hideEvent(QHideEvent* event)
{
    UserControl::hideEvent(event);
    DropHeldState();
}

// --- Persistence ---------------------------------------------------------------------------

void XP_Slider::ReadProperties(const PropertyBag& bag)
{
    backColor_ = bag.Read<uint32_t>("BackColor", 0x00E2EFF1);
    largeChange_ = bag.Read<int32_t>("LargeChange", 5);
    max_ = bag.Read<int32_t>("Max", 10);
    min_ = bag.Read<int32_t>("Min", 0);
    mousePointer_ = bag.Read<int32_t>("MousePointer", 0);
    orientation_ = bag.Read<int32_t>("Orientation", 0);
    smallChange_ = bag.Read<int32_t>("SmallChange", 1);
    tickColor_ = bag.Read<uint32_t>("TickColor", 0x0092A1A1);
    tickFrequency_ = bag.Read<int32_t>("TickFrequency", 1);
    tickStyle_ = bag.Read<int32_t>("TickStyle", 0);
    value_ = bag.Read<int32_t>("Value", 0);
    setEnabled(bag.Read<bool>("Enabled", true));
    mouseIcon_ = bag.Read<Picture>("MouseIcon", Picture{});
    // SetPicture repaints the track, so this has to come after the range, orientation and tick
    // fields that PaintTrack uses.
    SetPicture(bag.Read<Picture>("Picture", Picture{}));
    SurfaceWidget::SetOLEDropMode(static_cast<int16_t>(bag.Read<int32_t>("OLEDropMode", 0)));
}

// The defaults must stay equal to those in ReadProperties, so that a property missing from the bag
// reads back as the default named here.
void XP_Slider::WriteProperties(PropertyBag& bag) const
{
    bag.Write<uint32_t>("BackColor", backColor_, 0x00E2EFF1);
    bag.Write<bool>("Enabled", Enabled(), true);
    bag.Write<int32_t>("LargeChange", largeChange_, 5);
    bag.Write<int32_t>("Max", max_, 10);
    bag.Write<int32_t>("Min", min_, 0);
    bag.Write<Picture>("MouseIcon", mouseIcon_, Picture{});
    bag.Write<int32_t>("MousePointer", mousePointer_, 0);
    bag.Write<int32_t>("Orientation", orientation_, 0);
    bag.Write<int32_t>("SmallChange", smallChange_, 1);
    bag.Write<uint32_t>("TickColor", tickColor_, 0x0092A1A1);
    bag.Write<int32_t>("TickFrequency", tickFrequency_, 1);
    bag.Write<int32_t>("TickStyle", tickStyle_, 0);
    bag.Write<int32_t>("Value", value_, 0);
    bag.Write<Picture>("Picture", BackgroundPicture(), Picture{});
    bag.Write<int32_t>("OLEDropMode", SurfaceWidget::OLEDropMode(), 0);
}
