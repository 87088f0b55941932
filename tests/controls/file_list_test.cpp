#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

#include "controls/file_list.h"
#include "controls/volumes.h"
#include "platform/ui/colors.h"
#include "support/listing_gate.h"
#include "support/render_png.h"
#include "support/temp_dir.h"
#include "support/ui_test_env.h"

namespace {

// A 16 x 16 DIB of one colour (0x00BBGGRR).
HDIB SolidDib(uint32_t bgr)
{
    std::vector<uint8_t> px(16 * 16 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(bgr >> 16);
        px[i + 1] = static_cast<uint8_t>(bgr >> 8);
        px[i + 2] = static_cast<uint8_t>(bgr);
        px[i + 3] = 255;
    }
    return VXGF_Read_Buf(px.data(), px.size(), 16, 16, 32);
}

class FileListTest : public UiTest {
protected:
    void SetUp() override
    {
        window.setGeometry(100, 100, 400, 300);
        list = new FileListBox(&window);
        list->SetFillType(kFillManual);
        list->SetBounds(0, 0, 200, 100);
        connect();
        window.show();
        QCoreApplication::processEvents();
        Clock_Advance(1000);
    }
    void TearDown() override
    {
        while (Pointer_Buttons() != 0)
            Pointer_Release(Pointer_Buttons() & -Pointer_Buttons());
        for (HDIB d : dibs)
            VXGF_DIB_Free(d);
    }
    void connect()
    {
        QObject::connect(list, &FileListBox::Click, [this] { ++clicks; });
        QObject::connect(list, &FileListBox::Scroll, [this] { ++scrolls; });
        QObject::connect(list, &FileListBox::MouseDown, [this](int16_t&, int16_t&, float&, float&) { ++downs; });
    }
    void Fill(int n, HDIB dib = 0)
    {
        for (int i = 0; i < n; ++i)
            list->AddItem("Row " + std::to_string(i), 7, dib, -1, i == n - 1);
    }
    QPoint At(QWidget* w, int x, int y) { return w->mapToGlobal(QPoint(x, y)); }
    void Key(int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &e);
    }
    uint32_t Px(int x, int y) { return GetPixel(list->hDC(), x, y); }
    // A tick lists a changed folder off the interface thread; its rows come through the event loop.
    void WaitForListing()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !list->Model().ListingPending(); }));
    }

    QWidget window;
    FileListBox* list = nullptr;
    int clicks = 0, scrolls = 0, downs = 0;
    std::vector<HDIB> dibs;
};

TEST_F(FileListTest, HundredPixelListPicture)
{
    const HDIB icon = SolidDib(0x2080E0);
    dibs.push_back(icon);
    list->SetStyle(1);
    Fill(10, icon);
    list->SetListIndex(0);
    ASSERT_EQ(list->VisibleRows(), 6);
    Snapshot(*list, "file_list_100px");

    const uint32_t border = 0xB99D7F, sel = 0xC56A31;
    EXPECT_EQ(Px(0, 0), border);
    EXPECT_EQ(Px(199, 50), border);
    EXPECT_EQ(Px(100, 99), border);
    // With the bar: the current row's frame ends 17 pixels further left.
    ASSERT_TRUE(list->ScrollBar().Shaft().isVisible());
    EXPECT_EQ(list->ScrollBar().Shaft().geometry(), QRect(182, 1, 17, 98));
    EXPECT_EQ(Px(1, 1), sel);
    EXPECT_EQ(Px(181, 1), sel);
    EXPECT_EQ(Px(181, 16), sel);
    EXPECT_EQ(Px(1, 15), sel);
    EXPECT_EQ(Px(100, 17), 0xFFFFFFu);
    // The seventh row is drawn and cut by the bottom line.
    EXPECT_EQ(Px(5, 98), 0x2080E0u);
    EXPECT_EQ(Px(5, 97), 0x2080E0u);
    // Text of the second row starts at x 20, after the icon.
    int minX = 1000;
    for (int y = 17; y < 33; ++y)
        for (int x = 18; x < 120; ++x)
            if (Px(x, y) == 0)
                minX = std::min(minX, x);
    EXPECT_GE(minX, 20);
    EXPECT_LE(minX, 22);

    // Without the bar the frame runs to x 198.
    list->Clear();
    Fill(5, icon);
    list->SetListIndex(0);
    EXPECT_FALSE(list->ScrollBar().Shaft().isVisible());
    EXPECT_EQ(Px(198, 1), sel);
    EXPECT_EQ(Px(198, 10), sel);
    Snapshot(*list, "file_list_100px_nobar");

    // Text only: no icons, text from x 2.
    list->SetStyle(0);
    EXPECT_EQ(Px(5, 20), 0xFFFFFFu);
}

