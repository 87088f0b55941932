// The program's icon in the notification area while the main window is hidden there.
#pragma once

#include <functional>
#include <string>

#include <QIcon>

class QWidget;

// The notification area as the tray icon uses it; tests put in their own.
class TrayBackend {
public:
    virtual ~TrayBackend() = default;
    virtual bool Available() = 0;
    // Shows the icon with its tip; activated runs on a click, double click or context
    // request. False when it cannot be shown.
    virtual bool Show(const QIcon& icon, const std::string& tip, std::function<void()> activated) = 0;
    virtual void Hide() = 0;
};
// nullptr puts back the desktop's notification area (QSystemTrayIcon).
void SetTrayBackend(TrayBackend* backend);

// Adds the icon for window with the tip; activating it runs restore (which shows the
// window again and removes the icon). False, adding nothing, without a window, without
// a notification area or when the icon cannot be shown. The icon goes at exit.
bool TrayIcon_Add(QWidget* window, const std::string& tip, const QIcon& icon, std::function<void()> restore);
// Removes the icon; false when there was none.
bool TrayIcon_Remove();

// The hide-to-tray button: hides the window behind the icon, or minimises it when there
// is no icon to bring it back (a hidden window without one would be lost). Activating
// the icon removes it, shows the window again and runs redraw (the frame's repaint).
// True when hidden.
bool TrayIcon_HideWindow(QWidget* window, const std::string& tip, const QIcon& icon, std::function<void()> redraw);
