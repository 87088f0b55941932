/*
 * Runs a vertical scroll bar made of four boxes: a shaft that holds two arrows and a thumb. The
 * boxes pass their mouse events to PartDown, PartMove and PartUp, which change the value, start
 * the repeater or drag the thumb. Value changes reach the list through the client, which also owns
 * the held flag that input, drawing and repeating share. Geometry flows from the shaft's size to
 * the arrows, then to the thumb's length and position. The policy selects between the behaviours
 * of the lists that use the bar.
 */
#include "controls/scroll_bar_core.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QEvent>

#include "platform/ui/input.h"
#include "resources/resources.h"
#include "services/ui/nine_slice.h"

namespace {

constexpr int32_t kArrowHeight = 17;
constexpr int32_t kMinThumb = 11;
constexpr uint32_t kMagenta = 0xFF00FF;

// A step from the value, within 32 bits and the range, so a long step never meets
// the value sentinel.
int32_t Stepped(int32_t value, int64_t step, int32_t min, int32_t max)
{
    // The sum is made in 64 bits, so a large step near either end of the 32-bit range cannot wrap
    // round. The lower limit leaves out INT32_MIN, which a policy may use as its sentinel.
    const int64_t v = std::clamp<int64_t>(int64_t{value} + step, INT32_MIN + 1, INT32_MAX);
    // std::clamp requires min <= max, so an inverted range is left to SetValue.
    return static_cast<int32_t>(min <= max ? std::clamp<int64_t>(v, min, max) : v);
}

// Halves to the even neighbour.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Copies without scaling and leaves out the magenta pixels, so that the frame already painted
// shows through. The pixels are written directly, hence the call to Changed.
void KeyedCopy(SurfaceWidget& target, const Picture& picture, int x, int y, int srcX, int srcY, int w, int h)
{
    if (!picture)
        return;
    HDC dc = target.hDC();
    StretchImage(dc->Pixels(), QRect(x, y, w, h), picture->image, QRect(srcX, srcY, w, h), BlitMode::ColourKey,
                 kMagenta);
    dc->Changed();
}

} // namespace

ScrollBarPolicy ScrollBarPolicy::FileList() { return {}; }

// Differs from the file list in how it treats short bars, pointer tests, repeating and thumb
// events.
ScrollBarPolicy ScrollBarPolicy::ListBox()
{
    ScrollBarPolicy p;
    p.stripWidth = 19;
    p.arrowsShareShortBar = true;
    p.thumbHiddenOnShortBar = true;
    p.arrowMargin = 5;
    p.thumbMargin = 4;
    p.trackShowsState = false;
    p.hoverByWindow = true;
    p.repeatWhileOver = true;
    p.trackPressInclusive = true;
    p.trackPressOnThumbStops = false;
    p.trackMoveSetsPressY = true;
    p.thumbRaisesDownMove = false;
    p.thumbSnapsOnlyWhenMoved = true;
    // Just INT32_MIN reads the value; SetValue brings other negative numbers into the range.
    p.valueSentinel = INT32_MIN;
    p.sentinelOrBelow = false;
    p.forwardKeyPress = false;
    return p;
}

// --- Parts --------------------------------------------------------------------------

ScrollBarPartBox::ScrollBarPartBox(ScrollBarCore& core, ScrollPart part, QWidget* parent)
    : PictureBox(parent), core_(core), part_(part)
{
    // The list keeps the keyboard while its bar is used.
    setFocusPolicy(Qt::NoFocus);
    SetBackColor(0xFFFFFF);
}

void ScrollBarPartBox::OnMouseDown(int16_t button, int16_t shift, float x, float y)
{
    core_.PartDown(part_, button, shift, x, y);
}

void ScrollBarPartBox::OnMouseMove(int16_t button, int16_t shift, float x, float y)
{
    core_.PartMove(part_, button, shift, x, y);
}

void ScrollBarPartBox::OnMouseUp(int16_t button, int16_t shift, float x, float y)
{
    core_.PartUp(part_, button, shift, x, y);
}

void ScrollBarPartBox::OnKeyDown(int16_t keyCode, int16_t shift) { core_.Client().SB_KeyDown(keyCode, shift); }

void ScrollBarPartBox::OnKeyPress(int16_t keyAscii)
{
    if (core_.Policy().forwardKeyPress)
        core_.Client().SB_KeyPress(keyAscii);
}