struct FixedVolumes : VolumeSource {
    std::vector<Volume> List() override
    {
        return {{"/", kVolumeFixed, ""}, {"/media/ann/STICK", kVolumeRemovable, "STICK"}, {"/mnt/cd", kVolumeOptical, ""}};
    }
};

TEST_F(FileListTest, DriveListPicture)
{
    FixedVolumes volumes;
    list->Model().SetVolumeSource(&volumes);
    std::array<HDIB, kIconCount> icons{};
    for (int i = 0; i < kIconCount; ++i)
        dibs.push_back(icons[i] = SolidDib(0x303030u * static_cast<uint32_t>(i % 5 + 1)));
    FileList_SetIcons(*list, icons);
    list->SetStyle(1);
    list->SetFillType(kFillAutomatic);
    list->SetPath("");
    ASSERT_EQ(list->ListCount(), 3);
    EXPECT_EQ(list->DriveName(), "Локальный диск (/)");
    Snapshot(*list, "file_list_drives");
    // Each caption fits its row: no text pixels on the row's frame lines.
    list->SetListIndex(1);
    EXPECT_EQ(Px(100, 17), 0xC56A31u);
    EXPECT_EQ(Px(100, 32), 0xC56A31u);
}

TEST(ScrollBarMathTest, ThumbLengthTable)
{
    const struct {
        int list, arrows, min, max, large, room, want;
    } cases[] = {
        {200, 34, 0, 50, 10, 999, 28},
        {200, 34, 0, 1000, 10, 999, 11},
        {199, 34, 0, 9, 1, 999, 16},   // 16.5: half to even
        {100, 34, 0, 1, 100, 64, 64},  // capped at the real room
        {100, 34, 0, 0, 5, 64, 64},    // empty range: no division
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrollBarCore::ThumbLength(c.list, c.arrows, c.min, c.max, c.large, c.room), c.want) << c.max;
}

TEST_F(FileListTest, ArrowRepeatOnTheManualClock)
{
    Fill(30);
    ScrollBarCore& bar = list->ScrollBar();
    ASSERT_EQ(bar.Max(), 24);
    // Up at the top: no step, no repeat.
    Pointer_Move(At(list, 190, 9));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_FALSE(bar.Repeating());
    Pointer_Release(vbLeftButton);

    Pointer_Move(At(list, 190, 90));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(list->MouseDownFlag(), 1);
    const struct {
        uint32_t advance;
        int32_t value;
    } steps[] = {{0, 1}, {499, 1}, {1, 2}, {49, 2}, {1, 3}, {100, 5}};
    for (const auto& s : steps) {
        Clock_Advance(s.advance);
        EXPECT_EQ(bar.Value(), s.value) << s.advance;
        EXPECT_EQ(list->TopIndex(), s.value);
    }
    Pointer_Release(vbLeftButton);
    EXPECT_FALSE(bar.Repeating());
    EXPECT_EQ(bar.RepeatInterval(), 500);
    Clock_Advance(1000);
    EXPECT_EQ(bar.Value(), 5);
    EXPECT_EQ(list->MouseDownFlag(), 0);

    // A release that never arrives (a modal box took it): the repeat stops by itself.
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(bar.Value(), 6);
    ReleaseCapture();
    Pointer_Move(QPoint(5000, 5000));
    Pointer_Release(vbLeftButton);
    Clock_Advance(500);
    EXPECT_FALSE(bar.Repeating());
    EXPECT_EQ(bar.Value(), 6);
    EXPECT_EQ(scrolls, 0);
}

