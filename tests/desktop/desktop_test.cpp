// The main window on a real desktop: the window manager's states, the notification
// area, caption drags and taps, the floating preview's clear pixels, repaints and focus.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <cstdlib>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "desktop.h"
#include "mainwindow/game_files.h"
#include "platform/ui/input.h"
#include "services/ui/view_window.h"

namespace {

std::string N(int v) { return std::to_string(v); }

std::vector<std::string> PointerTo(QPoint p) { return {"mousemove", N(p.x()), N(p.y())}; }

QPoint Centre(QWidget& control) { return control.mapToGlobal(QPoint(control.width() / 2, control.height() / 2)); }

// A press and release without a move in between, as a touchpad tap.
void Tap(QPoint p, int button = 1)
{
    std::vector<std::string> args = PointerTo(p);
    args.insert(args.end(), {"click", N(button)});
    Xdo(args);
}

// The window manager starts a move past its drag threshold (openbox: 8 pixels).
bool MovedBy(QPoint moved, QPoint drag)
{
    return std::abs(moved.x() - drag.x()) <= 8 && std::abs(moved.y() - drag.y()) <= 8;
}

// A drag with the left button held, in two steps; ours when the press reaches the
// program (which then hands the move to the window manager).
void Drag(QPoint from, QPoint by, bool ours)
{
    Xdo(PointerTo(from));
    Xdo({"mousedown", "1"});
    if (ours) {
        EXPECT_TRUE(WaitUntil([] { return (Pointer_Buttons() & vbLeftButton) != 0; })) << "the press is taken";
    }
    Pump(200);
    Xdo(PointerTo(from + by / 2));
    Pump(200);
    Xdo(PointerTo(from + by));
    Pump(200);
    Xdo({"mouseup", "1"});
    Pump(300);
}

class Desktop : public DesktopTest {
protected:
    std::string Games()
    {
        const std::string games = root / "games";
        EXPECT_TRUE(GameFiles_Make(games));
        return games;
    }
    // The floating preview shown (the alpha view on) for the picture previewed.
    frmView& AlphaView()
    {
        auto& button = C<StyleButton>("cmdAlphaView");
        button.SetValue(true);
        f().viewer.cmdAlphaView_Click();
        frmView& view = frmView_Get();
        EXPECT_TRUE(WaitUntil([&] { return X_State(&view).viewable; })) << "the floating preview is shown";
        return view;
    }
    QPoint Pos(QWidget* window) { return X_State(window).geometry.topLeft(); }
};

TEST_F(Desktop, TheBrowserListHasTheKeysWhenTheWindowFirstAppears)
{
    StartShown(Games());
    EXPECT_EQ(QApplication::focusWidget(), f().lstFiles);
    const int32_t row = f().lstFiles->ListIndex();
    Xdo({"key", "Down"});
    EXPECT_TRUE(WaitUntil([&] { return f().lstFiles->ListIndex() == row + 1; }));
}

// What the screen shows of a control against the control drawn on its own.
bool PaintedOnTheScreen(QWidget& control)
{
    const QRect at(control.mapToGlobal(QPoint(0, 0)), control.size());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    return shown == control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(Desktop, ControlsMovedByTheirAnchorsArePaintedWiderAndMaximised)
{
    StartShown(Games() + "/ship.gi");
    for (int step = 0; step < 2; ++step) {
        if (step == 0)
            f().resize(1200, f().height());
        else
            f().showMaximized();
        Pump(300);
        for (const char* name : {"cmdCopyAnimCRAll", "cmdCopyAnimCR", "cmdCopyHAICRAll"}) {
            auto& button = C<StyleButton>(name);
            EXPECT_TRUE(WaitUntil([&] { return PaintedOnTheScreen(button); }, 2000))
                << name << (step == 0 ? " at 1200 pixels" : " maximised");
        }
    }
}

TEST_F(Desktop, TheTrayIconRestoresANormalActiveWindowOnEitherButton)
{
    SetTrayBackend(nullptr); // the desktop's notification area
    StartShown(Games() + "/ship.gi");
    frmView& view = AlphaView();
    const std::string id = N(static_cast<int>(f().winId()));
    for (const char* button : {"3", "1"}) {
        SCOPED_TRACE(std::string("button ") + button);
        // Minimised and brought back by the window manager first, each step seen by the
        // program before the next (the focus gone too), as a user's hand is slower.
        Tap(Centre(*f().cmdMin));
        ASSERT_TRUE(WaitUntil([&] { return X_State(&f()).wmState == 3 && f().isMinimized() && !QGuiApplication::focusWindow(); }));
        Xdo({"windowactivate", id});
        ASSERT_TRUE(WaitUntil([&] { return ShownActive(&f()); }));
        Tap(Centre(*f().cmdMinT));
        ASSERT_TRUE(WaitUntil([&] { return !X_TrayIconGeometry().isEmpty(); })) << "the icon is shown";
        EXPECT_FALSE(X_State(&f()).viewable);
        EXPECT_FALSE(X_State(&view).viewable);
        Tap(X_TrayIconGeometry().center(), 2);
        EXPECT_FALSE(WaitUntil([&] { return X_State(&f()).viewable; }, 300)) << "the middle button restores nothing";
        EXPECT_FALSE(X_TrayIconGeometry().isEmpty());
        Tap(X_TrayIconGeometry().center(), std::stoi(button));
        EXPECT_TRUE(WaitUntil([&] { return ShownActive(&f()); })) << "normal, visible and active";
        EXPECT_TRUE(WaitUntil([&] { return X_State(&view).viewable; })) << "the floating preview is back";
        EXPECT_TRUE(WaitUntil([&] { return X_TrayIconGeometry().isEmpty(); })) << "the icon is gone";
    }
}

TEST_F(Desktop, ATapOnTheCaptionMovesNothingADragMovesTheWindow)
{
    StartShown();
    const QPoint start = Pos(&f());
    const QPoint caption = f().picCaption->mapToGlobal(QPoint(300, 10));
    Tap(caption);
    Pump(300);
    Xdo(PointerTo(caption + QPoint(150, 100)));
    Pump(500);
    EXPECT_EQ(Pos(&f()), start) << "the window does not follow the pointer after a tap";
    Drag(caption, QPoint(120, 60), true);
    EXPECT_TRUE(WaitUntil([&] { return MovedBy(Pos(&f()) - start, QPoint(120, 60)); })) << "a drag moves it";
    const QPoint dropped = Pos(&f());
    Xdo(PointerTo(caption + QPoint(300, 200)));
    Pump(500);
    EXPECT_EQ(Pos(&f()), dropped) << "and ends with the release";
}

TEST_F(Desktop, AReleaseBeforeTheWindowManagerTakesTheMoveCancelsIt)
{
    StartShown();
    const QPoint start = Pos(&f());
    const QPoint caption = f().picCaption->mapToGlobal(QPoint(300, 10));
    // The press is handled while the button is down, but the window manager takes the
    // move only after the release: held once it has passed the press on to the window.
    Xdo(PointerTo(caption));
    Pump(200);
    Xdo({"mousedown", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Desktop_HoldWindowManager(true);
    Pump(300);
    Xdo({"mouseup", "1"});
    Pump(300);
    Desktop_HoldWindowManager(false);
    Pump(300);
    Xdo(PointerTo(caption + QPoint(150, 100)));
    Pump(500);
    EXPECT_EQ(Pos(&f()), start) << "the window does not follow the pointer";
}

TEST_F(Desktop, TheFloatingPreviewIsGrabbedOnlyWhereItIsSeen)
{
    // ship.gi: a round picture on clear corners.
    StartShown(Games() + "/ship.gi");
    frmView& view = AlphaView();
    const QPoint start = Pos(&view);
    const QPoint centre = start + QPoint(view.width() / 2, view.height() / 2);
    Tap(centre);
    Pump(300);
    Xdo(PointerTo(centre + QPoint(-100, -80)));
    Pump(500);
    EXPECT_EQ(Pos(&view), start) << "a tap moves nothing";
    Drag(start + QPoint(2, 2), QPoint(-60, -40), false);
    EXPECT_EQ(Pos(&view), start) << "a clear corner takes no drag";
    Drag(centre, QPoint(-60, -40), true);
    EXPECT_TRUE(WaitUntil([&] { return MovedBy(Pos(&view) - start, QPoint(-60, -40)); })) << "the picture does";

    // Over the browser list, a click on a clear corner reaches the row beneath.
    FileListBox& list = *f().lstFiles;
    ASSERT_GT(list.ListCount(), 2);
    const int32_t row = list.ListIndex() == 1 ? 2 : 1;
    const QPoint target = list.mapToGlobal(QPoint(60, row * kFileListRowHeight + kFileListRowHeight / 2));
    view.move(target - QPoint(3, 3));
    ASSERT_TRUE(WaitUntil([&] { return Pos(&view) == target - QPoint(3, 3); }));
    Tap(target);
    EXPECT_TRUE(WaitUntil([&] { return list.ListIndex() == row; })) << "the list got the click";
}

} // namespace