void ScrollBarPartBox::OnCancelMode() { core_.CancelPress(); }

void ScrollBarPartBox::OnResize()
{
    // Only the shaft lays out the bar. Layout resizes the other parts, and reacting to those as
    // well would start it again from within.
    if (part_ == ScrollPart::Shaft)
        core_.Layout();
    PictureBox::OnResize();
}

void ScrollBarPartBox::hideEvent(QHideEvent* event)
{
    // A part that is hidden during a press may not get the release that would end the repeat.
    core_.StopRepeat();
    PictureBox::hideEvent(event);
}

void ScrollBarPartBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        core_.StopRepeat();
    PictureBox::changeEvent(event);
}

// --- The core -----------------------------------------------------------------------

ScrollBarCore::ScrollBarCore(QWidget* list, ScrollBarClient& client, const ScrollBarPolicy& policy)
    : list_(list), client_(client), policy_(policy), repeater_([this] { RepeatTick(); }, this),
      unmover_([this] { UnMoverTick(); })
{
    // The shaft comes first because it is the parent of the other three, which is also why
    // deleting it removes them all.
    shaft_ = new ScrollBarPartBox(*this, ScrollPart::Shaft, list);
    up_ = new ScrollBarPartBox(*this, ScrollPart::ArrowUp, shaft_);
    down_ = new ScrollBarPartBox(*this, ScrollPart::ArrowDown, shaft_);
    thumb_ = new ScrollBarPartBox(*this, ScrollPart::Thumb, shaft_);
    arrows_ = LoadResPicture("SB_ARROWS");
    thumbPic_ = LoadResPicture("SB_THUMB_V");
    shaftPic_ = LoadResPicture("SB_SHAFT_V");
    glyphs_ = LoadResPicture("SB_ARROW_GLYPHS");
    gripper_ = LoadResPicture("SB_GRIPPER_V");
    // All four boxes must exist by now, as resizing the shaft can run Layout, which uses each of
    // them.
    shaft_->SetBounds(0, 0, policy_.stripWidth, 0);
    up_->SetBounds(0, 0, policy_.stripWidth, kArrowHeight);
    down_->SetBounds(0, 0, policy_.stripWidth, kArrowHeight);
    thumb_->SetBounds(0, kArrowHeight, policy_.stripWidth, 20);
    shaft_->hide();
}

// The parts go first: they call into the core.
ScrollBarCore::~ScrollBarCore() { delete shaft_; }

ScrollBarPartBox* ScrollBarCore::Box(ScrollPart part)
{
    switch (part) {
    case ScrollPart::ArrowUp: return up_;
    case ScrollPart::ArrowDown: return down_;
    case ScrollPart::Thumb: return thumb_;
    case ScrollPart::Shaft: break;
    }
    return shaft_;
}

// Asks for the thumb's own hidden flag; isVisible() would also be false while the shaft or the
// list is hidden.
bool ScrollBarCore::ThumbVisible() const { return !thumb_->isHidden(); }

// By window, another widget lying over the part hides it from the pointer. By rectangle, the right
// and bottom edges are outside: a box 19 wide takes x from 0 to 18.
bool ScrollBarCore::PointerOver(ScrollBarPartBox& box)
{
    if (policy_.hoverByWindow)
        return WindowFromPoint(GetCursorPos()) == &box;
    const QPoint p = box.mapFromGlobal(GetCursorPos());
    return p.x() >= 0 && p.y() >= 0 && p.x() < box.width() && p.y() < box.height();
}

// --- Range and value ------------------------------------------------------------------

int32_t ScrollBarCore::SetValue(int32_t value)
{
    const bool ignored = policy_.sentinelOrBelow ? value <= policy_.valueSentinel : value == policy_.valueSentinel;
    if (ignored)
        return value_;
    // The minimum is tested last and so wins if the range is inverted.
    if (value > max_)
        value = max_;
    if (value < min_)
        value = min_;
    value_ = value;
    // The thumb is moved before the client hears of the value. The client is told even when the
    // value stays the same.
    UpdateThumbSize();
    client_.SB_ValueChanged(value_);
    return value_;
}