TEST_F(FileListTest, TrackPagesUntilTheThumbReachesThePointer)
{
    Fill(30);
    ScrollBarCore& bar = list->ScrollBar();
    ASSERT_EQ(bar.Thumb().geometry(), QRect(0, 17, 17, 11));
    Pointer_Move(At(list, 190, 1 + 70));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(bar.Value(), 5);
    Clock_Advance(2000);
    EXPECT_FALSE(bar.Repeating());
    const int mid = bar.Thumb().y() + bar.Thumb().height() / 2;
    EXPECT_GE(mid, 70);
    EXPECT_LT(mid - bar.LargeChange() * 53 / 24, 70);
    Pointer_Release(vbLeftButton);

    // A press on the row just below the thumb pages nowhere.
    const int below = bar.Thumb().y() + bar.Thumb().height();
    const int32_t v = bar.Value();
    Pointer_Move(At(list, 190, 1 + below));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(bar.Value(), v);
    EXPECT_FALSE(bar.Repeating());
    Pointer_Release(vbLeftButton);
}

TEST_F(FileListTest, ThumbDragRaisesScrollOnChangesOnly)
{
    Fill(30);
    ScrollBarCore& bar = list->ScrollBar();
    Pointer_Move(At(list, 190, 1 + 17 + 5));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(downs, 1);
    Pointer_Move(At(list, 190, 95));
    EXPECT_EQ(bar.Value(), 24);
    EXPECT_EQ(list->TopIndex(), 24);
    EXPECT_EQ(scrolls, 1);
    Pointer_Move(At(list, 190, 99));
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(bar.Thumb().y() + bar.Thumb().height(), bar.ArrowDown().y());
    Pointer_Move(At(list, 190, 0));
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(scrolls, 2);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(bar.Thumb().y(), 17);
    EXPECT_EQ(list->MouseDownFlag(), 0);
}

TEST_F(FileListTest, PartLooks)
{
    Fill(30);
    ScrollBarCore& bar = list->ScrollBar();
    EXPECT_EQ(bar.DrawnRow(ScrollPart::ArrowDown), 4);
    // Hover, then back to normal soon after the pointer left.
    Pointer_Move(At(list, 190, 90));
    EXPECT_EQ(bar.DrawnRow(ScrollPart::ArrowDown), 5);
    EXPECT_TRUE(bar.HoverPolling());
    Snapshot(*list, "file_list_bar_hover_down");
    Pointer_Move(At(list, 50, 50));
    Clock_Advance(2 * kHoverPollMs);
    EXPECT_EQ(bar.DrawnRow(ScrollPart::ArrowDown), 4);
    EXPECT_FALSE(bar.HoverPolling());
    // The right and bottom edges are outside: x = width is the list's border.
    Pointer_Move(At(&bar.ArrowDown(), 16, 5));
    EXPECT_EQ(bar.DrawnRow(ScrollPart::ArrowDown), 5);
    Pointer_Move(At(&bar.ArrowDown(), 17, 5));
    Clock_Advance(2 * kHoverPollMs);
    EXPECT_EQ(bar.DrawnRow(ScrollPart::ArrowDown), 4);

    // Held on the thumb: pressed over it, hover once dragged off sideways.
    Pointer_Move(At(list, 190, 1 + 17 + 5));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(bar.DrawnRow(ScrollPart::Thumb), 2);
    Snapshot(*list, "file_list_bar_thumb_pressed");
    Pointer_Move(At(list, 120, 1 + 17 + 5));
    EXPECT_EQ(bar.DrawnRow(ScrollPart::Thumb), 1);
    Pointer_Release(vbLeftButton);

    // A disabled list draws every part from its disabled frame, never past the strip.
    list->SetEnabled(false);
    bar.DrawAll();
    EXPECT_EQ(bar.DrawnRow(ScrollPart::ArrowUp), 3);
    EXPECT_EQ(bar.DrawnRow(ScrollPart::ArrowDown), 7);
    EXPECT_EQ(bar.DrawnRow(ScrollPart::Thumb), 3);
    bar.Hover(ScrollPart::Thumb, vbLeftButton);
    EXPECT_EQ(bar.DrawnRow(ScrollPart::Thumb), 3);
    Snapshot(*list, "file_list_bar_disabled");
}

