/*
 * Switches a widget's stay-on-top flag and puts a visible window back afterwards; a call that
 * would change nothing returns before touching the window.
 */
#include "services/ui/window_topmost.h"

#include <QWidget>

void SetWindowTopMost(QWidget* window, int16_t flag)
{
    if (!window || (flag != -1 && flag != 0))
        return;
    const bool onTop = flag == -1;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing a window's flags hides it: show it again where it was, without activating it.
    const bool visible = window->isVisible();
    // Visibility and place are read before the flag changes, since the window is hidden
    // afterwards.
    const QRect geometry = window->geometry();
    const bool noActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->setGeometry(geometry);
        window->show();
        // Restores the caller's setting, so later shows activate as before.
        window->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
}
