/*
 * Tests where the pointer is and polls for its departure: Moved marks a stay, SyncWithCapture
 * starts or stops the timer, and Tick ends the stay through the callbacks.
 */
#include "controls/hover.h"

#include <QWidget>

#include "platform/ui/input.h"

// A hidden widget is under no pointer: nothing to ask the X server.

bool Hover_OverClientRect(const QWidget* widget)
{
    if (!widget->isVisible())
        return false;
    const QPoint p = widget->mapFromGlobal(GetCursorPos());
    return p.x() >= 0 && p.y() >= 0 && p.x() <= widget->width() && p.y() <= widget->height();
}

bool Hover_OverWindow(const QWidget* widget)
{
    return widget->isVisible() && WindowFromPoint(GetCursorPos()) == widget;
}

HoverTracker::HoverTracker(QWidget* owner, std::function<bool()> over, std::function<void()> leave,
                           std::function<void()> mouseOut)
    : owner_(owner), over_(std::move(over)), leave_(std::move(leave)), mouseOut_(std::move(mouseOut)),
      timer_([this] { Tick(); })
{
    timer_.SetResting(true);
}

void HoverTracker::SyncWithCapture()
{
    timer_.SetEnabled(GetCapture() != owner_);
}

void HoverTracker::Tick()
{
    if (over_())
        return;
    // The timer and the flag are reset before the callbacks run, so a handler that leads back here
    // cannot raise MouseOut twice for one stay.
    timer_.SetEnabled(false);
    if (hovered_) {
        hovered_ = false;
        if (mouseOut_)
            mouseOut_();
    }
    if (leave_)
        leave_();
}
