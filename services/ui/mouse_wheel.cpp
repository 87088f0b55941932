/*
 * Turns the wheel events of one window into list steps. An application-wide event filter sees each
 * wheel event before its receiver does, lets those of other windows and of text boxes through, and
 * swallows the rest. The vertical angle goes through WheelStep, whose running sum lives in the
 * filter between events, and a nonzero result is passed to the callback. There is one filter for
 * one window at a time: hooking again retargets it and clears the sum.
 */
#include "services/ui/mouse_wheel.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"

int32_t WheelStep(int32_t delta, int16_t shift, int16_t buttons, int32_t& accumulator)
{
    if ((shift & (vbShiftMask | vbCtrlMask)) || buttons != 0) {
        accumulator = 0;
        return 0;
    }
    if (delta == 0)
        return 0;
    if ((accumulator < 0) != (delta < 0))
        accumulator = 0;
    // Kept within a few notches: a flood of events cannot overflow it.
    accumulator = std::clamp(accumulator + delta, -4 * kWheelNotch, 4 * kWheelNotch);
    if (accumulator >= kWheelNotch || accumulator <= -kWheelNotch) {
        // The remainder keeps its sign and carries over: three deltas of 50 sum to 150, which
        // gives one step and leaves 30. A single delta of 360 also gives one step and leaves 0, so
        // its other two notches are dropped.
        accumulator %= kWheelNotch;
        return delta > 0 ? 1 : -1;
    }
    return 0;
}

namespace {

int16_t ButtonMask(Qt::MouseButtons b)
{
    // The 8 for the back and forward buttons only has to be nonzero, since WheelStep tests the
    // whole mask against 0.
    return static_cast<int16_t>((b & Qt::LeftButton ? vbLeftButton : 0) | (b & Qt::RightButton ? vbRightButton : 0) |
                                (b & Qt::MiddleButton ? vbMiddleButton : 0) |
                                (b & (Qt::BackButton | Qt::ForwardButton) ? 8 : 0));
}

bool InTextBox(QObject* o)
{
    // Starts at the object itself and climbs, so a child inside a text box counts too; null, as
    // when no widget lies under the pointer, gives false.
    for (; o; o = o->parent())
        if (qobject_cast<TextBox*>(o))
            return true;
    return false;
}

class WheelHook : public QObject {
public:
    // Becomes null when the window is destroyed; the filter then lets everything pass.
    QPointer<QWidget> window;
    std::function<void(int32_t)> step;
    int32_t accumulator = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget test must come before the cast below, because an application filter also
        // receives events for objects that are not widgets.
        if (event->type() != QEvent::Wheel || !window || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() != window.data())
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A text box keeps its turns, also when it passes them on to its container.
        QWidget* under = QApplication::widgetAt(wheel->globalPosition().toPoint());
        if (InTextBox(w) || InTextBox(under))
            return false;
        wheel->accept();
        const QPoint angle = wheel->angleDelta();
        // Horizontal turns (and Qt's Alt-turned ones) scroll nothing.
        if (angle.y() != 0 && std::abs(angle.y()) >= std::abs(angle.x())) {
            const int32_t s = WheelStep(angle.y(), ShiftMask(wheel->modifiers()), ButtonMask(wheel->buttons()),
                                        accumulator);
            if (s != 0 && step)
                step(s);
        }
        return true;
    }
};

WheelHook* g_hook = nullptr;

} // namespace

void MouseWheel_Hook(QWidget* window, std::function<void(int32_t)> subClassProc)
{
    if (!window)
        return;
    if (!g_hook) {
        g_hook = new WheelHook;
        qApp->installEventFilter(g_hook);
    }
    g_hook->window = window;
    g_hook->step = std::move(subClassProc);
    g_hook->accumulator = 0;
}

void MouseWheel_UnHook(QWidget* window)
{
    // A late unhook for a window that has since been replaced leaves the current hook in place.
    if (!g_hook || g_hook->window != window)
        return;
    qApp->removeEventFilter(g_hook);
    delete g_hook;
    g_hook = nullptr;
}