int32_t ScrollBarCore::SetMax(int32_t value)
{
    // A negative argument only reads the maximum.
    if (value > -1) {
        max_ = value;
        // max_ is already the new limit here. With value 7 and a new maximum of 5, SetValue stores
        // 5 and tells the client.
        if (value_ > value)
            SetValue(max_);
        UpdateThumbSize();
    }
    return max_;
}

int32_t ScrollBarCore::SetLargeChange(int32_t value)
{
    if (value > -1) {
        large_ = value;
        UpdateThumbSize();
    }
    return large_;
}

// Puts the thumb where the value belongs, which differs from where a drag left it when several
// pixels share one value.
void ScrollBarCore::Refresh()
{
    UpdateThumbPos();
    client_.SB_ValueChanged(value_);
}

// --- Geometry -----------------------------------------------------------------------

void ScrollBarCore::Layout()
{
    const int32_t h = shaft_->height(), w = shaft_->width();
    int32_t a = kArrowHeight;
    // Up to a height of 33 the arrows split the bar: 30 gives 15 each. That is below the 17 tested
    // further down, so the thumb is hidden if the policy says so.
    if (policy_.arrowsShareShortBar && h <= 2 * kArrowHeight - 1)
        a = h / 2;
    up_->SetBounds(0, 0, w, a);
    // The length of 20 is provisional and stays only when UpdateThumbSize has no range or page to
    // work with.
    thumb_->SetBounds(0, a, w, 20);
    down_->SetBounds(0, h - a, w, a);
    if (policy_.thumbHiddenOnShortBar)
        thumb_->setVisible(a > 16);
    UpdateThumbSize();
    // Needed although UpdateThumbSize also positions the thumb, because it returns early for an
    // empty range or a zero page.
    UpdateThumbPos();
    DrawAll();
}

// The thumb takes the page's share of range plus page. For a list height of 202, arrows of 34
// together, range 0 to 100 and page 25, the length is 168 / (4 + 1) = 33.6, rounded to 34. Both
// forms of the formula give the same share. An empty range fills the whole length.
int32_t ScrollBarCore::ThumbLength(int32_t listHeight, int32_t arrowHeights, int32_t min, int32_t max, int32_t large,
                                   int32_t room)
{
    const double L = listHeight - arrowHeights;
    const double range = static_cast<double>(max) - min, c = large;
    double t = L;
    if (range > 0)
        t = c > max ? L - L / (c / range + 1) : L / (range / c + 1);
    // The minimum is applied first and the room second, so on a short bar the room wins and the
    // thumb may get shorter than 11. A negative room gives 0.
    int32_t length = Round(t);
    if (length < kMinThumb)
        length = kMinThumb;
    // The thumb's real room is 2 pixels less than the list's height gives.
    if (length > room)
        length = room;
    return std::max(length, 0);
}

void ScrollBarCore::UpdateThumbSize()
{
    if ((max_ == 0 && min_ == 0) || large_ == 0)
        return;
    const int32_t room = down_->y() - up_->height();
    const int32_t t = ThumbLength(client_.SB_ListHeight(), down_->height() + up_->height(), min_, max_, large_, room);
    thumb_->SetBounds(0, thumb_->y(), shaft_->width(), t);
    // The travel depends on the length, so the position must follow each change of it.
    UpdateThumbPos();
    Draw(ScrollPart::Thumb, 0);
}

void ScrollBarCore::UpdateThumbPos()
{
    // With arrows of 17 on a shaft of 200 and a thumb of 34, the travel is 183 - 17 - 34 = 132. In
    // a range of 0 to 100, value 25 puts the top at 33 + 17 = 50.
    const int32_t travel = down_->y() - up_->height() - thumb_->height();
    int32_t top = up_->height();
    // An empty range or a thumb with no room to move stays at the top.
    if (max_ != min_ && travel > 0)
        top = Round(static_cast<double>(travel) / (static_cast<double>(max_) - min_) * (value_ - min_) + up_->height());
    thumb_->move(0, top);
}