TEST_F(FileListTest, PressRowsAndKeys)
{
    Fill(10);
    // A press dragged off the list leaves the keys working.
    Pointer_Move(At(list, 10, 20));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(list->MouseDownFlag(), 1);
    Pointer_Move(At(list, 300, 20));
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(list->MouseDownFlag(), 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(list->ListIndex(), 2);
    Key(Qt::Key_End);
    EXPECT_EQ(list->ListIndex(), 9);
    EXPECT_EQ(list->TopIndex(), 4);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(list->ListIndex(), 9);
    Key(Qt::Key_Home);
    EXPECT_EQ(list->ListIndex(), 0);
    EXPECT_TRUE(list->Selected(0));
    EXPECT_FALSE(list->Selected(9));

    // A click on a row raises Click once; the partly shown seventh row scrolls up.
    clicks = 0;
    Clock_Advance(1000);
    Pointer_Move(At(list, 10, 1 + 6 * 16 + 1));
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->ListIndex(), 6);
    EXPECT_EQ(list->TopIndex(), 1);

    // Locked: no MouseDown, no Click, no moves by key.
    list->SetLockKeyPress(true);
    clicks = downs = 0;
    Clock_Advance(1000);
    Pointer_Move(At(list, 10, 20));
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    Key(Qt::Key_Down);
    EXPECT_EQ(clicks + downs, 0);
    EXPECT_EQ(list->ListIndex(), 6);
}

TEST_F(FileListTest, RefreshTimer)
{
    TempDir tmp;
    for (const char* f : {"a.gi", "b.gi"})
        std::ofstream(tmp / f) << "x";
    list->SetFillType(kFillAutomatic);
    list->SetPath(tmp.path());
    EXPECT_TRUE(list->RefreshRunning());
    list->SetListIndex(2);
    ASSERT_EQ(list->FileName(), "b.gi");
    int changes = 0;
    QObject::connect(list, &FileListBox::Change, [&] { ++changes; });
    clicks = 0;
    Clock_Advance(4000);
    EXPECT_EQ(clicks, 0);  // unchanged: nothing raised

    std::ofstream(tmp / "0.gi") << "x";
    Clock_Advance(3999);
    EXPECT_EQ(list->ListCount(), 3);
    Clock_Advance(1);
    WaitForListing();
    EXPECT_EQ(list->ListCount(), 4);
    EXPECT_EQ(list->FileName(), "b.gi");
    EXPECT_EQ(changes, 0);

    list->hide();
    EXPECT_FALSE(list->RefreshRunning());
    std::ofstream(tmp / "c.gi") << "x";
    Clock_Advance(8000);
    EXPECT_EQ(list->ListCount(), 4);
    list->show();
    EXPECT_EQ(list->ListCount(), 5);

    list->SetFillType(kFillManual);
    EXPECT_FALSE(list->RefreshRunning());
}

TEST_F(FileListTest, RefreshWaitsForAFillToEnd)
{
    TempDir tmp;
    std::ofstream(tmp / "a.gi") << "x";
    list->SetFillType(kFillAutomatic);
    // A Click handler that yields long enough for a refresh tick.
    bool yielding = false;
    int32_t countInside = -1;
    QObject::connect(list, &FileListBox::Click, [&] {
        if (yielding)
            return;
        yielding = true;
        std::ofstream(tmp / "b.gi") << "x";
        Clock_Advance(kFileListRefreshMs);
        countInside = list->ListCount();
        yielding = false;
    });
    list->SetPath(tmp.path());
    EXPECT_EQ(countInside, 2);  // "..", a.gi: the tick did not rebuild the rows under the handler
    QObject::disconnect(list, &FileListBox::Click, nullptr, nullptr);
    Clock_Advance(kFileListRefreshMs);
    WaitForListing();
    EXPECT_EQ(list->ListCount(), 3);
}

TEST_F(FileListTest, EnterAndDoubleClickEnterFolders)
{
    TempDir tmp;
    std::filesystem::create_directory(tmp / "sub");
    std::ofstream(tmp / "sub/x.gi") << "x";
    list->SetFillType(kFillAutomatic);
    list->SetPath(tmp.path());
    int dbl = 0;
    QObject::connect(list, &FileListBox::DblClick, [&] { ++dbl; });
    Key(Qt::Key_Down);
    ASSERT_EQ(list->FolderName(), "sub");
    Key(Qt::Key_Return);
    EXPECT_EQ(list->Path(), tmp / "sub");
    EXPECT_EQ(dbl, 1);
    // Double-click on ".." goes up with the folder just left current.
    Clock_Advance(1000);
    Pointer_Move(At(list, 10, 8));
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(list->Path(), tmp.path());
    EXPECT_EQ(list->FolderName(), "sub");
    EXPECT_EQ(dbl, 2);
}

