/*
 * Draws a skinned push, check or option button and turns mouse, keyboard and focus input into its
 * look and its events. Input handlers update a few shared flags (hover_, leftHeld_, keyDown_,
 * focus_, value_); UpdateState then derives one state from them and either paints it at once or
 * starts a fade. Painting runs skin first, then icon and caption, and the frame the skin really
 * used picks the text style. A poll timer runs while the pointer is on the button or a fade is
 * under way: it notices the pointer leaving and advances the fade. Mouse and Space lock each other
 * out, so a press begun with one is not disturbed by the other.
 */
#include "controls/style_button.h"

#include <cmath>
#include <vector>

#include <QEvent>
#include <QFocusEvent>
#include <QPointer>

#include "controls/hover.h"
#include "platform/ui/input.h"
#include "resources/resources.h"
#include "services/ui/ddraw.h"
#include "services/ui/nine_slice.h"

StyleButton::StyleButton(QWidget* parent) : UserControl(parent), poll_([this] { Tick(); })
{
    TakeTabFocus();
    skin_ = LoadResPicture(kDefaultSkin);
    UserControl::SetFont(FontSpec{});
    SetBackColor(kBackColour);
}

StyleButton::~StyleButton() = default;

// --- Properties -------------------------------------------------------------------

void StyleButton::SetAlignPicture(int32_t align)
{
    alignPicture_ = align;
    Redraw();
}

void StyleButton::SetCaption(const std::string& caption)
{
    caption_ = caption;
    Redraw();
}

void StyleButton::SetControlType(int32_t type)
{
    controlType_ = type;
    Redraw();
}

void StyleButton::SetFont(const FontSpec& font)
{
    UserControl::SetFont(font);
    Redraw();
}

// The field is a reference to one of the button's own members, so one body can serve many boolean
// properties and still end in a redraw.
void StyleButton::SetFlag(bool& field, bool value)
{
    field = value;
    Redraw();
}

void StyleButton::SetColour(uint32_t& field, uint32_t value)
{
    field = value;
    Redraw();
}

void StyleButton::SetPicture(::Picture icon)
{
    icon_ = std::move(icon);
    Redraw();
}

void StyleButton::SetValue(bool value)
{
    // Setting the value it already has raises no Change. UncheckGroup also relies on this: buttons
    // of the group that are off stay silent.
    if (value == value_)
        return;
    // The rest of the group goes off before this button goes on, so their Change events come first
    // and two options of a group are not on together. The nested calls pass false and therefore do
    // not come back here.
    if (controlType_ == kOption && value)
        UncheckGroup();
    value_ = value;
    emit Change();
    Redraw();
}

// A negative margin means "leave as it is": (-1, -1, 4, 4) changes only top and bottom.
void StyleButton::SetContentMargins(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    if (left >= 0)
        contentLeft_ = left;
    if (right >= 0)
        contentRight_ = right;
    if (top >= 0)
        contentTop_ = top;
    if (bottom >= 0)
        contentBottom_ = bottom;
    Redraw();
}

void StyleButton::SetButtonPicture(::Picture skin, int32_t left, int32_t right, int32_t top, int32_t bottom,
                                   int32_t imageCount)
{
    // A count below 1 leaves both skin and count alone, since DrawSkin divides by the count. With
    // a valid count but an empty picture, the present skin stays and is cut into the new number of
    // frames.
    if (imageCount >= 1) {
        if (skin && !skin->image.isNull())
            skin_ = std::move(skin);
        imageCount_ = imageCount;
    }
    if (left >= 0)
        sizeLeft_ = left;
    if (right >= 0)
        sizeRight_ = right;
    if (top >= 0)
        sizeTop_ = top;
    if (bottom >= 0)
        sizeBottom_ = bottom;
    Redraw();
}

// --- Persistence ------------------------------------------------------------------

