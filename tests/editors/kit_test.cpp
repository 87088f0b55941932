/*
 * Checks the parts the editor pages share: number boxes, the busy flag's guard, saving with its
 * error messages, reading a PNG and handing frames from a preview to an editor. Number rules are
 * tried first as plain functions, then with real key events in the boxes of the pages. Saving runs
 * against temporary folders, a small disk and a size limit. The hand-off runs between two fakes:
 * the preview is also the work display, so a test can change it at a chosen yield, while the
 * editor records what reaches it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

#include "editor_fixture.h"
#include "editors/editor_kit.h"
#include "editors/handoff.h"
#include "platform/ui/controls.h"
#include "services/files.h"
#include "services/work.h"
#include "support/fifo.h"
#include "support/message_recorder.h"
#include "support/picture_files.h"
#include "support/picture_of.h"
#include "support/size_limit.h"
#define TARNWICK_DISK_SEAM
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/ui_test_env.h"

namespace {

// A minus counts as long as no digit has come before it: "a-5" gives -5, but "5-3" drops the sign
// and gives 53. Other characters are skipped wherever they stand. Too many digits stop at
// 2147483647, and the sign is applied after that, so the lowest result is -2147483647.
TEST(NumberFieldTest, ParseKeepsDigitsAndALeadingMinusAndSaturates)
{
    const struct {
        const char* text;
        int32_t value;
    } kCases[] = {
        {"", 0},           {"0", 0},     {"007", 7},         {"12a3", 123},           {"-12", -12},
        {"a-5", -5},       {"5-3", 53},  {"--4", -4},        {"2147483647", 2147483647}, {"99999999999", 2147483647},
        {"-99999999999", -2147483647}, {"x", 0}, {" 42 ", 42},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(NumberField_Parse(c.text), c.value) << c.text;
}

TEST(NumberFieldTest, ChangeFillsEmptyAndKeepsTheFloor)
{
    TestApp();
    // The first member is the text put into an empty box, the second the lowest value allowed. The
    // start rule names no floor, and the table shows that it lets -7 stand.
    const NumberRule start{"0"}, size{"1", 1};
    const struct {
        const char* text;
        const NumberRule& rule;
        const char* left;
    } kCases[] = {
        {"", start, "0"},       {"", size, "1"},     {"0", size, "1"},           {"-7", size, "1"},
        {"-7", start, "-7"},    {"007", start, "7"}, {"150000", start, "150000"},
    };
    for (const auto& c : kCases) {
        TextBox box;
        box.SetText(c.text);
        // Rewrites the box as well as returning a value: "007" becomes "7", and under the size
        // rule both "0" and "-7" are lifted to "1".
        NumberField_Change(box, c.rule);
        EXPECT_EQ(box.Text(), c.left) << c.text;
    }
}

// The second argument is the direction, 0 for up and 1 for down; the third is the floor.
TEST(NumberFieldTest, SpinStopsAtTheBounds)
{
    EXPECT_EQ(NumberField_Spin(5, 0, 0), 6);
    // Stepping up ends at 99999. A larger value that was typed stays as it is and is not pulled
    // back, and it can still be stepped down: 150000 goes to 149999.
    EXPECT_EQ(NumberField_Spin(99999, 0, 0), 99999);
    EXPECT_EQ(NumberField_Spin(150000, 0, 0), 150000);
    EXPECT_EQ(NumberField_Spin(150000, 1, 0), 149999);
    EXPECT_EQ(NumberField_Spin(0, 1, 0), 0);
    EXPECT_EQ(NumberField_Spin(1, 1, 1), 1);
    EXPECT_EQ(NumberField_Spin(2, 1, 1), 1);
    // A direction other than 0 or 1 changes nothing.
    EXPECT_EQ(NumberField_Spin(7, 2, 0), 7);
}

TEST(NumberFieldTest, ChangeWritesTheDecimalBackAndDigitsOnlyAreTyped)
{
    TestApp();
    TextBox box;
    // Binding brings the key filter tested at the end; the correction of the text comes from the
    // Change handler connected below.
    NumberField_Bind(box);
    // Starts at a value the rule cannot return, so a handler that did not run would be noticed.
    int32_t value = -1;
    QObject::connect(&box, &TextBox::Change, &box, [&] { value = NumberField_Change(box, NumberRule{"1", 1}); });
    box.SetText("007");
    EXPECT_EQ(box.Text(), "7");
    EXPECT_EQ(value, 7);
    box.SetText("");
    EXPECT_EQ(box.Text(), "1");
    EXPECT_EQ(value, 1);
    box.SetText("0");
    EXPECT_EQ(box.Text(), "1");
    // Code 8 is the backspace, which must get through or nothing could be deleted. A minus cannot
    // be typed, although the parser accepts one in text set by the program.
    for (int16_t key : {int16_t('a'), int16_t('-'), int16_t('5'), int16_t(8)}) {
        // The signal passes the key by reference, and a handler swallows it by setting it to 0.
        // The copy keeps the loop's own key for the comparison.
        int16_t k = key;
        emit box.KeyPress(k);
        EXPECT_EQ(k, (key == '5' || key == 8) ? key : 0) << key;
    }
}

using NumberBoxTest = EditorTest;

TEST_F(NumberBoxTest, TabAndShiftTabLeaveTheEditorsNumberBoxesAndTypeNothing)
{
    Start();
    f().activateWindow();
    // The GI Editor's boxes take input once it has a picture.
    dialogs.openAnswer = {Png("p.png", PictureOf(4, 3, [](int, int) { return 0xFF336699u; }))};
    f().gicr.cmdGICR_OpenPNG_Click();
    const struct {
        int page;
        const char* box;
    } cases[] = {
        {kPageGICreator, "txtGICR_StartX"},  {kPageGICreator, "txtGICR_StartY"},
        {kPageGAIEditor, "txtGAICR_StartX"}, {kPageGAIEditor, "txtGAICR_StartY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        f().SelectPage(c.page);
        TextBox& box = Txt(c.box);
        const std::string shown = box.Text();
        // The text box hands its focus to an inner widget, and that is where keys arrive. Sending
        // them to the box itself would bypass the path a user takes.
        QWidget* editor = box.focusProxy();
        for (const auto& [key, mods] : {std::pair{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}}) {
            // Set again for each key, because the one before has moved the focus away.
            editor->setFocus();
            // Without this the check after the key would pass even if the box had never had the
            // focus.
            ASSERT_EQ(f().focusWidget(), editor);
            // The event carries a tab character as its text, so a box that took the key as input
            // would show it in the last comparison.
            QKeyEvent press(QEvent::KeyPress, key, mods, "\t");
            QApplication::sendEvent(editor, &press);
            EXPECT_NE(f().focusWidget(), editor);
        }
        // Leaving a box in either direction must keep its value as it was.
        EXPECT_EQ(box.Text(), shown);
    }
}

// The nine number boxes: Ctrl+A selects, Ctrl+C and Ctrl+X copy and cut, Ctrl+V and
// Shift+Insert paste the digits of the clipboard's text (as typed: the rest is dropped),
// Ctrl+Z takes the paste back.
TEST_F(NumberBoxTest, EditingKeysWorkInEveryNumberBoxAndAPasteTakesItsDigits)
{
    Start();
    f().activateWindow();
    dialogs.openAnswer = {Png("p.png", PictureOf(4, 3, [](int, int) { return 0xFF336699u; }))};
    f().gicr.cmdGICR_OpenPNG_Click();
    // The frame boxes take input once there is a frame.
    ASSERT_TRUE(f().gaicr.GAICR_AddFrameFromBuf(PictureOf(4, 3, [](int, int) { return 0xFF336699u; }), "a"));
    const struct {
        int page;
        const char* box;
        const char* empty;  // what a cut leaves
    } cases[] = {
        {kPageGICreator, "txtGICR_StartX", "0"},     {kPageGICreator, "txtGICR_StartY", "0"},
        {kPageGAIEditor, "txtGAICR_StartX", "0"},    {kPageGAIEditor, "txtGAICR_StartY", "0"},
        {kPageGAIEditor, "txtGAICR_Width", "1"},     {kPageGAIEditor, "txtGAICR_Height", "1"},
        {kPageGAIEditor, "txtGAICR_GI_StartX", "0"}, {kPageGAIEditor, "txtGAICR_GI_StartY", "0"},
        {kPageGAIEditor, "txtGAICR_GI_Delay", "0"},
    };
    QClipboard* clip = QGuiApplication::clipboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        f().SelectPage(c.page);
        TextBox& box = Txt(c.box);
        // A known start value, so that Ctrl+A has something to select.
        box.SetText("5");
        QWidget* editor = box.focusProxy();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // The first digit replaces the selection in one step, so the box is never empty in between
        // and the rule has no cause to fill in its default.
        QTest::keyClicks(editor, "100");
        EXPECT_EQ(box.Text(), "100");
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clip->text(), QStringLiteral("100"));
        // Only the digits 1, 2 and 3 may survive: letters, the minus, the space and the line break
        // are dropped. The text is still selected after the copy, so the paste replaces it.
        clip->setText(QStringLiteral("x1-2 3\ny"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.Text(), "123");
        // One undo takes back the whole paste, not digit by digit.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box.Text(), "100");
        clip->setText(QStringLiteral("+4"));
        // Drops the selection and puts the caret behind 100, so this paste inserts: 100 and the 4
        // out of "+4" give 1004.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(box.Text(), "1004");
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(clip->text(), QStringLiteral("1004"));
        // The cut leaves the box empty for a moment, and its rule then fills in the lowest
        // sensible value: 1 for a width or height, 0 for the others.
        EXPECT_EQ(box.Text(), c.empty);
        // A paste without a digit changes nothing.
        clip->setText(QStringLiteral("abc"));
        // With everything selected, a paste that first deleted the selection and then found no
        // digit would lose the value.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.Text(), c.empty);
    }
    // The value typed is the value the page keeps.
    f().SelectPage(kPageGICreator);
    QWidget* x = Txt("txtGICR_StartX").focusProxy();
    x->setFocus();
    QTest::keyClick(x, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(x, "100");
    // Compares the page's own field, not the box, so a box that only looks right would fail here.
    EXPECT_EQ(f().gicr.m_lGICRStartX, 100);
}

// Guards nest: an inner one puts back the value it found, not false, so work that calls other
// guarded work stays busy until the outermost guard ends.
TEST(BusyGuardTest, SetsAndPutsBackTheFlagWithAnEnablingPassEachWay)
{
    bool busy = false;
    std::vector<bool> seen;
    {
        BusyGuard outer(busy, [&] { seen.push_back(busy); });
        {
            BusyGuard inner(busy, [&] { seen.push_back(busy); });
        }
        EXPECT_TRUE(busy);
    }
    EXPECT_FALSE(busy);
    // The values in order: outer begins, inner begins, inner ends with the flag still set, outer
    // ends. The callback runs after the flag has changed, so controls enabled from it see the new
    // state.
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false}));
}

TEST(SaveResultTest, AFailedOrEmptyWriteLeavesTheFileAndSaysSo)
{
    TempDir dir;
    MessageRecorder messages;
    const std::string path = dir / "a.gai";
    // Gives the file known contents, so that an overwrite by either failed save would show.
    ASSERT_TRUE(File_SaveBuf(path, ByteBuf{1, 2, 3}));
    // The second argument tells whether the data could be built. If it is false, the bytes are
    // ignored even though there are some; an empty buffer counts as a failure too, since writing
    // it would wipe the file.
    EXPECT_FALSE(Editor_SaveResult(path, false, ByteBuf{9}));
    EXPECT_FALSE(Editor_SaveResult(path, true, ByteBuf{}));
    ByteBuf back;
    ASSERT_EQ(File_LoadBuf(path, back), 3);
    EXPECT_EQ(back, (ByteBuf{1, 2, 3}));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "File access denied.");
    // The title used when the caller passes none.
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_TRUE(Editor_SaveResult(path, true, ByteBuf{4}));
    File_LoadBuf(path, back);
    EXPECT_EQ(back, ByteBuf{4});
    // Here the data is good and the write itself fails, because the folder does not exist.
    EXPECT_FALSE(Editor_SaveResult(dir / "no/such/folder.gi", true, ByteBuf{4}, "folder.gi"));
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].title, "folder.gi");
    EXPECT_EQ(messages.shown[2].icon, MsgIcon::Critical);
}

// A full disk and the file-size limit leave no room: "Disk full.", under the title given.
TEST(SaveResultTest, NoRoomForTheFileIsToldAsAFullDisk)
{
    MessageRecorder messages;
    const ByteBuf big(64 << 10, 5);
    // 16 KiB of room against 64 KiB of data. The three-byte file is stored first, so the failed
    // save has something to lose.
    SmallDisk disk(16 << 10);
    ASSERT_TRUE(File_SaveBuf(disk / "a.gi", ByteBuf{1, 2, 3}));
    EXPECT_FALSE(Editor_SaveResult(disk / "a.gi", true, big, "a.gi"));
    TempDir dir;
    {
        // The limit lasts for this block only and is lifted before the results are checked.
        SizeLimit limit(1000);
        EXPECT_FALSE(Editor_SaveResult(dir / "b.gai", true, big));
    }
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Disk full.");
    EXPECT_EQ(messages.shown[0].title, "a.gi");
    EXPECT_EQ(messages.shown[1].text, "Disk full.");
    EXPECT_EQ(messages.shown[1].title, "Error");
    ByteBuf back;
    ASSERT_EQ(File_LoadBuf(disk / "a.gi", back), 3);
    // The old file survives whole, so the new data must not be written over it before there is
    // known to be room.
    EXPECT_EQ(back, (ByteBuf{1, 2, 3}));
    // A save that fails for a new file must not leave a part of it behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "b.gai"));
}

TEST(ReadPngTest, APipeOrFolderGivesNoPictureAtOnce)
{
    TempDir dir;
    const std::string fifo = dir / "pipe.png";
    ASSERT_TRUE(MakeFifo(fifo));
    // Neither 0 nor a likely handle, so the 0 checked below must have come from the call.
    HDIB dib = -1;
    // Opening a pipe without a writer would normally wait for one, so the kind of file has to be
    // checked before it is read.
    EXPECT_TRUE(ReturnsAtOnce(fifo, [&] { dib = Editor_ReadPNG(fifo); }));
    EXPECT_EQ(dib, 0);
    std::filesystem::create_directory(dir / "folder.png");
    EXPECT_EQ(Editor_ReadPNG(dir / "folder.png"), 0);
    const std::string png = dir / "a.png";
    const Bytes file = WrittenPicture(true, 3, 2, TestPixels(3, 2, false));
    ASSERT_TRUE(File_SaveBuf(png, file));
    dib = Editor_ReadPNG(png);
    ASSERT_NE(dib, 0);
    EXPECT_EQ(DibBytes(dib), TestPixels(3, 2, false));
    // The caller owns the handle it gets and has to free it.
    VXGF_DIB_Free(dib);
}

// --- The hand-off core ---------------------------------------------------------------------

// A preview of n frames whose handles are 100 + i; a yield can be made to act.
struct FakePreview : WorkDisplay {
    bool picture = true;
    int32_t n = 5, current = 0;
    uint64_t serial = 1;
    std::function<void(int32_t)> atYield;
    // Yields so far. The number is passed on before it is raised, so atYield sees 0 at the first
    // yield, and a test that runs a second hand-off has to reset it.
    int32_t yields = 0;
    std::vector<std::string> labels;

    HandoffSource Source()
    {
        // The functions read the members at each call and keep no copy, so a change made at a
        // yield is seen by the hand-off under way. They hold a pointer to this object, which must
        // outlive them.
        return {[this] { return picture; },
                [this] { return n; },
                [this] { return current; },
                [this](int32_t i) { return i >= 0 && i < n ? HDIB(100 + i) : HDIB(0); },
                [this] { return serial; },
                [](int32_t i) { return "f_" + std::to_string(i); }};
    }
    void SetMax(int32_t) override {}
    void SetValue(int32_t) override {}
    void SetLabel(WorkLabel, const std::string&) override {}
    void Yield() override
    {
        if (atYield)
            atYield(yields);
        ++yields;
    }
};

// Notes what a hand-off does to an editor: the frames added, whether the busy flag was set at that
// moment, the info texts and how often the page was shown. It accepts every frame.
struct FakeEditor {
    bool busy = false;
    int32_t enablings = 0, shown = 0;
    std::vector<std::pair<HDIB, std::string>> added;
    std::vector<bool> busyWhenAdded;
    std::vector<std::string> info;

    HandoffTarget Target()
    {
        HandoffTarget t;
        // Points at this object's own flag, so a test can set it beforehand to refuse a hand-off
        // and read it afterwards.
        t.busy = &busy;
        t.enabling = [this] { ++enablings; };
        t.add = [this](HDIB h, const std::string& name) {
            added.emplace_back(h, name);
            busyWhenAdded.push_back(busy);
            return true;
        };
        t.setInfo = [this](const std::string& s) { info.push_back(s); };
        t.progress = "Добавление фреймов: ";
        t.showPage = [this] { ++shown; };
        return t;
    }
};

class HandoffTest : public ::testing::Test {
protected:
    // Makes the fake preview the display for progress and yields, and keeps the one before it.
    HandoffTest() { previous_ = SetWorkDisplay(&preview); }
    // Put back before the members are destroyed, so the global display never points at a dead
    // preview.
    ~HandoffTest() override { SetWorkDisplay(previous_); }
    FakePreview preview;
    FakeEditor editor;
    bool closing = false;

private:
    WorkDisplay* previous_ = nullptr;
};

TEST_F(HandoffTest, CurrentFrameActsOnlyForAUsableFrame)
{
    preview.current = 2;
    EXPECT_TRUE(Handoff_Current(preview.Source(), editor.Target()));
    ASSERT_EQ(editor.added.size(), 1u);
    EXPECT_EQ(editor.added[0], std::make_pair(HDIB(102), std::string("f_2")));
    // One below the first frame and one past the last of five; both give the handle 0.
    for (int32_t frame : {-1, 5}) {
        preview.current = frame;
        EXPECT_FALSE(Handoff_Current(preview.Source(), editor.Target()));
    }
    preview.current = 0;
    preview.picture = false;
    EXPECT_FALSE(Handoff_Current(preview.Source(), editor.Target()));
    preview.picture = true;
    editor.busy = true;
    EXPECT_FALSE(Handoff_Current(preview.Source(), editor.Target()));
    EXPECT_EQ(editor.added.size(), 1u);
    // One success and four refusals: two bad indexes, no picture, and a busy editor.
    EXPECT_EQ(editor.shown, 5);  // the page is shown every time
}

TEST_F(HandoffTest, AllFramesRunBusyWithProgressAndEndFree)
{
    EXPECT_EQ(Handoff_All(preview.Source(), editor.Target(), closing), 5);
    ASSERT_EQ(editor.added.size(), 5u);
    EXPECT_EQ(editor.added[4].second, "f_4");
    // The flag is set before the first frame and is still set at the last.
    EXPECT_EQ(editor.busyWhenAdded, std::vector<bool>(5, true));
    EXPECT_FALSE(editor.busy);
    // Once when the flag is set and once when it is released.
    EXPECT_EQ(editor.enablings, 2);
    EXPECT_EQ(editor.shown, 1);
    // One text before each of the five frames, counted from 1, and the bare bar at the end that
    // clears the progress.
    ASSERT_EQ(editor.info.size(), 6u);
    EXPECT_EQ(editor.info[0], "|  Добавление фреймов: 1 / 5");
    EXPECT_EQ(editor.info[5], "|");
    EXPECT_EQ(preview.yields, 5);
}

// A yield can let anything happen to the preview, so the hand-off has to look again after each one
// before it takes the next frame.
TEST_F(HandoffTest, AllFramesStopWhenThePreviewChangesShrinksOrTheWindowCloses)
{
    preview.atYield = [this](int32_t k) {
        if (k == 1)
            ++preview.serial;
    };
    // The yield comes after a frame is added. Number 1 is the second, so two frames are in when
    // the changed serial is noticed.
    EXPECT_EQ(Handoff_All(preview.Source(), editor.Target(), closing), 2);
    editor.added.clear();
    preview.yields = 0;
    preview.atYield = [this](int32_t k) {
        if (k == 2)
            preview.n = 1;
    };
    preview.n = 5;
    // At yield 2 three frames are in, and the next index, 3, is past the new count of 1.
    EXPECT_EQ(Handoff_All(preview.Source(), editor.Target(), closing), 3);
    editor.added.clear();
    preview.yields = 0;
    preview.n = 5;
    preview.atYield = [this](int32_t k) {
        if (k == 0)
            closing = true;
    };
    // The closing flag is passed by reference, so setting it during the first yield ends the run
    // after one frame.
    EXPECT_EQ(Handoff_All(preview.Source(), editor.Target(), closing), 1);
    // Stopping early releases the flag just as a full run does.
    EXPECT_FALSE(editor.busy);
}

TEST_F(HandoffTest, ABusyEditorOrASoundRefusesButThePageIsShown)
{
    editor.busy = true;
    EXPECT_EQ(Handoff_All(preview.Source(), editor.Target(), closing), 0);
    // A refused hand-off must leave the flag to the work that set it; clearing it here would let
    // others in while that work goes on.
    EXPECT_TRUE(editor.busy);
    editor.busy = false;
    // Stands for a preview that has something open but no picture to give.
    preview.picture = false;
    EXPECT_EQ(Handoff_All(preview.Source(), editor.Target(), closing), 0);
    EXPECT_TRUE(editor.added.empty());
    // Neither refusal got as far as taking the busy flag, so the controls were not updated.
    EXPECT_EQ(editor.enablings, 0);
    EXPECT_EQ(editor.shown, 2);
}

} // namespace