TEST_F(FileListTest, KeysAreAnsweredWhileAFolderIsListed)
{
    TempDir tmp;
    std::filesystem::create_directory(tmp / "big");
    std::filesystem::create_directory(tmp / "sub");
    for (const char* name : {"big/x.gi", "big/y.gi"})
        std::ofstream(tmp / name) << "x";
    list->SetFillType(kFillAutomatic);
    list->SetPath(tmp.path());  // "..", "big", "sub"
    int changes = 0;
    QObject::connect(list, &FileListBox::Change, [&] { ++changes; });
    {
        ListingGate gate(list->Model());
        Key(Qt::Key_Down);
        ASSERT_EQ(list->FolderName(), "big");
        Key(Qt::Key_Return);
        EXPECT_TRUE(list->Model().NavigationPending());
        // Answered, for the folder being entered: the rows of the one left stay as they are.
        clicks = 0;
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        EXPECT_EQ(list->ListIndex(), 1);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(list->Path(), tmp.path());
        EXPECT_EQ(changes, 0);
        gate.Release();
        WaitForListing();
    }
    EXPECT_EQ(list->Path(), tmp / "big");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list->FileName(), "y.gi") << "two rows down from \"..\"";
}

TEST_F(FileListTest, APressOnTheRowsOfTheFolderLeftIsNoHalfOfADoubleClick)
{
    TempDir tmp;
    std::filesystem::create_directory(tmp / "big");
    std::filesystem::create_directory(tmp / "small");
    std::ofstream(tmp / "big/x.gi") << "x";
    list->SetFillType(kFillAutomatic);
    int dbl = 0;
    QObject::connect(list, &FileListBox::DblClick, [&] { ++dbl; });
    // The pointer on "small", the third row of the folder; the clock stands still, so two
    // presses there are a double-click.
    Pointer_Move(At(list, 10, 1 + 2 * kFileListRowHeight + 8));
    const auto press = [] {
        Pointer_Press(vbLeftButton);
        Pointer_Release(vbLeftButton);
    };
    const auto enterBig = [&] {
        Clock_Advance(1000);
        list->SetListIndex(1);
        Key(Qt::Key_Return);
        EXPECT_TRUE(list->Model().NavigationPending());
        clicks = downs = dbl = 0;
    };

    // The first press on the rows still shown, the second once the new ones are in.
    list->SetPath(tmp.path());  // "..", "big", "small"
    {
        ListingGate gate(list->Model());
        enterBig();
        press();
        EXPECT_EQ(list->ListIndex(), 1);
        gate.Release();
        WaitForListing();
    }
    press();
    EXPECT_EQ(list->Path(), tmp / "big") << "not in and straight out again";
    EXPECT_EQ(list->ListIndex(), 0);
    EXPECT_EQ(dbl, 0);

    // A whole double-click on the rows still shown.
    list->SetPath(tmp.path());
    {
        ListingGate gate(list->Model());
        enterBig();
        press();
        press();
        gate.Release();
        WaitForListing();
    }
    EXPECT_EQ(list->Path(), tmp / "big");
    EXPECT_EQ(clicks, 1) << "only the new rows' own";
    EXPECT_EQ(downs + dbl, 0);
}

TEST_F(FileListTest, SetIconsShareHandles)
{
    list->SetPattern("*.bmp;*.png;*.psd;*.jpg;*.jpeg;*.jpe;*.gi;*.gai;*.hai;*.pkg;*.mp3;*.wav;*.dat;*.aft;*.dds");
    std::array<HDIB, kIconCount> icons{};
    for (int i = 0; i < kIconCount; ++i)
        icons[i] = 1000 + i;
    icons[17] = icons[18];  // as the icon loader leaves them
    FileList_SetIcons(*list, icons);
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(list->GetItemDib(i), 1000 + i);
    EXPECT_EQ(list->GetPatternDib("*.mp3"), 1018);
    EXPECT_EQ(list->GetPatternDib("*.wav"), 1018);
    EXPECT_EQ(list->GetPatternDib("*.jpg"), 1013);
    EXPECT_EQ(list->GetPatternDib("*.JPEG"), 1013);
    EXPECT_EQ(list->GetPatternDib("*.jpe"), 1013);
    EXPECT_EQ(list->GetPatternDib("*.gi"), 1007);
    EXPECT_EQ(list->GetPatternDib("*.dds"), 1016);
    EXPECT_EQ(list->GetPatternDib("*.dat"), 1020);
}

} // namespace