void StyleButton::ReadProperties(const PropertyBag& bag)
{
    alignPicture_ = bag.Read<int32_t>("AlignPicture", 0);
    animation_ = bag.Read<bool>("Animation", false);
    caption_ = bag.Read<std::string>("Caption", std::string());
    controlType_ = bag.Read<int32_t>("ControlType", 0);
    foreColor_ = static_cast<uint32_t>(bag.Read<int32_t>("ForeColor", 0));
    foreColorDisabled_ = static_cast<uint32_t>(bag.Read<int32_t>("ForeColorDisabled", 0));
    foreColorDown_ = static_cast<uint32_t>(bag.Read<int32_t>("ForeColorDown", 0));
    foreColorMove_ = static_cast<uint32_t>(bag.Read<int32_t>("ForeColorMove", 0));
    boldUp_ = bag.Read<bool>("FontBoldUp", false);
    boldDown_ = bag.Read<bool>("FontBoldDown", false);
    boldMove_ = bag.Read<bool>("FontBoldMove", false);
    italicUp_ = bag.Read<bool>("FontItalicUp", false);
    italicDown_ = bag.Read<bool>("FontItalicDown", false);
    italicMove_ = bag.Read<bool>("FontItalicMove", false);
    underlineUp_ = bag.Read<bool>("FontUnderlineUp", false);
    underlineDown_ = bag.Read<bool>("FontUnderlineDown", false);
    underlineMove_ = bag.Read<bool>("FontUnderlineMove", false);
    group_ = static_cast<int16_t>(bag.Read<int32_t>("Group", 0));
    // Assigned directly and not through SetValue, so loading raises no Change and does not uncheck
    // the group.
    value_ = bag.Read<bool>("Value", false);
    valueMouseDown_ = bag.Read<bool>("ValueMouseDown", false);
    SetMouseIcon(bag.Read<::Picture>("MouseIcon", ::Picture{}));
    SetPicture(bag.Read<::Picture>("Picture", ::Picture{}));
    UserControl::SetFont(bag.Read<FontSpec>("Font", AmbientFont()));
    setEnabled(bag.Read<bool>("Enabled", true));
    SetMousePointer(static_cast<int16_t>(bag.Read<int32_t>("MousePointer", 0)));
    SetOLEDropMode(static_cast<int16_t>(bag.Read<int32_t>("OLEDropMode", 0)));
}

void StyleButton::WriteProperties(PropertyBag& bag) const
{
    // The defaults here have to agree with those in ReadProperties; change them in pairs, or a
    // property missing from the bag would come back with another value.
    bag.Write<int32_t>("AlignPicture", alignPicture_, 0);
    bag.Write<bool>("Animation", animation_, false);
    bag.Write<std::string>("Caption", caption_, std::string());
    bag.Write<int32_t>("ControlType", controlType_, 0);
    bag.Write<bool>("Enabled", isEnabled(), true);
    bag.Write<int32_t>("ForeColor", static_cast<int32_t>(foreColor_), 0);
    bag.Write<int32_t>("ForeColorDisabled", static_cast<int32_t>(foreColorDisabled_), 0);
    bag.Write<int32_t>("ForeColorDown", static_cast<int32_t>(foreColorDown_), 0);
    bag.Write<int32_t>("ForeColorMove", static_cast<int32_t>(foreColorMove_), 0);
    bag.Write<FontSpec>("Font", Font(), AmbientFont());
    bag.Write<bool>("FontBoldUp", boldUp_, false);
    bag.Write<bool>("FontBoldDown", boldDown_, false);
    bag.Write<bool>("FontBoldMove", boldMove_, false);
    bag.Write<bool>("FontItalicUp", italicUp_, false);
    bag.Write<bool>("FontItalicDown", italicDown_, false);
    bag.Write<bool>("FontItalicMove", italicMove_, false);
    bag.Write<bool>("FontUnderlineUp", underlineUp_, false);
    bag.Write<bool>("FontUnderlineDown", underlineDown_, false);
    bag.Write<bool>("FontUnderlineMove", underlineMove_, false);
    bag.Write<int32_t>("Group", group_, 0);
    bag.Write<int32_t>("MousePointer", MousePointer(), 0);
    bag.Write<::Picture>("MouseIcon", MouseIcon(), ::Picture{});
    bag.Write<int32_t>("OLEDropMode", OLEDropMode(), 0);
    bag.Write<::Picture>("Picture", icon_, ::Picture{});
    bag.Write<bool>("Value", value_, false);
    bag.Write<bool>("ValueMouseDown", valueMouseDown_, false);
}

// --- State and drawing --------------------------------------------------------------

void StyleButton::Redraw()
{
    // The snapshot holds the hover look in the old caption, colours and size, so it must go before
    // anything is drawn again; Tick takes a new one when a fade needs it.
    DeleteSnapshot();
    UpdateState(true);
}

bool StyleButton::IsMouseOver() const { return Hover_OverWindow(this); }

