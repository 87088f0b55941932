// The Qt application of the widget tests, with time and the pointer under the
// test's control: the clock and the pointer are manual, so timers, hover polling,
// fades and auto-repeat run only when the test moves time.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/input.h"
#include "platform/ui/timers.h"

inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "tarnwick-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of static lifetime may outlive the tests.
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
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
