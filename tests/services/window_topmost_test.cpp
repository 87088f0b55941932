/*
 * Switches a shown window's on-top flag with Basic-style booleans: -1 sets it, 0 clears it, and 1,
 * 2 or a null window change nothing. Changing window flags hides a Qt widget, so visibility and
 * geometry are checked after each switch.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "services/ui/window_topmost.h"
#include "support/ui_test_env.h"

class WindowTopMost : public UiTest {};

TEST_F(WindowTopMost, TrueAndFalseSwitchOtherValuesChangeNothing)
{
    QWidget window;
    window.setGeometry(40, 30, 120, 80);
    window.show();
    const QRect geometry = window.geometry();

    SetWindowTopMost(&window, -1);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), geometry);

    SetWindowTopMost(&window, 1);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    SetWindowTopMost(&window, 0);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), geometry);

    // Tried with the flag clear, so taking any nonzero value as true would be caught.
    SetWindowTopMost(&window, 2);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    SetWindowTopMost(nullptr, -1);
}