// Works out the state from the flags alone and changes nothing. Space held or a value that is on
// wins over everything the pointer does.
int32_t StyleButton::ComputeState() const
{
    if (keyDown_ || value_)
        return kPressed;
    const bool capture = GetCapture() == this;
    // The flag first: a button the pointer has not touched asks the X server nothing.
    if (hover_ && IsMouseOver()) {
        // Over the button: no left button is hover. Left held counts as pressed only with the
        // capture, so a press begun elsewhere and dragged in here shows normal.
        if (leftHeld_ == 0)
            return kHover;
        return capture ? kPressed : kNormal;
    }
    // A press that began here and was dragged off keeps the capture and shows hover until the
    // pointer returns or the button is released.
    return capture ? kHover : kNormal;
}

bool StyleButton::FadePending() const
{
    // fadeStep_ runs from 0 (normal look) to 8 (full hover look), and state_ is the target. A fade
    // is pending while the step has not reached its target's end; in the pressed and disabled
    // states it stands still.
    return animation_ && ((state_ == kNormal && fadeStep_ > 0) || (state_ == kHover && fadeStep_ < 8));
}

void StyleButton::UpdateState(bool force)
{
    // Disabled overrides whatever the input flags say. Without force, an unchanged state draws
    // nothing, which keeps repeated mouse moves cheap.
    int32_t s = ComputeState();
    if (!isEnabled())
        s = kDisabled;
    // ">" and not ">=": the disabled state of a three-frame strip stays 3 and DrawSkin paints frame 0.
    if (s > imageCount_)
        s = kNormal;
    if (!force && s == state_)
        return;
    // Hidden, nothing is drawn: showing runs Redraw.
    if (!isVisible()) {
        state_ = s;
        return;
    }
    if (!animation_) {
        DrawState(s);
        state_ = s;
        return;
    }
    if (state_ == kNormal && s == kHover) {
        // A step left at the far end belongs to a finished fade, so this one starts from 0. A step
        // in between is kept: re-entering at step 3 goes on from 3 without a jump.
        if (fadeStep_ == 8)
            fadeStep_ = 0;
        // The state is set to the target before the picture gets there. Nothing is drawn here;
        // Tick does it step by step, and FadePending needs the new state to know the direction.
        state_ = kHover;
        RunFade();
        return;
    }
    if (state_ == kHover && s == kNormal) {
        if (fadeStep_ == 0)
            fadeStep_ = 8;
        state_ = kNormal;
        RunFade();
        return;
    }
    DrawState(s);
    state_ = s;
}

void StyleButton::DrawState(int32_t state) { DrawContent(DrawSkin(state)); }

int32_t StyleButton::DrawSkin(int32_t state)
{
    int32_t frame = state;
    // The focus look is a fifth frame, used only in the normal state. Strips with fewer frames
    // fall back to frame 0 below.
    if (frame == kNormal && focus_)
        frame = 4;
    if (frame >= imageCount_)
        frame = 0;
    Cls();
    if (skin_) {
        // Frames are stacked vertically and the height is rounded: a strip 64 pixels high with 3
        // frames gives 21 each, so frame 2 starts at row 42.
        const int32_t frameHeight =
            static_cast<int32_t>(std::nearbyint(static_cast<double>(skin_->height()) / imageCount_));
        PaintNineSlice(*this, 0, 0, width(), height(), skin_, 0, frame * frameHeight, skin_->width(), frameHeight,
                       sizeLeft_, sizeRight_, sizeTop_, sizeBottom_);
    }
    paintedFrame_ = frame;
    // Returns the frame painted, not the state asked for, so that the caption matches the skin:
    // hover on a one-frame strip paints frame 0 and gets the normal text colours.
    return frame;
}

