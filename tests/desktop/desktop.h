// The tests that need a real desktop: an X server (Xvfb on a display it picks itself),
// a window manager (openbox) and a notification area (trayer), started once per test
// process before the Qt application, which then runs on it (xcb) with the real clock
// and pointer. The pointer and keys come from xdotool, as a user's would; what the
// window manager made of the windows is read from the X server.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QPoint>
#include <QRect>

#include "mainwindow/main_window_fixture.h"

class QWidget;

// The desktop of the run; false (with the reason) when a program it needs is missing.
bool Desktop_Ready();
const std::string& Desktop_Why();

// Stops the window manager (false lets it go on): what reaches it meanwhile waits.
void Desktop_HoldWindowManager(bool hold);

// Runs xdotool with the arguments and waits for it.
void Xdo(const std::vector<std::string>& args);
// Handles events for the given time.
void Pump(int ms);
// Handles events until the condition holds; false when it did not within the time.
bool WaitUntil(const std::function<bool()>& condition, int ms = 5000);

// The window system's view of a top-level window of ours.
struct XWindowState {
    bool viewable = false;
    int wmState = 0; // WM_STATE: 0 none (withdrawn), 1 normal, 3 iconic
    QRect geometry;  // on the screen
};
XWindowState X_State(QWidget* window);
// The window the window manager holds active (its id), 0 for none.
unsigned long X_ActiveWindow();
// Where the notification area shows our icon; empty while it shows none.
QRect X_TrayIconGeometry();

class DesktopTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        if (!Desktop_Ready())
            GTEST_SKIP() << Desktop_Why();
    }
    // Starts the window as the program does and waits until the window manager shows
    // it active.
    frmMain& StartShown(const std::string& commandLine = "");
    // The window is shown normal and active.
    bool ShownActive(QWidget* window);
};
