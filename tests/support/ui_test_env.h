// The Qt application of the widget tests, with time and the pointer under the
// test's control: the clock and the pointer are manual, so timers, hover polling,
// fades and auto-repeat run only when the test moves time.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>

#include "platform/ui/app.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"

inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "tarnwick-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of static lifetime may outlive the tests.
    static QApplication* app = [] {
        // Qt's offscreen screen is 800 x 800, smaller than the main window: a screen of
        // a desktop's size, so every control of it is under some screen point.
#ifdef TARNWICK_OFFSCREEN_CONFIG
        if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && std::strcmp(platform, "offscreen") == 0)
            ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" TARNWICK_OFFSCREEN_CONFIG, 1);
#endif
        // The program's own application object.
        auto* a = new UI_Application(argc, argv);
        Clock_SetManual(true);
        Pointer_SetManual(true);
        return a;
    }();
    return *app;
}

// A fixture whose widget members can be made: the application comes first.
class UiTest : public ::testing::Test {
protected:
    UiTest() { TestApp(); }
};
