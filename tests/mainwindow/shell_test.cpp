/*
 * Drives the whole main window and checks what it shows: geometry, pixels read back from controls,
 * draw counts and timer states. Start() brings the window up; the tests then feed it resizes,
 * pointer input, a forced foreground state or new memory figures. Advance() moves the clock and
 * fires the window's timers, while processEvents() delivers pending resizes and paints, so both
 * come before the checks that depend on them. What the start-up itself should read, such as the
 * memory figures, has to be written before Start().
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

#include <QHelpEvent>
#include <QScreen>

#include "controls/file_list.h"
#include "controls/flat_progress_bar.h"
#include "controls/style_button.h"
#include "game_files.h"
#include "main_window_fixture.h"
#include "platform/ui/picture.h"
#include "platform/ui/timers.h"
#include "resources/frm_res.h"
#include "services/files.h"

namespace {

using ShellTest = MainWindowTest;

TEST_F(ShellTest, FirstStartWritesTheDefaultsAndListsTheVolumes)
{
    // Without this the options could come from an earlier run and the test would say nothing about
    // a first start.
    ASSERT_FALSE(FileExists(optionsPath()));
    Start();
    ASSERT_TRUE(FileExists(optionsPath()));
    // Two fields are set by hand; the others have to match a freshly made OptionsData.
    OptionsData expected;
    expected.BackColor1 = 0xEDE9EB;
    expected.SoundVolume = 100;
    EXPECT_EQ(Options_Load(optionsPath()), expected);
    // An empty path stands for the list of volumes, which must have at least one entry.
    EXPECT_EQ(f().lstFiles->Path(), "");
    EXPECT_GT(f().lstFiles->ListCount(), 0);
    EXPECT_TRUE(f().isVisible());
    EXPECT_EQ(f().width(), kDesignWidth);
    EXPECT_EQ(f().height(), kDesignHeight);
}

TEST_F(ShellTest, EveryRowOfTheDesignIsFoundByItsName)
{
    Start();
    for (const DesignRow& row : f().Design()) {
        // Timers are not widgets and have a lookup of their own; other rows need the index too, as
        // several controls can share one name.
        if (row.kind == CtlKind::Timer)
            EXPECT_NE(f().FindTimer(row.name), nullptr) << row.name;
        else
            EXPECT_NE(f().Find(row.name, row.index), nullptr) << Design_Key(row.name, row.index);
    }
    EXPECT_EQ(f().Find("noSuchControl"), nullptr);
    // The name exists but the type does not match, and that gives null rather than a wrongly cast
    // pointer.
    EXPECT_EQ(f().Find<StyleButton>("lstFiles"), nullptr);
}

TEST_F(ShellTest, CaptionButtonsArePlacedFromTheRightEnd)
{
    Start();
    for (int width : {1024, 1300}) {
        f().resize(width, 800);
        QApplication::processEvents();
        EXPECT_EQ(f().picCaption->width(), width);
        // The buttons form a chain from the right: at width 1300 cmdClose starts at 1260, cmdMin
        // ends there, and cmdMinT ends where cmdMin starts. The memory gauge must stop short of
        // the last one.
        EXPECT_EQ(f().cmdClose->x(), width - 40);
        EXPECT_EQ(f().cmdMin->x(), f().cmdClose->x() - f().cmdMin->width());
        EXPECT_EQ(f().cmdMinT->x(), f().cmdMin->x() - f().cmdMinT->width());
        EXPECT_LT(f().prgMem->x() + f().prgMem->width(), f().cmdMinT->x());
    }
}

} // namespace

namespace {

TEST_F(ShellTest, TooSmallSnapsBackWidthFirstThenHeight)
{
    Start();
    std::vector<QSize> sizes;
    // Notes the size at each Resize signal, so the intermediate steps can be checked and not just
    // the final size.
    QObject::connect(&f(), &SurfaceWidget::Resize, &f(), [&] { sizes.push_back(f().size()); });
    f().resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(f().size(), QSize(kDesignWidth, kDesignHeight));
    // Guards the index below: the first entry is the size asked for, the second the first
    // correction.
    ASSERT_GE(sizes.size(), 2u);
    // The width is put right first, with the height still too small.
    EXPECT_EQ(sizes[1], QSize(kDesignWidth, 600));
    // 1100 is wide enough and is kept; only the height is put right.
    f().resize(1100, 700);
    QApplication::processEvents();
    EXPECT_EQ(f().size(), QSize(1100, kDesignHeight));
}

TEST_F(ShellTest, SeparatorLinesSpanTheStripsAfterEveryResize)
{
    Start();
    for (int width : {kDesignWidth, 1333}) {
        f().resize(width, 800);
        QApplication::processEvents();
        auto& bar = C<PictureBox>("picToolBar");
        EXPECT_EQ(bar.width(), f().picPage[0]->width());
        // The left end, the middle and the last pixel together show that a line reaches across the
        // whole width, which a line drawn for the old, narrower width would not.
        for (int x : {0, bar.width() / 2, bar.width() - 1}) {
            EXPECT_EQ(bar.Point(x, 29), 0xAAA6A7) << width << " " << x;
            EXPECT_EQ(bar.Point(x, 30), 0xFFFFFF) << width << " " << x;
            EXPECT_EQ(bar.Point(x, 60), 0xE4DFDC) << width << " " << x;
        }
        for (const char* strip : {"picInfo", "picPackInfo", "picUnPack_Info", "picDAT_Info"}) {
            auto& s = C<PictureBox>(strip);
            EXPECT_EQ(s.width(), f().picPage[0]->width()) << strip;
            EXPECT_EQ(s.Point(s.width() - 1, 0), 0xE4DFDC) << strip;
        }
        EXPECT_EQ(C<PictureBox>("picDAT_ToolBar").Point(f().picPage[0]->width() - 1, 29), 0xE4DFDC);
        // Every page takes page 0's rectangle, also once the window grew.
        for (PictureBox* page : f().picPage)
            EXPECT_EQ(page->geometry(), f().picPage[0]->geometry());
    }
}

TEST_F(ShellTest, AResizePutsThePictureBackIntoItsBorder)
{
    Start();
    auto& border = C<PictureBox>("picPictureBorder");
    auto& picture = C<PictureBox>("picPicture");
    // An offset and size as zooming or dragging might leave them, so that the resize has something
    // to undo.
    picture.SetBounds(-50, -30, 2000, 1500);
    f().resize(1200, 800);
    QApplication::processEvents();
    EXPECT_EQ(picture.geometry(), QRect(0, 0, border.width(), border.height()));
}

// What the window system shows of a control (the window's backing store) against the
// control drawn on its own: the pixels that differ.
int UnpaintedPixels(QWidget& control)
{
    QWidget& window = *control.window();
    // The control's place in window coordinates, used to cut the same area out of the grabbed
    // window.
    const QRect at(control.mapTo(&window, QPoint(0, 0)), control.size());
    // Both images are brought to the same format, so that only colours can differ and not the way
    // they are stored.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().copy(at).convertToFormat(QImage::Format_RGB32);
    const QImage own = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            differ += shown.pixel(x, y) != own.pixel(x, y);
    return differ;
}

// With a game file opened the buttons named below are visible. The first size changes the width
// alone, the second both dimensions; after each, a button that moved without being painted at its
// new place would show differing pixels.
TEST_F(ShellTest, ControlsMovedByTheirAnchorsArePainted)
{
    const std::string games = root / "games";
    ASSERT_TRUE(GameFiles_Make(games));
    Start(games + "/ship.gi");
    QApplication::processEvents();
    for (QSize size : {QSize(1200, kDesignHeight), QSize(1400, 900)}) {
        f().resize(size);
        QApplication::processEvents();
        for (const char* name : {"cmdCopyAnimCRAll", "cmdCopyAnimCR", "cmdCopyHAICRAll", "cmdZoomIn"}) {
            auto& button = C<StyleButton>(name);
            ASSERT_TRUE(button.isVisible()) << name;
            EXPECT_EQ(UnpaintedPixels(button), 0) << name << " at " << size.width();
        }
    }
}

// The override stands in for the window manager. Each change of state may cost one skin draw, made
// within 10 ms, and time passing without a change costs none.
TEST_F(ShellTest, LosingTheForegroundRepaintsOnceInTheInactiveLook)
{
    Start();
    const int before = f().SkinDrawCount();
    Advance(50);
    EXPECT_EQ(f().SkinDrawCount(), before);
    f().SetActiveOverride(false);
    Advance(10);
    EXPECT_EQ(f().SkinDrawCount(), before + 1);
    EXPECT_FALSE(f().LastSkinActive());
    EXPECT_FALSE(f().m_bActive);
    Advance(200);
    EXPECT_EQ(f().SkinDrawCount(), before + 1);
    // The caption buttons show their inactive strips (frame 0, unscaled).
    struct Case {
        StyleButton* button;
        const Picture& strip;
    };
    for (const Case& c : {Case{f().cmdMinT, frmRes.imgMinT2}, Case{f().cmdMin, frmRes.imgMin2},
                          Case{f().cmdClose, frmRes.imgClose2}}) {
        ASSERT_TRUE(c.strip);
        const QImage& shown = c.button->Image();
        // The mask drops the alpha byte, which plays no part in the look. Two points are compared,
        // one in the middle and one near the corner.
        for (QPoint p : {QPoint(c.button->width() / 2, 8), QPoint(3, 3)})
            EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, c.strip->image.pixel(p) & 0xFFFFFF) << c.button->objectName().toStdString();
    }
    f().SetActiveOverride(true);
    Advance(10);
    EXPECT_EQ(f().SkinDrawCount(), before + 2);
    EXPECT_TRUE(f().LastSkinActive());
    EXPECT_EQ(f().cmdClose->Image().pixel(16, 8) & 0xFFFFFF, frmRes.imgClose1->image.pixel(16, 8) & 0xFFFFFF);
}

// The timer turns itself off at a tick that finds nothing to do. A change of activation turns it
// on again at once, the tick 10 ms later redraws, and the tick after that finds the look settled
// and stops it.
TEST_F(ShellTest, TheForegroundCheckRunsFromAnActivationChangeUntilTheLookHasSettled)
{
    Start();
    IntervalTimer& check = f().Tmr("tmrFocusChecker");
    EXPECT_TRUE(check.Enabled());  // switched on by the start-up
    Advance(10);
    EXPECT_FALSE(check.Enabled());  // nothing changed: nothing to check until the next change
    const int before = f().SkinDrawCount();
    f().SetActiveOverride(false);
    EXPECT_TRUE(check.Enabled());
    Advance(9);
    EXPECT_EQ(f().SkinDrawCount(), before);  // the check keeps its 10 ms
    Advance(1);
    EXPECT_EQ(f().SkinDrawCount(), before + 1);
    EXPECT_FALSE(f().LastSkinActive());
    // The second tick after the change: the first one drew, this one only switches the timer off.
    Advance(10);
    EXPECT_FALSE(check.Enabled());
    f().SetActiveOverride(true);
    Advance(10);
    EXPECT_TRUE(f().LastSkinActive());
    Advance(100);
    EXPECT_FALSE(check.Enabled());
    EXPECT_EQ(f().SkinDrawCount(), before + 2);
}

TEST_F(ShellTest, ANewWindowKeepsItsActiveLookUntilTheWindowManagerHasActivatedIt)
{
    // Under X the activation comes a moment after the window is shown.
    for (const bool activated : {true, false}) {
        SCOPED_TRACE(activated ? "activated" : "never activated");
        // The window is built by hand here instead of through Start(), because the override has to
        // say "not active" before Form_Load() runs.
        Close();
        StartInfo info;
        info.programDir = programDir();
        info.workingDir = root.path();
        info.sound = false;
        window = std::make_unique<frmMain>(info);
        Memory_SetRoot(machine.path());
        window->SetActiveOverride(false);
        window->Form_Load();
        const int before = f().SkinDrawCount();
        // 300 ms without activation must still be within the time allowed; together with the 200
        // ms further down it makes the full 500 ms.
        Advance(300);
        EXPECT_EQ(f().SkinDrawCount(), before);  // no inactive look in between
        EXPECT_TRUE(f().m_bActive);
        if (activated) {
            f().SetActiveOverride(true);
            Advance(10);
            // The window already had the active look, so an activation that comes late needs no
            // draw at all.
            EXPECT_EQ(f().SkinDrawCount(), before);
            EXPECT_FALSE(f().Tmr("tmrFocusChecker").Enabled());
        } else {
            // Half a second without it: the window is taken as inactive after all.
            Advance(200);
            EXPECT_EQ(f().SkinDrawCount(), before + 1);
            EXPECT_FALSE(f().LastSkinActive());
        }
    }
}

// Counts the paint events a widget gets.
class PaintCount : public QObject {
public:
    // Watches from outside as an event filter, so the widget needs no change to be counted.
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        // Returning false passes the event on; true would swallow it and the widget would never
        // paint.
        return false;
    }
};

// The text of a control's tool tip as the pointer resting on it brings it up.
std::string ToolTipShown(QWidget& control)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), control.mapToGlobal(QPoint(1, 1)));
    // sendEvent() returns only after the control has handled the event, so a tip that is put
    // together on demand is ready when it is read.
    QApplication::sendEvent(&control, &help);
    return control.toolTip().toStdString();
}

TEST_F(ShellTest, TheMemoryGaugeRepaintsOnlyWhenWhatItShowsChanges)
{
    // The arguments are total and available bytes. Half of 8 GiB in use makes 4096 of 8192 MiB, or
    // 50 %.
    WriteMemInfo(8ull << 30, 4ull << 30);
    Start();
    QApplication::processEvents();
    // Installed only after the start-up paints have been delivered, so the count begins at zero
    // for the change below.
    PaintCount count(f().prgMem);
    const QImage shown = f().prgMem->Image();
    // Four mebibytes more in use: the same fill and percentage, only the tool tip follows.
    WriteMemInfo(8ull << 30, (4ull << 30) - (4ull << 20));
    Advance(100);
    QApplication::processEvents();
    // 8192 - 4092 = 4100 MiB in use, still 50 % when shown without decimals. The value moves on
    // although no paint follows.
    EXPECT_EQ(f().prgMem->Value(), 4100);
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(ToolTipShown(*f().prgMem), "Свободно памяти: 4190208 Кб (4092 Мб) / 8388608 Кб (8192 Мб)");
    EXPECT_EQ(f().prgMem->Image(), shown);
    // A new percentage is drawn at the next tick.
    WriteMemInfo(8ull << 30, 3ull << 30);
    Advance(100);
    QApplication::processEvents();
    // 5120 of 8192 MiB is exactly 62.5 %, and the gauge shows 62, not 63.
    EXPECT_EQ(f().prgMem->PercentText(), "62%");
    EXPECT_GE(count.paints, 1);
    EXPECT_NE(f().prgMem->Image(), shown);
}

// Hidden in the tray or minimised, the gauge is seen by no one: its timer sleeps, and the
// window seen again shows the memory of that moment.
TEST_F(ShellTest, TheMemoryGaugeTicksOnlyWhileTheWindowIsSeen)
{
    Start();
    IntervalTimer& timer = *f().tmrMemory;
    ASSERT_TRUE(timer.Enabled());
    // Each case pairs a way of hiding the window with the matching way back, so both go through
    // the same checks.
    const struct {
        const char* how;
        std::function<void()> hide, show;
    } cases[] = {
        {"hidden in the tray", [&] { f().cmdMinT_Click(); }, [&] { tray.activated(); }},
        {"minimised", [&] { f().cmdMin_Click(); }, [&] { f().SetWindowState(Form::vbNormal); }},
    };
    int32_t usedMiB = 4096;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.hide();
        QApplication::processEvents();
        EXPECT_FALSE(timer.Enabled());
        // Each round uses a new figure, 5120 and then 6144 MiB, so a value left over from before
        // cannot pass for a fresh one.
        usedMiB += 1024;
        WriteMemInfo(8ull << 30, (8192ull - static_cast<uint64_t>(usedMiB)) << 20);
        const int32_t shown = f().prgMem->Value();
        // Long enough for ten ticks of the 100 ms timer, had it been running.
        Advance(1000);
        EXPECT_EQ(f().prgMem->Value(), shown) << "no tick";
        c.show();
        QApplication::processEvents();
        EXPECT_TRUE(timer.Enabled());
        // The clock has not moved since the window came back, so the value must come from showing
        // it and not from a tick.
        EXPECT_EQ(f().prgMem->Value(), usedMiB) << "up to date at once";
        // A result of 0 from find() means the tip starts with this text. In the first round 3072
        // MiB are free, which is 3145728 KiB.
        EXPECT_EQ(ToolTipShown(*f().prgMem).find("Свободно памяти: " + std::to_string((8192 - usedMiB) * 1024) + " Кб"), 0u);
    }
    EXPECT_EQ(timer.Interval(), 100);
}

TEST_F(ShellTest, MemoryGaugeShowsMebibytesAndPulsesFrom97Percent)
{
    WriteMemInfo(8ull << 30, 3ull << 30);
    Start();
    EXPECT_EQ(f().prgMem->Max(), 8192);
    // The gauge counts what is in use: 8192 - 3072 = 5120 MiB.
    EXPECT_EQ(f().prgMem->Value(), 5120);
    EXPECT_EQ(ToolTipShown(*f().prgMem), "Свободно памяти: 3145728 Кб (3072 Мб) / 8388608 Кб (8192 Мб)");
    EXPECT_EQ(f().prgMem->ProgColor(), 0xE79B4Du);

    // 98 % in use: one step of the pulse a tick, round and round.
    WriteMemInfo(1000ull << 20, 20ull << 20);
    // The pulse has eight steps: the fourth is the far end, the eighth the normal colour, and the
    // ninth equals the first. The way back is not an exact mirror of the way out, 0x3A27A9 against
    // 0x3A27A8, so each value is listed.
    const uint32_t pulse[] = {0xAD746C, 0x734D8B, 0x3A27A9, 0x0000C8, 0x3A27A8, 0x734D8A, 0xAD746B, 0xE79B4D, 0xAD746C};
    for (uint32_t colour : pulse) {
        Advance(100);
        EXPECT_EQ(f().prgMem->ProgColor(), colour);
    }
    EXPECT_EQ(f().prgMem->PercentText(), "98%");
    // Back below: the normal colour at the next tick.
    WriteMemInfo(1000ull << 20, 500ull << 20);
    Advance(100);
    EXPECT_EQ(f().prgMem->ProgColor(), 0xE79B4Du);

    // Totals of 0 (a broken file): no division by zero, nothing pulses.
    WriteMemInfo(0, 0);
    Advance(100);
    EXPECT_EQ(f().prgMem->ProgColor(), 0xE79B4Du);
    EXPECT_EQ(f().prgMem->Value(), 0);
}

} // namespace

namespace {

TEST_F(ShellTest, ClickingAPageButtonShowsItsPage)
{
    Start();
    ClickOn(*f().cmdPage[8]);
    EXPECT_EQ(f().CurrentPage(), 8);
    EXPECT_TRUE(f().picPage[8]->isVisible());
    EXPECT_FALSE(f().picPage[0]->isVisible());
    // Page and view are chosen independently. isVisible() also needs every parent to be visible,
    // so lstDAT showing while page 8 is in front means that it does not sit on the hidden page 0.
    ClickOn(*f().cmdFileView[2]);
    EXPECT_EQ(f().CurrentView(), 2);
    EXPECT_TRUE(f().lstDAT->isVisible());
    EXPECT_FALSE(f().lstFiles->isVisible());
}

} // namespace

namespace {

TEST_F(ShellTest, EveryButtonFadesAndTheTabsTurnOnThePress)
{
    Start();
    int buttons = 0;
    for (const DesignRow& row : f().Design()) {
        if (row.kind != CtlKind::StyleButton)
            continue;
        ++buttons;
        const StyleButton& b = C<StyleButton>(row.name, row.index);
        const std::string name = row.name;
        EXPECT_TRUE(b.Animation()) << Design_Key(row.name, row.index);
        // Only the page and view tabs act on the press; other buttons must leave ValueMouseDown()
        // off.
        EXPECT_EQ(b.ValueMouseDown(), name == "cmdPage" || name == "cmdFileView") << Design_Key(row.name, row.index);
    }
    // The window must hold no style button beyond those in the design, or the loop above would
    // have missed it.
    EXPECT_EQ(f().findChildren<StyleButton*>().size(), buttons);

    // Held down, a tab has already turned its page or view, and it alone shows down:
    // its top edge carries the down look's line, the tab it replaced is up like the rest.
    struct Case {
        const char* what;
        std::array<StyleButton*, 3> tabs;  // the one pressed, the one down before, another
        std::function<int32_t()> current;
        int32_t expected;
    } cases[] = {
        {"page", {f().cmdPage[3], f().cmdPage[0], f().cmdPage[5]}, [this] { return f().CurrentPage(); }, 3},
        {"view", {f().cmdFileView[1], f().cmdFileView[0], f().cmdFileView[2]}, [this] { return f().CurrentView(); },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reads one pixel near the top edge, at half the width, where the up and down looks
        // differ.
        auto edge = [](StyleButton* b) { return GetPixel(b->hDC(), b->width() / 2, 1); };
        // Both reference colours are taken before the press, while tabs[1] is still the one that
        // is down.
        const uint32_t down = edge(c.tabs[1]), up = edge(c.tabs[2]);
        // If the two looks had the same colour here, the comparisons below would prove nothing.
        ASSERT_NE(down, up);
        Pointer_Move(c.tabs[0]->mapToGlobal(QPoint(c.tabs[0]->width() / 2, c.tabs[0]->height() / 2)));
        Pointer_Press(vbLeftButton);
        // Checked between press and release: the turn has to happen on the press, and the release
        // must not change it again.
        EXPECT_EQ(c.current(), c.expected);
        EXPECT_EQ(c.tabs[0]->PaintedFrame(), 2);
        EXPECT_EQ(edge(c.tabs[0]), down);
        EXPECT_NE(c.tabs[1]->PaintedFrame(), 2);
        EXPECT_EQ(edge(c.tabs[1]), up);
        Pointer_Release(vbLeftButton);
        EXPECT_EQ(c.current(), c.expected);
        // Gives the fades time to finish before the next case takes its reference colours.
        Advance(1000);
    }
    EXPECT_TRUE(f().picPage[3]->isVisible());
    EXPECT_TRUE(f().lstPKG->isVisible());
}

TEST_F(ShellTest, AButtonFadesInAndOutAndItsTimerThenRests)
{
    Start();
    StyleButton& tab = *f().cmdPage[5];
    auto edge = [&] { return GetPixel(tab.hDC(), tab.width() / 2, 1); };
    const uint32_t normal = edge();
    Pointer_Move(tab.mapToGlobal(QPoint(tab.width() / 2, tab.height() / 2)));
    EXPECT_EQ(edge(), normal);  // nothing at once
    std::vector<int> steps;
    std::vector<uint32_t> seen;
    for (int t = 0; t < 200; t += kHoverPollMs) {
        Advance(kHoverPollMs);
        // Notes a step only when it differs from the last one. The first poll is noted whatever it
        // shows, so it must already give 1, and a skipped or repeated step would break the
        // expected run of 1 to 8.
        if (steps.empty() || steps.back() != tab.FadeStep()) {
            steps.push_back(tab.FadeStep());
            seen.push_back(edge());
        }
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Every step shows a new blend, ending at the hover look.
    EXPECT_EQ(std::set<uint32_t>(seen.begin(), seen.end()).size(), seen.size());
    EXPECT_NE(seen.front(), normal);
    EXPECT_EQ(tab.PaintedFrame(), 1);
    // Away from it the look fades back; then nothing runs for it until the pointer returns.
    Pointer_Move(f().picPage[0]->mapToGlobal(QPoint(200, 300)));
    Advance(200);
    EXPECT_EQ(tab.FadeStep(), 0);
    EXPECT_EQ(edge(), normal);
    // Once the fade is back at 0 the poll must stop, or an idle button would keep a timer running.
    EXPECT_FALSE(tab.PollRunning());
}

TEST_F(ShellTest, DraggingTheCaptionMovesTheWindow)
{
    Start();
    f().move(100, 100);
    QApplication::processEvents();
    // A point inside the caption, in screen coordinates, because the window itself moves under the
    // pointer during the drag.
    const QPoint grab = f().picCaption->mapToGlobal(QPoint(200, 12));
    Pointer_Move(grab);
    Pointer_Press(vbLeftButton);
    Pointer_Move(grab + QPoint(60, 40));
    Advance(20);
    Pointer_Release(vbLeftButton);
    Advance(20);
    QApplication::processEvents();
    // The window follows the pointer's distance: 100 + 60 and 100 + 40.
    EXPECT_EQ(f().pos(), QPoint(160, 140));
    // Pressing on the caption must not leave the keyboard focus there; it belongs to the file
    // list.
    EXPECT_EQ(f().focusWidget(), f().lstFiles);
}

} // namespace
