/*
 * Hides a window behind a tray icon and brings it back, with FakeTray in place of the desktop's
 * notification area. TrayIcon_HideWindow asks the backend to show an icon and hands it a callback;
 * running that callback restores the window, removes the icon and calls redraw once. Without an
 * icon the window is minimised, so that the user can still reach it.
 */
#include <gtest/gtest.h>

#include <QSystemTrayIcon>

#include "platform/ui/form.h"
#include "services/ui/tray_icon.h"
#include "support/ui_test_env.h"

namespace {

class FakeTray : public TrayBackend {
public:
    bool available = true;
    bool canShow = true;
    bool shown = false;
    std::string tip;
    std::function<void()> activated;
    bool Available() override { return available; }
    bool Show(const QIcon&, const std::string& t, std::function<void()> a) override
    {
        tip = t;
        activated = std::move(a);
        // The tip and callback are kept even when showing is refused; only shown follows canShow.
        shown = canShow;
        return canShow;
    }
    void Hide() override
    {
        shown = false;
        activated = nullptr;
    }
};

class Tray : public UiTest {
protected:
    void SetUp() override
    {
        SetTrayBackend(&tray);
        window.resize(200, 100);
        window.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The icon goes while the fake is still the backend; the fake itself dies with the
        // fixture.
        TrayIcon_Remove();
        SetTrayBackend(nullptr);
    }
    FakeTray tray;
    Form window;
    int redraws = 0;
    std::function<void()> redraw = [this] { ++redraws; };
};

TEST_F(Tray, HidingBehindTheIconAndActivatingItBringsTheWindowBack)
{
    EXPECT_TRUE(TrayIcon_HideWindow(&window, "QV Tarnwick 1.3.2 Final", QIcon(), redraw));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(tray.tip, "QV Tarnwick 1.3.2 Final");
    ASSERT_TRUE(tray.activated);
    // A copy, because Hide clears tray.activated, and a std::function must not be destroyed while
    // it runs.
    auto activate = tray.activated;
    activate();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(tray.shown);
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(TrayIcon_Remove());
}

TEST_F(Tray, WithoutAnIconToBringItBackTheWindowIsMinimisedInstead)
{
    struct Case {
        const char* what;
        bool available, canShow;
    };
    for (const Case& c : {Case{"no notification area", false, true}, Case{"icon not shown", true, false}}) {
        tray.available = c.available;
        tray.canShow = c.canShow;
        // Undoes the minimising of the case before.
        window.showNormal();
        EXPECT_FALSE(TrayIcon_HideWindow(&window, "t", QIcon(), redraw)) << c.what;
        EXPECT_TRUE(window.isVisible()) << c.what;
        EXPECT_TRUE(window.isMinimized()) << c.what;
        EXPECT_FALSE(tray.shown) << c.what;
    }
    EXPECT_FALSE(TrayIcon_Add(nullptr, "t", QIcon(), redraw));
}

TEST_F(Tray, TheDesktopsAreaWhenThereIsNone)
{
    // With no backend set, the desktop's own tray is asked.
    SetTrayBackend(nullptr);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a notification area";
    EXPECT_FALSE(TrayIcon_HideWindow(&window, "t", QIcon(), redraw));
    EXPECT_TRUE(window.isMinimized());
}

} // namespace
