/*
 * Runs the file list's rows against real temporary folders, with a fake view in place of the
 * control. The model sets the scroll range and value on the view, which clamps them and calls back
 * with the top row, so both must point at each other before use. Folder contents reach the rows by
 * a direct refresh, by a timer tick whose listing is taken afterwards, or by a navigation that
 * stays pending until its listing is shown. Tests zero the view's counters just before the step
 * they measure, since the setup raises events too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "controls/file_list_model.h"
#include "controls/volumes.h"
#include "support/listing_gate.h"
#include "support/temp_dir.h"
#include "support/ui_test_env.h"

namespace {

// The control around the rows, as a test sees it: a scroll value that clamps and
// calls back, and counts of what was raised.
struct FakeView : FileListView {
    // Set after construction, because the model needs the view first.
    FileListModel* model = nullptr;
    int32_t rows = 6;
    int32_t value = 0, max = 1, large = 1;
    int clicks = 0, changes = 0, repaints = 0;
    std::vector<int32_t> clickIndexes;
    // Atomic because the listing thread raises it while the test thread polls it in ShowListed.
    std::atomic<int> listed{0};

    int32_t VisibleRows() override { return rows; }
    void SetScrollValue(int32_t v) override
    {
        value = std::clamp(v, 0, max);
        // The model hears the clamped value, not the one it asked for: with a maximum of 14, a
        // request for 100 comes back as 14.
        model->SyncTopIndex(value);
    }
    void SetScrollMax(int32_t v) override
    {
        // A negative maximum is dropped, which also keeps the bounds of the clamp above in order;
        // std::clamp is undefined when the upper bound is below the lower.
        if (v < 0)
            return;
        // Stored before the value is looked at, since SetScrollValue clamps against it. When the
        // range shrinks below the current value, the value follows and the model is told.
        max = v;
        if (value > v)
            SetScrollValue(v);
    }
    void SetScrollLargeChange(int32_t v) override
    {
        if (v >= 0)
            large = v;
    }
    void Repaint() override { ++repaints; }
    void RaiseClick() override
    {
        ++clicks;
        clickIndexes.push_back(model->ListIndex());
    }
    void RaiseChange() override { ++changes; }
    void ListingDone() override { ++listed; }
};

struct FixedVolumes : VolumeSource {
    std::vector<Volume> volumes;
    std::vector<Volume> List() override { return volumes; }
};

// The controls' clock stands still in these tests: a navigation waits for its listing.
class FileListModelTest : public UiTest {
protected:
    FileListModelTest() : model(view)
    {
        // Closes the circle between the two; without it the first scroll callback would go through
        // a null pointer.
        view.model = &model;
        model.SetVolumeSource(&volumes);
        model.SetProgramDir("/opt/tarnwick");
    }
    // Creates the file or empties an existing one, then writes one byte. The name may hold a
    // subfolder, which must exist already because ofstream creates none.
    void Touch(const std::string& name) { std::ofstream(tmp / name) << "x"; }
    // Waits for the listing thread to have ended n listings, then shows what it found.
    void ShowListed(int n)
    {
        // A deadline turns a listing that never ends into a failed test instead of a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (view.listed < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The count is a running total since the test last zeroed it, so later calls in a test
        // pass larger numbers. A failure leaves this helper before ListingReady, and the calling
        // test goes on.
        ASSERT_EQ(view.listed, n);
        model.ListingReady();
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> out;
        for (const FileListItem& row : model.Rows())
            out.push_back(row.Caption);
        return out;
    }

    // Declared before the model, whose constructor takes it: members are built in order of
    // declaration.
    FakeView view;
    FileListModel model;
    FixedVolumes volumes;
    TempDir tmp;
};

TEST(FileListPathTest, NormalizeTable)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {"//a///b", "/a/b"},
        {"/a/b/../c", "/a/c"},
        {"/a/..", "/"},
        {"/..", ""},
        {"/a/b/../../..", ""},
        {"/a/..x", "/a/..x"},
        {"/a/x..", "/a/x.."},
        {"/a/./b/.", "/a/b"},
        {"/a/b/", "/a/b"},
        {"Data", "/opt/tarnwick/Data"},
        {"../x", "/opt/x"},
        {"../../../../../../../..", ""},
        {"a/../..", "/opt"},
    };
    // Relative paths start at the program folder, so "a/../.." becomes /opt/tarnwick/a/../.. and
    // then /opt. One step above the root gives the empty path, which SetPath shows as the drive
    // list, and further steps stay there. An empty input stays empty and does not become the
    // program folder.
    for (const auto& c : cases)
        EXPECT_EQ(FileList_NormalizePath(c.in, "/opt/tarnwick"), c.out) << c.in;
}

TEST(FileListPathTest, FolderNameAndPatterns)
{
    EXPECT_EQ(FileList_GetFolderName("/games/mods"), "mods");
    EXPECT_EQ(FileList_GetFolderName("/games/mods/"), "mods");
    EXPECT_EQ(FileList_GetFolderName("/"), "/");
    EXPECT_TRUE(FileList_MatchPattern("*.gi", "A.GI"));
    // "*.*" and the empty pattern take every name, even one without a dot.
    EXPECT_TRUE(FileList_MatchPattern("*.*", "noext"));
    EXPECT_TRUE(FileList_MatchPattern("", "noext"));
    EXPECT_FALSE(FileList_MatchPattern("*.gi", "a.gif"));
    // Brackets stand for themselves and are no character set, so "[x].gi" does not match "x.gi".
    EXPECT_TRUE(FileList_MatchPattern("[x].gi", "[x].gi"));
    EXPECT_FALSE(FileList_MatchPattern("[x].gi", "x.gi"));
    EXPECT_FALSE(FileList_MatchPattern("*.gi", "gi"));
    EXPECT_TRUE(FileList_MatchPattern("*.gi", ".Gi"));
    EXPECT_TRUE(FileList_MatchPattern("*[x].gi", "a[x].GI"));
    EXPECT_TRUE(FileList_MatchPattern("*.g?", "a.GA"));
    EXPECT_EQ(FileList_SplitPattern("").size(), 0u);
    // A trailing semicolon counts as a second, empty entry, while an empty pattern text has no
    // entries at all.
    EXPECT_EQ(FileList_SplitPattern("*.a;").size(), 2u);
}

TEST_F(FileListModelTest, FindExistingFolderClimbs)
{
    std::filesystem::create_directories(tmp / "a/.hidden");
    // Climbs from deeper to none to a, the first one that exists.
    EXPECT_EQ(FileList_FindExistingFolder(tmp / "a/none/deeper", "/"), tmp / "a");
    EXPECT_EQ(FileList_FindExistingFolder(tmp / "a/.hidden", "/"), tmp / "a/.hidden");
    Touch("file.gi");
    // Existence is all that counts here: a path that names a file comes back as it is.
    EXPECT_EQ(FileList_FindExistingFolder(tmp / "file.gi", "/"), tmp / "file.gi");
}

TEST_F(FileListModelTest, ListingOrderAndFilter)
{
    for (const char* d : {"Beta", "alpha", ".hidden"})
        std::filesystem::create_directory(tmp / d);
    for (const char* f : {"b.GI", "a.gi", ".dot.gi", "c.png", "x.txt"})
        Touch(f);
    // A pipe and a link to nothing both fit "*.gi" but must not be listed; the link to a folder
    // below is listed as a folder.
    ASSERT_EQ(::mkfifo((tmp / "pipe.gi").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((tmp / "gone").c_str(), (tmp / "dead.gi").c_str()), 0);
    ASSERT_EQ(::symlink((tmp / "alpha").c_str(), (tmp / "linkdir").c_str()), 0);

    ItemDibTable items{};
    items[kItemDibFolder] = 50;
    items[kItemDibParent] = 60;
    PatternDibTable patterns{};
    patterns[0] = 100;
    patterns[1] = 101;
    patterns[2] = 102;
    // "*.gi" and "*.GI" match the same names, so their files are expected twice.
    const std::vector<FileListItem> rows =
        FileList_ListFolder(tmp.path(), "*.gi;*.png;*.GI", kDataFoldersAndFiles, items, patterns);
    std::vector<std::pair<std::string, HDIB>> got;
    for (const FileListItem& r : rows)
        got.push_back({r.Caption, r.hDib});
    // Parent row first, then folders, then files grouped by pattern entry, with names sorted
    // regardless of case inside each group. a.gi fits entries 0 and 2 and appears with picture 100
    // and again with 102. A folder whose name starts with a dot is listed, a file such as .dot.gi
    // is not.
    const std::vector<std::pair<std::string, HDIB>> expected = {
        {kParentCaption, 60}, {".hidden", 50}, {"alpha", 50}, {"Beta", 50}, {"linkdir", 50},
        {"a.gi", 100},        {"b.GI", 100},   {"c.png", 101}, {"a.gi", 102}, {"b.GI", 102}};
    EXPECT_EQ(got, expected);
    // The caption shown for the parent row is padded; the name behind it is plain "..".
    EXPECT_EQ(rows[0].Name, "..");
    EXPECT_EQ(rows[1].Kind, kItemFolder);
    EXPECT_EQ(rows[5].Kind, kItemFile);

    // Files alone come without a parent row; folders alone keep it, giving the four folders and
    // "..".
    EXPECT_EQ(FileList_ListFolder(tmp.path(), "*.png", kDataFilesOnly, items, patterns).size(), 1u);
    EXPECT_EQ(FileList_ListFolder(tmp.path(), "*.*", kDataFoldersOnly, items, patterns).size(), 5u);
    // An unreadable folder leaves ".." to go up by.
    EXPECT_EQ(FileList_ListFolder(tmp / "none", "*.*", 0, items, patterns).size(), 1u);
    // Pattern entries past the table get no picture.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += (i ? ";*.q" : "*.q") + std::to_string(i);
    // Fits only the last of the 300 entries, so its picture index is 299.
    Touch("z.q299");
    const std::vector<FileListItem> far = FileList_ListFolder(tmp.path(), many, kDataFilesOnly, items, patterns);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].hDib, 0);
}

TEST_F(FileListModelTest, DrivesAndGoingUp)
{
    volumes.volumes = {{"/", kVolumeFixed, ""}, {"/media/usb", kVolumeRemovable, "STICK"},
                       {"/mnt/net", kVolumeNetwork, ""}, {"/media/cd", kVolumeOptical, ""}};
    // The picture comes first and the index second. Picture 10 + i at index i lets a row's picture
    // tell its index: 12 means index 2.
    for (int i = 0; i < kItemDibCount; ++i)
        model.SetItemDib(10 + i, i);
    model.SetPath("");
    ASSERT_EQ(model.ListCount(), 4);
    // A volume without a label is named after its kind; one with a label shows that instead. The
    // root path follows in brackets.
    EXPECT_EQ(model.List(0), "Локальный диск (/)");
    EXPECT_EQ(model.List(1), "STICK (/media/usb)");
    EXPECT_EQ(model.List(2), "Сетевой диск (/mnt/net)");
    EXPECT_EQ(model.List(3), "CD дисковод (/media/cd)");
    EXPECT_EQ(model.Rows()[0].hDib, 11);
    EXPECT_EQ(model.Rows()[1].hDib, 14);  // removable: the picture of index 4
    EXPECT_EQ(model.Rows()[2].hDib, 12);
    EXPECT_EQ(model.DriveName(), "Локальный диск (/)");

    std::filesystem::create_directories(tmp / "games/mods");
    model.SetPath(tmp / "games/mods");
    EXPECT_EQ(model.Path(), tmp / "games/mods");
    EXPECT_EQ(model.List(0), kParentCaption);
    view.changes = 0;
    model.ChangeFolder();  // ".."
    EXPECT_EQ(model.Path(), tmp / "games");
    // The folder just left becomes the current row, so the user sees where they came from.
    EXPECT_EQ(model.FolderName(), "mods");
    EXPECT_EQ(view.changes, 1);

    // Up from the root: the drive list with the root current.
    model.SetPath("/");
    model.ChangeFolder();
    EXPECT_EQ(model.Path(), "");
    EXPECT_EQ(model.ListIndex(), 0);
    EXPECT_EQ(model.Rows()[0].Name, "/");
}

TEST_F(FileListModelTest, RefreshKeepsTheCurrentRow)
{
    for (const char* f : {"a.gi", "b.gi", "c.gi"})
        Touch(f);
    model.SetPath(tmp.path());
    model.SetListIndex(2);  // b.gi
    ASSERT_EQ(model.FileName(), "b.gi");
    view.clicks = view.repaints = view.changes = 0;
    model.RefreshIfChanged();
    // An unchanged folder must cause no event and no repaint, or a list at rest would flicker and
    // signal its host.
    EXPECT_EQ(view.clicks + view.repaints + view.changes, 0);

    Touch("0new.gi");
    model.RefreshIfChanged();
    // The new file sorts before a.gi, so b.gi moves from row 2 to row 3. The current row is
    // followed by name, and its selection mark moves along with it.
    EXPECT_EQ(model.ListCount(), 5);
    EXPECT_EQ(model.FileName(), "b.gi");
    EXPECT_EQ(view.changes, 0);
    EXPECT_EQ(model.Selected(3), true);
    EXPECT_EQ(model.Selected(1), false);
}

TEST_F(FileListModelTest, TickListsOnlyAFolderThatMoved)
{
    namespace fs = std::filesystem;
    for (const char* f : {"a.gi", "b.gi", "c.gi"})
        Touch(f);
    model.SetPath(tmp.path());
    model.SetListIndex(2);  // b.gi
    view.clicks = view.repaints = 0;
    for (int i = 0; i < 3; ++i) {
        model.RefreshTick();
        // The folder has not moved since it was filled, so the tick does not even start a listing.
        EXPECT_FALSE(model.ListingPending());
    }
    EXPECT_EQ(view.clicks + view.repaints, 0);

    const std::string up = "..          ";
    const struct {
        std::function<void()> change;
        std::vector<std::string> captions;
    } steps[] = {
        {[&] { Touch("0.gi"); }, {up, "0.gi", "a.gi", "b.gi", "c.gi"}},
        {[&] { fs::rename(tmp / "c.gi", tmp / "d.gi"); }, {up, "0.gi", "a.gi", "b.gi", "d.gi"}},
        {[&] { fs::remove(tmp / "0.gi"); }, {up, "a.gi", "b.gi", "d.gi"}},
        {[&] { fs::create_directory(tmp / "sub"); }, {up, "sub", "a.gi", "b.gi", "d.gi"}},
    };
    // The steps build on each other: the file added by the first is removed by the third.
    for (const auto& step : steps) {
        step.change();
        model.RefreshTick();
        // The tick only starts the listing; the rows change when it is taken.
        ASSERT_TRUE(model.ListingPending());
        model.TakeListing();
        EXPECT_EQ(Captions(), step.captions);
        EXPECT_EQ(model.FileName(), "b.gi");
        model.RefreshTick();
        // A second tick finds nothing to do, which shows that the watch was armed again for the
        // new state.
        EXPECT_FALSE(model.ListingPending());
    }
}

TEST_F(FileListModelTest, WatchTellsEntriesNotContents)
{
    Touch("a.gi");
    FolderWatch watch;
    // Unarmed counts as moved, so a folder that is not watched is listed rather than taken for
    // unchanged.
    EXPECT_TRUE(watch.Moved());  // never armed
    watch.Arm(tmp.path());
    EXPECT_FALSE(watch.Moved());
    std::ofstream(tmp / "a.gi", std::ios::app) << "more";
    // Appending changes the file but not the folder's entries, and names are all the list shows.
    EXPECT_FALSE(watch.Moved());
    Touch("b.gi");
    EXPECT_TRUE(watch.Moved());
    // The watch compares with the state at arming, so it must be armed again after each change.
    watch.Arm(tmp.path());
    EXPECT_FALSE(watch.Moved());
    watch.Disarm();
    EXPECT_TRUE(watch.Moved());
}

TEST_F(FileListModelTest, ListingBegunBeforeAFillIsNotShown)
{
    std::filesystem::create_directory(tmp / "sub");
    model.SetPath(tmp.path());
    Touch("a.gi");
    // Starts a listing of the outer folder, which SetPath makes stale before it is taken. Showing
    // it would put "sub" and "a.gi" into the rows of an empty folder.
    model.RefreshTick();
    model.SetPath(tmp / "sub");
    model.TakeListing();
    EXPECT_EQ(Captions(), std::vector<std::string>{"..          "});
}

TEST_F(FileListModelTest, RefreshKeepsTheCurrentRowInItsPlace)
{
    namespace fs = std::filesystem;
    for (int i = 10; i < 30; ++i)
        Touch("f" + std::to_string(i) + ".gi");
    model.SetPath(tmp.path());  // "..", f10.gi to f29.gi; 6 rows in view
    // Row 0 is "..", so f10.gi is row 1 and f21.gi row 12. With the top at 10 it stands on the
    // third line.
    model.SetListIndex(12);
    model.SetTopIndex(10);
    ASSERT_EQ(model.FileName(), "f21.gi");

    // Rows come and go above it: it stays on the third line of the view.
    Touch("a.gi");
    model.RefreshIfChanged();
    EXPECT_EQ(model.ListIndex(), 13);
    EXPECT_EQ(model.TopIndex(), 11);
    fs::remove(tmp / "a.gi");
    fs::remove(tmp / "f10.gi");
    fs::remove(tmp / "f11.gi");
    model.RefreshIfChanged();
    EXPECT_EQ(model.FileName(), "f21.gi");
    // Three rows above it are gone, so row 13 becomes 10 and the top goes from 11 to 8; the
    // distance of 2 is kept.
    EXPECT_EQ(model.ListIndex(), 10);
    EXPECT_EQ(model.TopIndex(), 8);
    // Below it, nothing moves.
    Touch("z.gi");
    model.RefreshIfChanged();
    EXPECT_EQ(model.ListCount(), 20);
    EXPECT_EQ(model.ListIndex(), 10);
    EXPECT_EQ(model.TopIndex(), 8);
}

TEST_F(FileListModelTest, HostRows)
{
    model.SetFillType(kFillManual);
    model.AddItem("one", 7, 0);
    model.AddItem("two", 7, 0);
    model.AddItem("three", 7, 0);
    // The first row added to an empty list becomes current, and later ones leave it so.
    EXPECT_EQ(model.ListIndex(), 0);
    EXPECT_TRUE(model.Selected(0));
    EXPECT_FALSE(model.Selected(1));
    EXPECT_FALSE(model.Selected(2));
    // The last argument is the position to insert at; without it a row goes to the end.
    model.AddItem("zero", 7, 0, 0);
    EXPECT_EQ(model.List(0), "zero");
    EXPECT_EQ(model.List(1), "one");
    EXPECT_EQ(model.List(5), "");
    EXPECT_EQ(model.List(-1), "");
    EXPECT_FALSE(model.Selected(-3));
    // Removing row 1 twice takes "one" and then "two", which has moved up into its place.
    model.RemoveItem(1);
    model.RemoveItem(1);
    EXPECT_EQ(model.ListCount(), 2);
    EXPECT_EQ(model.ListIndex(), -1);
    // An index past the end removes nothing.
    model.RemoveItem(5);
    EXPECT_EQ(model.ListCount(), 2);
    model.RemoveItem(0);
    model.RemoveItem(0);
    EXPECT_EQ(model.ListCount(), 0);
    EXPECT_EQ(model.ListIndex(), -1);

    model.SetFillType(kFillAutomatic);
    model.AddItem("ignored", 7, 0);
    EXPECT_EQ(model.FindPatternIndex("x"), -1);
}

TEST_F(FileListModelTest, SelectionScrollsIntoView)
{
    model.SetFillType(kFillManual);
    for (int i = 0; i < 20; ++i)
        model.AddItem("row" + std::to_string(i), 7, 0);
    // 20 rows less the 6 in view leave 14 as the last top row; a page is 5, one less than the
    // view, so one row stays in sight.
    EXPECT_EQ(view.max, 14);
    EXPECT_EQ(view.large, 5);
    view.clicks = 0;
    model.SetListIndex(10);
    // Scrolls only as far as needed: row 10 lands on the last line, 10 - 5 = 5. Going back to row
    // 2 puts it on the first line.
    EXPECT_EQ(model.TopIndex(), 5);
    model.SetListIndex(10);
    // Choosing the row that is already current still raises a click.
    EXPECT_EQ(view.clicks, 2);
    model.SetListIndex(2);
    EXPECT_EQ(model.TopIndex(), 2);
    model.SetTopIndex(100);
    EXPECT_EQ(model.TopIndex(), 14);
    model.SetTopIndex(-5);
    EXPECT_EQ(model.TopIndex(), 0);
    model.SetListIndex(99);  // only stored
    EXPECT_EQ(model.ListIndex(), 99);
    EXPECT_EQ(model.FileName(), "");
}

TEST_F(FileListModelTest, PatternPictures)
{
    model.SetFillType(kFillManual);
    model.SetPattern("*.gi;*.GAI");
    model.SetPatternDib("*.GI", 5);
    model.SetPatternDib("*.gai", 6);
    model.SetPatternDib("*.png", 7);
    EXPECT_EQ(model.GetPatternDib("*.Gi"), 5);
    EXPECT_EQ(model.GetPatternDib("*.gai"), 6);
    // The pattern has no "*.png" entry, so the picture set for it was not kept.
    EXPECT_EQ(model.GetPatternDib("*.png"), 0);
    model.SetPattern("");
    // With an empty pattern, the empty text is found as entry 0, although splitting it gives no
    // entries.
    EXPECT_EQ(model.FindPatternIndex(""), 0);
    EXPECT_EQ(model.GetItemDib(7), 0);
}

} // namespace

namespace {

TEST_F(FileListModelTest, ANavigationShowsItsFolderOnceListedAndTheLastOneWins)
{
    namespace fs = std::filesystem;
    fs::create_directories(tmp / "games/mods");
    fs::create_directories(tmp / "other");
    Touch("games/a.gi");
    Touch("games/mods/m.gi");
    model.SetPath(tmp / "games");
    const std::vector<std::string> games = {kParentCaption, "mods", "a.gi"};
    ASSERT_EQ(Captions(), games);
    // Setting up may have counted a listing already; from here the totals passed to ShowListed
    // start at one.
    view.listed = 0;
    {
        // Holds the listing back until Release, so the state in between can be examined without a
        // race.
        ListingGate gate(model);
        model.SetListIndex(1);
        view.changes = view.clicks = 0;
        model.ChangeFolder();
        // Until the folder is listed the list is the one the user acts on.
        EXPECT_TRUE(model.NavigationPending());
        EXPECT_EQ(model.Path(), tmp / "games");
        EXPECT_EQ(Captions(), games);
        EXPECT_EQ(view.changes + view.clicks, 0);
        model.RefreshIfChanged();
        EXPECT_EQ(view.clicks, 0) << "no refresh of the folder being left";
        // Must come before ShowListed, which would otherwise wait for a held listing until its
        // deadline.
        gate.Release();
        ShowListed(1);
    }
    EXPECT_FALSE(model.NavigationPending());
    EXPECT_EQ(model.Path(), tmp / "games/mods");
    EXPECT_EQ(Captions(), (std::vector<std::string>{kParentCaption, "m.gi"}));
    // Going down into a folder starts at its first row, unlike going up, where the folder left is
    // current.
    EXPECT_EQ(model.ListIndex(), 0);
    EXPECT_EQ(view.changes, 1);
    {
        ListingGate gate(model);
        model.ChangeFolder();  // ".."
        gate.Release();
        ShowListed(2);
    }
    EXPECT_EQ(model.Path(), tmp / "games");
    EXPECT_EQ(model.FolderName(), "mods") << "the folder left is current";
    EXPECT_EQ(view.changes, 2);

    // A navigation started while one lists replaces it.
    {
        ListingGate gate(model);
        model.SetPath(tmp / "games/mods");
        model.SetPath(tmp / "other");
        gate.Release();
        // Both navigations are listed, which takes the total from 2 to 4, but only the second is
        // shown and raises one change.
        ShowListed(4);
    }
    EXPECT_EQ(model.Path(), tmp / "other");
    EXPECT_EQ(Captions(), std::vector<std::string>{kParentCaption});
    EXPECT_EQ(view.changes, 3);
    // With its result already shown, another call has nothing to do and raises no second change.
    model.ListingReady();
    EXPECT_EQ(view.changes, 3);
}

TEST_F(FileListModelTest, ACurrentFileGoneLeavesItsNeighbourOnItsLine)
{
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        int32_t index;  // of the current row, on the third line of the view
        std::function<void()> change;
        const char* current;
    } cases[] = {
        {"deleted", 12, [&] { fs::remove(tmp / "f21.gi"); }, "f22.gi"},
        {"renamed", 12, [&] { fs::rename(tmp / "f21.gi", tmp / "z.gi"); }, "f22.gi"},
        {"the last deleted", 20, [&] { fs::remove(tmp / "f29.gi"); }, "f28.gi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty folder, since the one before leaves its own files behind,
        // such as z.gi.
        for (const auto& e : fs::directory_iterator(tmp.path()))
            fs::remove(e.path());
        for (int i = 10; i < 30; ++i)
            Touch("f" + std::to_string(i) + ".gi");
        model.SetPath(tmp.path());  // "..", f10.gi to f29.gi; 6 rows in view
        // For row 12 this gives top 10. For row 20 it asks for 18, but 21 rows with 6 in view
        // allow 15 at most.
        model.SetTopIndex(c.index - 2);
        model.SetListIndex(c.index);
        // Read back because the request may have been clamped; the check below compares with the
        // line the row really had.
        const int32_t top = model.TopIndex();
        c.change();
        model.RefreshIfChanged();
        // A rename counts as a deletion: the list does not follow the file to its new name but
        // takes the next row. After the last file there is none, so the one before it becomes
        // current.
        EXPECT_EQ(model.FileName(), c.current);
        // In the last case f28.gi is row 19 and the top falls from 15 to 14, so the distance stays
        // 5.
        EXPECT_EQ(model.ListIndex() - model.TopIndex(), c.index - top);
        EXPECT_EQ(model.Selected(model.ListIndex()), true);
    }
}

TEST_F(FileListModelTest, AShownFolderGoneGivesWayToTheNearestThatExists)
{
    namespace fs = std::filesystem;
    fs::create_directories(tmp / "a/b/c");
    Touch("a/x.gi");
    model.SetPath(tmp / "a/b/c");
    view.changes = 0;
    fs::remove_all(tmp / "a/b");
    model.RefreshIfChanged();
    // Both c and its parent b are gone, so the climb ends at a, with a single change raised for
    // the whole way.
    EXPECT_EQ(model.Path(), tmp / "a");
    EXPECT_EQ(Captions(), (std::vector<std::string>{kParentCaption, "x.gi"}));
    EXPECT_EQ(model.ListIndex(), 0);
    EXPECT_EQ(view.changes, 1);

    // The timer's refresh, the folder renamed.
    fs::create_directory(tmp / "a/old");
    model.SetPath(tmp / "a/old");
    view.changes = 0;
    fs::rename(tmp / "a/old", tmp / "a/new");
    model.RefreshTick();
    // The tick itself moves to the parent; no TakeListing is needed as it is for changes inside a
    // folder. The renamed folder is not followed and is just a row of its parent.
    EXPECT_EQ(model.Path(), tmp / "a");
    EXPECT_EQ(Captions(), (std::vector<std::string>{kParentCaption, "new", "x.gi"}));
    EXPECT_EQ(view.changes, 1);
    model.RefreshTick();
    EXPECT_FALSE(model.ListingPending()) << "the folder is listed and watched";
}

} // namespace
