// Hover tracking shared by the skinned controls: a poller that notices the pointer
// has left a control, raises MouseOut once per stay and restores the normal look.
// The poller switches itself off when the pointer is gone, and looks only after the
// pointer or a window may have moved, so idle controls cost nothing.
#pragma once

#include <functional>

#include "platform/ui/timers.h"

class QWidget;

// Pointer tests.
// Client rectangle, edges included (the check box and option button).
bool Hover_OverClientRect(const QWidget* widget);
// The widget under the pointer is this one (the push button, the slider's thumb, a
// scroll-bar part).
bool Hover_OverWindow(const QWidget* widget);

class HoverTracker {
public:
    // over: the control's pointer test; leave: what the control does at the leave
    // (after MouseOut, when raised: its normal look); mouseOut: raises the event, or
    // empty for controls that raise none.
    HoverTracker(QWidget* owner, std::function<bool()> over, std::function<void()> leave,
                 std::function<void()> mouseOut = {});

    // A move over the control: the stay begins (MouseOut will be raised at its end).
    void Moved() { hovered_ = true; }
    // Part 1 of the hover update: the poller runs while the owner does not hold the
    // mouse capture.
    void SyncWithCapture();
    void Start() { timer_.SetEnabled(true); }
    bool Running() const { return timer_.Enabled(); }
    // One poll (the timer's tick; tests may call it).
    void Tick();

private:
    QWidget* owner_;
    std::function<bool()> over_;
    std::function<void()> leave_;
    std::function<void()> mouseOut_;
    bool hovered_ = false;
    HoverTimer timer_;
};