void ScrollBarCore::DragThumb(int32_t y)
{
    const int32_t upH = up_->height(), downTop = down_->y(), h = thumb_->height();
    // y is relative to the thumb, which itself moves, so its present position is added and the
    // grab point taken off. A thumb at 50 held at 10 with the pointer at 43 goes to 83.
    int32_t top = Round(thumb_->y() + y - static_cast<double>(pressY_));
    if (top <= upH)
        top = upH;
    if (h + top >= downTop)
        top = downTop - h;
    thumb_->move(0, top);
    const int32_t travel = downTop - upH - h;
    int32_t v = min_;
    // The inverse of UpdateThumbPos: with a travel of 132, top 83 gives 66 / 132 of a range of
    // 100, which is 50.
    if (travel > 0 && max_ != min_)
        v = Round(static_cast<double>(thumb_->y() - upH) / travel * (static_cast<double>(max_) - min_) + min_);
    // The limits are sorted because std::clamp needs the lower one first.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    // The value is stored directly: SetValue would put the thumb back on the value's exact
    // position and pull it away from the pointer. Moves within the same value raise nothing.
    if (v != value_) {
        value_ = v;
        client_.SB_ValueChanged(value_);
        client_.SB_Scroll();
    }
}

// --- Drawing ------------------------------------------------------------------------

void ScrollBarCore::DrawAll()
{
    Draw(ScrollPart::ArrowUp, 0);
    Draw(ScrollPart::ArrowDown, 0);
    Draw(ScrollPart::Thumb, 0);
    Draw(ScrollPart::Shaft, 0);
}

void ScrollBarCore::Draw(ScrollPart part, int32_t state)
{
    ScrollBarPartBox& box = *Box(part);
    const int32_t w = box.width(), h = box.height();
    // A disabled list shows the disabled frames, whatever the state.
    const int32_t row = client_.SB_ListEnabled() ? std::clamp(state, 0, 2) : 3;
    box.Cls();
    switch (part) {
    case ScrollPart::ArrowUp:
    case ScrollPart::ArrowDown: {
        // Both arrows share strips of eight rows, the down arrow's starting at 4: pressed is row
        // 6, disabled row 7.
        const int32_t r = row + (part == ScrollPart::ArrowDown ? 4 : 0);
        drawnRow_[static_cast<int>(part)] = r;
        const int32_t m = policy_.arrowMargin;
        if (arrows_) {
            const int32_t fh = arrows_->height() / 8;
            PaintNineSlice(box, 0, 0, w, h, arrows_, 0, r * fh, arrows_->width(), fh, m, m, m, m);
        }
        if (glyphs_) {
            const int32_t gh = glyphs_->height() / 8, gw = glyphs_->width();
            KeyedCopy(box, glyphs_, (w - gw) / 2, (h - gh) / 2, 0, r * gh, gw, gh);
        }
        break;
    }
    case ScrollPart::Thumb: {
        drawnRow_[static_cast<int>(part)] = row;
        const int32_t m = policy_.thumbMargin;
        if (thumbPic_) {
            const int32_t fh = thumbPic_->height() / 4;
            PaintNineSlice(box, 0, 0, w, h, thumbPic_, 0, row * fh, thumbPic_->width(), fh, m, m, m, m);
        }
        if (gripper_) {
            const int32_t gh = gripper_->height() / 4, gw = gripper_->width();
            // Left out on a short thumb, where the grip would run into the borders.
            if (h > gh + 8)
                KeyedCopy(box, gripper_, (w - gw) / 2, (h - gh) / 2, 0, row * gh, gw, gh);
        }
        break;
    }
    case ScrollPart::Shaft: {
        drawnRow_[static_cast<int>(part)] = policy_.trackShowsState ? row : 0;
        if (!shaftPic_)
            break;
        const int32_t fh = shaftPic_->height() / 4, fw = shaftPic_->width();
        if (policy_.trackShowsState) {
            PaintNineSlice(box, 0, 0, w, h, shaftPic_, 0, row * fh, fw, fh, 1, 1, 0, 0);
            break;
        }
        // Here the state shows only on the side being paged. The whole track is painted normal
        // first, then the stretch above the thumb, or from its top to the end, is painted over it.
        PaintNineSlice(box, 0, 0, w, h, shaftPic_, 0, 0, fw, fh, 1, 1, 0, 0);
        const int32_t top = thumb_->y();
        if (repeat_ == kPageUp && pressY_ < top)
            PaintNineSlice(box, 0, 0, w, top, shaftPic_, 0, row * fh, fw, fh, 1, 1, 0, 0);
        else if (repeat_ == kPageDown && top + thumb_->height() < pressY_)
            PaintNineSlice(box, 0, top, w, h - top, shaftPic_, 0, row * fh, fw, fh, 1, 1, 0, 0);
        break;
    }
    }
}

