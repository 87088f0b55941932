// The skinned vertical scroll bar of the file list and the list box: one core
// (geometry, thumb maths, drag, nine-slice and glyph drawing, repeat and hover
// timers, events) and a policy that holds where the two bars differ.
#pragma once

#include <cstdint>

#include <QObject>

#include "controls/auto_repeat.h"
#include "platform/ui/picture.h"
#include "platform/ui/surface_widget.h"
#include "platform/ui/timers.h"

struct ScrollBarPolicy {
    int32_t stripWidth = 17;           // the track's width, placed by the list
    bool arrowsShareShortBar = false;  // arrows 17 high, or h \ 2 each on bars of 33 pixels or less
    bool thumbHiddenOnShortBar = false;
    int32_t arrowMargin = 5;           // nine-slice margins of the arrows
    int32_t thumbMargin = 5;           // ... and of the thumb
    bool trackShowsState = true;       // the track in its own look, or always normal with the paged part marked
    bool hoverByWindow = false;        // over a part: the window under the pointer, or inside its rectangle
    // Repeats: the file list pages until the thumb's middle reaches the pressed point
    // and steps the arrows on at the ends; the list box steps only while the pointer
    // is over the part and stops its arrows at the ends.
    bool repeatWhileOver = false;
    bool trackPressInclusive = false;  // a press on the thumb's edge rows pages
    bool trackPressOnThumbStops = true;  // a press beside the thumb's rows stops a running repeat
    bool trackMoveSetsPressY = false;
    bool thumbRaisesDownMove = true;   // the thumb raises MouseDown and MouseMove (MouseUp always)
    bool thumbSnapsOnlyWhenMoved = false;  // release: snap and notify only when the value changed
    bool thumbRightPressHolds = false;     // a right press on the thumb keeps the capture while held
    int32_t valueSentinel = -268435456;    // SetValue ignores this value ...
    bool sentinelOrBelow = true;           // ... and, when set, every value below it
    bool forwardKeyPress = true;           // characters go to the list as well as key presses

    static ScrollBarPolicy FileList();
    static ScrollBarPolicy ListBox();
};

// What the bar asks of its list.
class ScrollBarClient {
public:
    virtual ~ScrollBarClient() = default;
    virtual void SB_ValueChanged(int32_t value) = 0;  // TopIndex follows
    virtual void SB_Scroll() = 0;                    // raise Scroll (after a drag changed the value)
    virtual bool SB_ListEnabled() = 0;
    virtual int32_t SB_ListHeight() = 0;             // the list's inner height
    virtual int16_t& SB_Held() = 0;                  // the press flag (the file list shares its own)
    virtual void SB_KeyDown(int16_t& keyCode, int16_t& shift) = 0;
    virtual void SB_KeyPress(int16_t& keyAscii) = 0;
    virtual void SB_MouseDown(int16_t& button, int16_t& shift, float& x, float& y) = 0;
    virtual void SB_MouseMove(int16_t& button, int16_t& shift, float& x, float& y) = 0;
    virtual void SB_MouseUp(int16_t& button, int16_t& shift, float& x, float& y) = 0;
};

class ScrollBarCore;

enum class ScrollPart { ArrowUp, ArrowDown, Thumb, Shaft };

// One part of the bar: its input goes to the core.
class ScrollBarPartBox : public PictureBox {
    Q_OBJECT
public:
    ScrollBarPartBox(ScrollBarCore& core, ScrollPart part, QWidget* parent);
    ScrollPart Part() const { return part_; }
    bool hoverFlag = false;

protected:
    void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseMove(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseUp(int16_t button, int16_t shift, float x, float y) override;
    void OnKeyDown(int16_t keyCode, int16_t shift) override;
    void OnKeyPress(int16_t keyAscii) override;
    void OnCancelMode() override;
    void OnResize() override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ScrollBarCore& core_;
    ScrollPart part_;
};

class ScrollBarCore : public QObject {
    Q_OBJECT
public:
    enum Repeat { kRepeatNone, kPageUp, kPageDown, kLineUp, kLineDown };

    ScrollBarCore(QWidget* list, ScrollBarClient& client, const ScrollBarPolicy& policy);
    ~ScrollBarCore() override;

    // The track, which the list places and shows.
    ScrollBarPartBox& Shaft() { return *shaft_; }
    ScrollBarPartBox& ArrowUp() { return *up_; }
    ScrollBarPartBox& ArrowDown() { return *down_; }
    ScrollBarPartBox& Thumb() { return *thumb_; }
    const ScrollBarPolicy& Policy() const { return policy_; }

    int32_t Value() const { return value_; }
    int32_t Max() const { return max_; }
    int32_t LargeChange() const { return large_; }
    bool Repeating() const { return repeater_.Running(); }
    int32_t RepeatInterval() const { return repeater_.Interval(); }
    bool HoverPolling() const { return unmover_.Enabled(); }
    // The frame row a part was last drawn with.
    int32_t DrawnRow(ScrollPart part) const { return drawnRow_[static_cast<int>(part)]; }

    int32_t SetValue(int32_t value);
    int32_t SetMax(int32_t value);
    int32_t SetLargeChange(int32_t value);
    void Refresh();

    void Layout();
    void UpdateThumbSize();
    void UpdateThumbPos();
    void DragThumb(int32_t y);
    void DrawAll();
    void Draw(ScrollPart part, int32_t state);
    void Hover(ScrollPart part, int16_t button);
    // One hover poll (the timer's tick).
    void UnMoverTick();
    // The press ends without its release (cancelled, hidden, disabled, focus lost).
    void CancelPress();
    // Stops a running repeat (hide, disable, focus loss).
    void StopRepeat() { repeater_.Stop(); }

    // Thumb length for a list of inner height listHeight between arrows of arrowHeight,
    // capped at room (the space the thumb really has).
    static int32_t ThumbLength(int32_t listHeight, int32_t arrowHeights, int32_t min, int32_t max, int32_t large,
                               int32_t room);

    // The parts' input.
    void PartDown(ScrollPart part, int16_t button, int16_t shift, float x, float y);
    void PartMove(ScrollPart part, int16_t button, int16_t shift, float x, float y);
    void PartUp(ScrollPart part, int16_t button, int16_t shift, float x, float y);
    ScrollBarClient& Client() { return client_; }

private:
    ScrollBarPartBox* Box(ScrollPart part);
    bool PointerOver(ScrollBarPartBox& box);
    bool ThumbVisible() const;
    void RepeatTick();

    QWidget* list_;
    ScrollBarClient& client_;
    ScrollBarPolicy policy_;
    ScrollBarPartBox* shaft_;
    ScrollBarPartBox* up_;
    ScrollBarPartBox* down_;
    ScrollBarPartBox* thumb_;
    Picture arrows_, thumbPic_, shaftPic_, glyphs_, gripper_;

    int32_t value_ = 0, max_ = 1, large_ = 1;
    // The range always starts at 0 and an arrow always steps by 1.
    const int32_t min_ = 0, small_ = 1;
    int32_t valueAtPress_ = 0;
    float pressY_ = 0;
    Repeat repeat_ = kRepeatNone;
    int32_t drawnRow_[4] = {-1, -1, -1, -1};
    AutoRepeat repeater_;
    HoverTimer unmover_;
};