void StyleButton::DrawContent(int32_t frame)
{
    uint32_t colour;
    bool underline, bold, italic;
    switch (frame) {
    case 1:
        colour = foreColorMove_;
        underline = underlineMove_, bold = boldMove_, italic = italicMove_;
        break;
    case 2:
        colour = foreColorDown_;
        underline = underlineDown_, bold = boldDown_, italic = italicDown_;
        break;
    // Also covers frame 3 (disabled) and frame 4 (focus); only the colour tells enabled from
    // disabled.
    default:
        colour = isEnabled() ? foreColor_ : foreColorDisabled_;
        underline = underlineUp_, bold = boldUp_, italic = italicUp_;
        break;
    }
    HDC dc = hDC();
    dc->SetTextColor(colour);
    // Underline, bold and italic come from the per-state flags and replace those of the font that
    // was set. The result is stored as the control's font, and the comparison avoids setting it
    // again when nothing differs.
    FontSpec font = Font();
    font.Underline = underline;
    font.Bold = bold;
    font.Italic = italic;
    if (!(font == Font()))
        UserControl::SetFont(font);

    const int W = width(), H = height();
    const int CL = contentLeft_, CR = contentRight_, CT = contentTop_, CB = contentBottom_;
    const bool hasIcon = icon_ && !icon_->image.isNull();
    const int iw = hasIcon ? icon_->width() : 0, ih = hasIcon ? icon_->height() : 0;
    int iconX = CL + (W - CL - CR - iw) / 2;
    int iconY = CT + (H - CT - CB - ih) / 2;
    int textWidth = W - CL - CR;
    // Only an icon beside the text (0 left, 1 right) takes width from the caption: its own width
    // plus a gap of 3.
    if (hasIcon && (alignPicture_ == 0 || alignPicture_ == 1))
        textWidth -= iw + 3;
    QRect measure(0, 0, textWidth, H - CT - CB);
    // Measures only: DT_CALCRECT rewrites the rectangle to the wrapped text's size and draws
    // nothing.
    DrawText(dc, caption_, measure, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    const int mW = measure.width(), mH = measure.height();
    int left = CL, top = CT + (H - CT - CB - mH) / 2, right = W - CR, bottom = H - CB;
    // Icon and caption are centred as one block. An icon without a caption keeps the centred
    // position computed above.
    if (hasIcon && !caption_.empty()) {
        switch (alignPicture_) {
        case 0:
            iconX = CL + (W - CL - CR - (mW + iw + 3)) / 2;
            left = iconX + iw + 3;
            break;
        case 1: {
            // With W 100, margins 5, text 40 and icon 16 wide, the block is 59: p = 5 + (90 - 59)
            // / 2 = 20, so the text spans 20 to 60 and the icon starts at 63.
            const int p = CL + (W - CL - CR - (mW + iw + 3)) / 2;
            iconX = p + mW + 3;
            left = p;
            right = p + mW;
            break;
        }
        case 2:
            // The same sum vertically, icon above text: H 60, margins 4, text and icon 16 high
            // give a block of 35, so iconY = 4 + 17 / 2 = 12 and the text starts at 31.
            iconY = CT + (H - CT - CB - (mH + ih + 3)) / 2;
            top = iconY + ih + 3;
            break;
        case 3: {
            const int q = CT + (H - CT - CB - (mH + ih + 3)) / 2;
            iconY = q + mH + 3;
            top = q;
            bottom = q + mH;
            break;
        }
        // Other values leave both centred on their own, with the caption drawn over the icon.
        default:
            break;
        }
    }
    if (hasIcon)
        DrawBitmapEx(dc, iconX, iconY, iw, ih, icon_.get(), 0, 0, isEnabled() ? kDrawKey : kDrawKey | kDrawGrey,
                     kIconKey, 0);
    QRect box(left, top, right - left, bottom - top);
    DrawText(dc, caption_, box, DT_WORDBREAK | DT_CENTER);
}

// Copies whatever the surface shows now, so the hover look must have been drawn just before. The
// size is kept for the blend in Tick; a resize drops the snapshot through Redraw.
void StyleButton::TakeSnapshot()
{
    snapWidth_ = width();
    snapHeight_ = height();
    snapshot_ = std::make_unique<MemoryDC>(snapWidth_, snapHeight_);
    BitBlt(snapshot_.get(), 0, 0, snapWidth_, snapHeight_, hDC(), 0, 0);
}

void StyleButton::Tick()
{
    // The leave is found by polling, and hover_ is cleared first so that MouseOut is raised once
    // per visit and ComputeState sees the pointer as gone.
    if (hover_ && !IsMouseOver()) {
        hover_ = false;
        emit MouseOut();
        UpdateState(false);
    }
    // Unsigned difference: the millisecond clock wraps after 49 days.
    if (FadePending() && timeGetTime() - fadeTime_ > 15u) {
        // One step up or down, at least 16 ms after the last, so a full fade of 8 steps takes 128
        // ms or more.
        fadeStep_ += state_ == kHover ? 1 : -1;
        if (fadeStep_ == 8) {
            DrawState(kHover);
        } else {
            // The hover look is drawn once per snapshot, when a fade first needs it, so
            // buttons that never fade (every one at start) draw nothing extra.
            if (fadeStep_ > 0 && !snapshot_) {
                // Order matters: hover look, snapshot, then the normal look over it as the base
                // for the blend. All of it happens within one tick.
                DrawState(kHover);
                TakeSnapshot();
            }
            DrawState(kNormal);
            // Step 1 blends the hover look in at 31 of 255 and step 7 at 217. Step 8 is drawn
            // directly above, and step 0 is the plain normal look.
            if (fadeStep_ > 0)
                AlphaBlend(hDC(), 0, 0, snapWidth_, snapHeight_, snapshot_.get(), 0, 0, snapWidth_, snapHeight_,
                           fadeStep_ * 31);
        }
        fadeTime_ = timeGetTime();
    }
    // Idle: nothing to watch until the next mouse event switches the poll on again; hovered
    // without a fade, only the pointer's leave.
    if (!hover_ && !FadePending())
        poll_.SetEnabled(false);
    else
        poll_.SetResting(!FadePending());
}

void StyleButton::RunFade()
{
    // The poll steps the fade at every tick.
    poll_.SetEnabled(true);
    poll_.SetResting(false);
}

// --- Mouse --------------------------------------------------------------------------

void StyleButton::MouseAction(int16_t button, int kind)
{
    if (!poll_.Enabled())
        poll_.SetEnabled(true);
    if ((kind == kRelease && button == vbRightButton) || (kind == kPress && (button & vbRightButton)))
        return;
    // In a release, button names the button that went up, so a left release passes through here as
    // held and is cleared just below; without that the button would stay pressed.
    leftHeld_ = static_cast<int16_t>(button & vbLeftButton);
    if (leftHeld_ == 0)
        ReleaseCapture();
    if (kind == kRelease)
        leftHeld_ = 0;
    // Only a move marks the pointer as inside; Tick takes the mark away again.
    if (kind == kMove)
        hover_ = true;
    UpdateState(false);
}

void StyleButton::OnMouseDown(int16_t button, int16_t shift, float x, float y)
{
    if (keyDown_)
        return;
    clickRaised_ = false;
    // Cleared before the event goes out, because OnCancelMode may set it while the handler is
    // still running.
    pressCancelled_ = false;
    emit MouseDown(button, shift, x, y);
    // A modal box opened by the handler has cancelled this press: it is no longer held.
    if (!pressCancelled_) {
        SendNulKeystroke();
        MouseAction(button, kPress);
    }
    // valueMouseDown_ decides when the value changes: at the press here, or otherwise at the
    // release in OnMouseUp.
    if (button == vbLeftButton && !keyDown_ && controlType_ > 0 && valueMouseDown_)
        ToggleValue();
}

void StyleButton::OnMouseMove(int16_t button, int16_t shift, float x, float y)
{
    if (keyDown_)
        return;
    clickRaised_ = false;
    emit MouseMove(button, shift, x, y);
    MouseAction(button, kMove);
}

void StyleButton::OnMouseUp(int16_t button, int16_t shift, float x, float y)
{
    if (keyDown_)
        return;
    // MouseUp goes out before the value changes, so its handler still sees the old value. A
    // release away from the button changes nothing.
    emit MouseUp(button, shift, x, y);
    MouseAction(button, kRelease);
    // A cancelled press changes no value.
    if (!Pointer_Cancelling() && IsMouseOver() && button == vbLeftButton && !keyDown_ && controlType_ > 0 &&
        !valueMouseDown_ && ToggleValue()) {
        // Every release that changes the value raises its Click, also the one that
        // ends a double click, for which no click is reported.
        clickRaised_ = true;
        emit Click();
    }
}

void StyleButton::OnClick()
{
    // OnMouseUp has already raised this Click along with the value change; swallowing the reported
    // one keeps it from being raised twice.
    if (clickRaised_) {
        clickRaised_ = false;
        return;
    }
    if (!keyDown_)
        emit Click();
}

void StyleButton::OnDblClick()
{
    if (keyDown_)
        return;
    clickRaised_ = false;
    emit DblClick();
    // The second press of a double click looks pressed like the first.
    if (GetCapture() == this)
        MouseAction(vbLeftButton, kPress);
}

void StyleButton::OnCancelMode()
{
    pressCancelled_ = true;
    // Ends the press with no MouseUp, Click or value change. The flag tells an OnMouseDown still
    // waiting on its handler not to mark the button as held again.
    leftHeld_ = 0;
    UpdateState(false);
}

bool StyleButton::ToggleValue()
{
    // An option can only be switched on here; it goes off when another of its group goes on. The
    // result is false when it was on already, and then OnMouseUp leaves Click to OnClick.
    if (controlType_ == kOption) {
        const bool before = value_;
        SetValue(true);
        return value_ != before;
    }
    SetValue(!value_);
    // Change has been raised by SetValue before this. value_ is read again, so a Change handler
    // that sets it back decides which event follows.
    if (value_)
        emit Check();
    else
        emit Uncheck();
    return true;
}

void StyleButton::UncheckGroup()
{
    // Window-wide, frames and picture boxes included.
    std::vector<QPointer<StyleButton>> others;
    for (StyleButton* b : window()->findChildren<StyleButton*>())
        others.emplace_back(b);
    for (const QPointer<StyleButton>& b : others)
        if (b && b.data() != this && b->controlType_ == kOption && b->group_ == group_)
            b->SetValue(false);
}

// --- Keyboard and focus -------------------------------------------------------------

void StyleButton::OnKeyDown(int16_t keyCode, int16_t shift)
{
    // While the left button is held, keys are ignored; the mouse handlers do the same while
    // keyDown_ is set.
    if (leftHeld_)
        return;
    clickRaised_ = false;
    emit KeyDown(keyCode, shift);
    if (keyCode != vbKeySpace)
        return;
    keyDown_ = true;
    UpdateState(false);
    if (controlType_ > 0 && valueMouseDown_)
        ToggleValue();
}

void StyleButton::OnKeyPress(int16_t keyAscii)
{
    if (leftHeld_)
        return;
    emit KeyPress(keyAscii);
}

void StyleButton::OnKeyUp(int16_t keyCode, int16_t shift)
{
    if (leftHeld_)
        return;
    emit KeyUp(keyCode, shift);
    // Cleared before OnClick, which raises nothing while the key counts as held.
    keyDown_ = false;
    if (keyCode != vbKeySpace)
        return;
    clickRaised_ = false;
    // With the keyboard, Click comes before the value changes, whereas a mouse release changes the
    // value first and raises Click after.
    OnClick();
    UpdateState(false);
    if (controlType_ > 0 && !valueMouseDown_)
        ToggleValue();
}

void StyleButton::OnGotFocus()
{
    focus_ = true;
    UpdateState(true);
    UserControl::OnGotFocus();
}

void StyleButton::OnLostFocus()
{
    // Focus lost with Space down is treated as not lost: focus_ and keyDown_ stay set and the base
    // class is not told.
    if (keyDown_ && isEnabled() && isVisible()) {
        // Key 32 still held: the focus comes back once the move is over.
        QPointer<StyleButton> self(this);
        // Queued, since taking the focus back inside the change would interfere with it. The
        // conditions are tested again on arrival: if the key was released or dropped meanwhile, as
        // focusOutEvent does for another window, the focus stays where it went.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->keyDown_ && self->isEnabled() && self->isVisible())
                    self->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
        return;
    }
    keyDown_ = false;
    focus_ = false;
    UpdateState(true);
    UserControl::OnLostFocus();
}

// Forgets a held Space without a Click or a value change, for cases where the key-up will not
// arrive. Without it the button would stay pressed and ignore the mouse.
void StyleButton::DropKeyHeld()
{
    if (!keyDown_)
        return;
    keyDown_ = false;
    UpdateState(true);
}

void StyleButton::focusInEvent(QFocusEvent* event)
{
    UserControl::focusInEvent(event);
    // A focus that arrives with its window's activation still shows.
    if (!focus_) {
        focus_ = true;
        UpdateState(true);
    }
}

void StyleButton::focusOutEvent(QFocusEvent* event)
{
    UserControl::focusOutEvent(event);
    // Another window or program took the keys: its key-up never comes here.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        DropKeyHeld();
}

void StyleButton::hideEvent(QHideEvent* event)
{
    // Hidden, it gets no key-up.
    DropKeyHeld();
    UserControl::hideEvent(event);
}

void StyleButton::changeEvent(QEvent* event)
{
    UserControl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            // A disabled button may not see the matching release, so both holds end here;
            // otherwise it would look pressed once enabled again.
            keyDown_ = false;
            leftHeld_ = 0;
        }
        Redraw();
    }
}

void StyleButton::OnResize()
{
    Redraw();
    UserControl::OnResize();
}

// While hidden, UpdateState only records the state, so the surface has to be painted when the
// button appears.
void StyleButton::OnShow() { Redraw(); }