// --- Hover --------------------------------------------------------------------------

void ScrollBarCore::Hover(ScrollPart part, int16_t button)
{
    ScrollBarPartBox& box = *Box(part);
    // Tells UnMoverTick that this box has a look to take back once the pointer is gone.
    box.hoverFlag = true;
    // While the box has the capture it gets the moves outside it too, so no polling is needed.
    unmover_.SetEnabled(GetCapture() != &box);
    const bool over = PointerOver(box);
    const bool pressed = (button == 1 || button == 3) && client_.SB_Held() == 1;
    // A press dragged off the part drops from pressed to hover, which shows that it is still held.
    Draw(part, over ? (pressed ? 2 : 1) : (pressed ? 1 : 0));
}

void ScrollBarCore::UnMoverTick()
{
    for (ScrollPart part : {ScrollPart::ArrowUp, ScrollPart::ArrowDown, ScrollPart::Thumb, ScrollPart::Shaft}) {
        ScrollBarPartBox& box = *Box(part);
        if (box.hoverFlag && (!client_.SB_ListEnabled() || !PointerOver(box))) {
            // Stopped at the first part that was left; the next Hover call can start it again.
            unmover_.SetEnabled(false);
            box.hoverFlag = false;
            Draw(part, 0);
        }
    }
}

void ScrollBarCore::CancelPress()
{
    repeater_.Stop();
    // SB_Held() returns a reference, so this clears the client's own flag, which RepeatTick also
    // checks.
    client_.SB_Held() = 0;
    for (ScrollPart part : {ScrollPart::ArrowUp, ScrollPart::ArrowDown, ScrollPart::Thumb, ScrollPart::Shaft})
        Draw(part, 0);
}

// --- Repeat -------------------------------------------------------------------------

void ScrollBarCore::RepeatTick()
{
    // The tick ends the repeat itself when the press is over, even if no release came through
    // PartUp.
    if (repeat_ == kRepeatNone || client_.SB_Held() == 0) {
        repeater_.Stop();
        return;
    }
    if (!policy_.repeatWhileOver) {
        // In this mode paging goes on until the middle of the thumb reaches the pressed point,
        // wherever the pointer is now.
        const int32_t mid = thumb_->y() + thumb_->height() / 2;
        switch (repeat_) {
        case kPageUp:
            if (mid <= pressY_) {
                repeater_.Stop();
                return;
            }
            SetValue(Stepped(value_, -int64_t{large_}, min_, max_));
            break;
        case kPageDown:
            if (mid >= pressY_) {
                repeater_.Stop();
                return;
            }
            SetValue(Stepped(value_, large_, min_, max_));
            break;
        case kLineUp: SetValue(Stepped(value_, -int64_t{small_}, min_, max_)); break;
        case kLineDown: SetValue(Stepped(value_, small_, min_, max_)); break;
        case kRepeatNone: break;
        }
        return;
    }
    // In this mode a tick with the pointer off the part does nothing but leaves the timer running,
    // so scrolling resumes when the pointer returns.
    switch (repeat_) {
    case kPageUp:
        // Stops stepping once the thumb has passed the press point. When the policy lets moves
        // update pressY_, that point follows the pointer.
        if (PointerOver(*shaft_) && pressY_ <= thumb_->y())
            SetValue(Stepped(value_, -int64_t{large_}, min_, max_));
        break;
    case kPageDown:
        if (PointerOver(*shaft_) && thumb_->y() + thumb_->height() <= pressY_)
            SetValue(Stepped(value_, large_, min_, max_));
        break;
    case kLineUp:
        if (PointerOver(*up_))
            SetValue(Stepped(value_, -int64_t{small_}, min_, max_));
        // At the end of the range further ticks could change nothing.
        if (value_ == min_)
            repeater_.Stop();
        break;
    case kLineDown:
        if (PointerOver(*down_))
            SetValue(Stepped(value_, small_, min_, max_));
        if (value_ == max_)
            repeater_.Stop();
        break;
    case kRepeatNone: break;
    }
}

// --- Input --------------------------------------------------------------------------

void ScrollBarCore::PartDown(ScrollPart part, int16_t button, int16_t shift, float x, float y)
{
    SendNulKeystroke();
    int16_t& held = client_.SB_Held();
    // Under this policy the thumb raises no MouseDown. Other buttons end here, and give up the
    // capture unless a left press still needs it.
    if (part == ScrollPart::Thumb && !policy_.thumbRaisesDownMove) {
        if (button != vbLeftButton) {
            if (held != 1)
                ReleaseCapture();
            return;
        }
    } else {
        client_.SB_MouseDown(button, shift, x, y);
    }
    switch (part) {
    case ScrollPart::ArrowUp:
    case ScrollPart::ArrowDown:
    case ScrollPart::Thumb:
        if (button != vbLeftButton && held != 1)
            ReleaseCapture();
        if (button != vbLeftButton)
            return;
        held = 1;
        if (part == ScrollPart::Thumb) {
            // Kept for PartUp, which compares it with the value at the release.
            valueAtPress_ = value_;
            Hover(part, button);
            // For the thumb pressY_ is measured from the thumb's top, for the shaft from the
            // shaft's top. DragThumb and the paging code each rely on their own meaning.
            pressY_ = y;
            return;
        }
        Hover(part, button);
        // At the end of the range neither a step nor a repeat starts.
        if (part == ScrollPart::ArrowUp && value_ > min_) {
            SetValue(Stepped(value_, -int64_t{small_}, min_, max_));
            repeat_ = kLineUp;
            repeater_.Start();
        } else if (part == ScrollPart::ArrowDown && value_ < max_) {
            SetValue(Stepped(value_, small_, min_, max_));
            repeat_ = kLineDown;
            repeater_.Start();
        }
        return;
    case ScrollPart::Shaft: {
        pressY_ = y;
        if (button != vbLeftButton)
            return;
        const int32_t top = thumb_->y(), bottom = top + thumb_->height();
        // Decides the edge: with the thumb's top at 50, a press at y = 50 pages up if inclusive
        // and does nothing otherwise.
        const bool above = policy_.trackPressInclusive ? y <= top : y < top;
        const bool below = policy_.trackPressInclusive ? y >= bottom : y > bottom;
        if (ThumbVisible() && above) {
            // Set before the Hover call below, because drawing the shaft uses it to choose the
            // side to highlight.
            repeat_ = kPageUp;
            SetValue(Stepped(value_, -int64_t{large_}, min_, max_));
            repeater_.Start();
        } else if (ThumbVisible() && below) {
            repeat_ = kPageDown;
            SetValue(Stepped(value_, large_, min_, max_));
            repeater_.Start();
        } else if (policy_.trackPressOnThumbStops) {
            repeater_.Stop();
        }
        // Must precede Hover, which reads the flag to choose the pressed look.
        held = 1;
        Hover(part, button);
        return;
    }
    }
}

void ScrollBarCore::PartMove(ScrollPart part, int16_t button, int16_t shift, float x, float y)
{
    if (part != ScrollPart::Thumb || policy_.thumbRaisesDownMove)
        client_.SB_MouseMove(button, shift, x, y);
    Hover(part, button);
    // Only the left button alone drags; with the right one also down the thumb stays put.
    if (part == ScrollPart::Thumb && button == vbLeftButton)
        DragThumb(Round(y));
    if (part == ScrollPart::Shaft && policy_.trackMoveSetsPressY)
        pressY_ = y;
}

void ScrollBarCore::PartUp(ScrollPart part, int16_t button, int16_t shift, float x, float y)
{
    client_.SB_MouseUp(button, shift, x, y);
    int16_t& held = client_.SB_Held();
    if (part == ScrollPart::Thumb) {
        // Under this policy a thumb that was dragged without changing the value stays where it was
        // dropped; otherwise Refresh moves it to the value's place.
        const bool snap = !policy_.thumbSnapsOnlyWhenMoved || value_ != valueAtPress_;
        if (policy_.thumbSnapsOnlyWhenMoved && snap)
            Refresh();
        if (button == vbLeftButton) {
            // Cleared before Hover, so that the part is redrawn as hover or normal and no longer
            // as pressed.
            held = 0;
            Hover(part, 0);
            if (!policy_.thumbSnapsOnlyWhenMoved)
                Refresh();
        }
        return;
    }
    if (button == vbLeftButton) {
        held = 0;
        Hover(part, 0);
    }
    // The release of any button ends the repeat, not just the left one.
    repeater_.Stop();
}
