#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <QKeyEvent>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "formats/gi_encode.h"
#include "formats/imagebuf.h"
#include "formats/plugins.h"
#include "main_window_fixture.h"
#include "platform/ui/controls.h"
#include "services/files.h"
#include "services/ui/res_icons.h"
#include "services/work.h"
#include "support/listing_gate.h"
#include "support/pkg_builder.h"
#include "support/render_png.h"
#include "support/sound_files.h"

namespace {

namespace fs = std::filesystem;

// A small opaque picture as a GI stream of frame type 0.
ByteBuf MakeGI(int w, int h, uint8_t shade)
{
    ImageBuf picture;
    picture.Width = w;
    picture.Height = h;
    picture.Buf.resize(static_cast<size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        picture.Buf[static_cast<size_t>(i * 4)] = static_cast<uint8_t>(shade + i * 8);
        picture.Buf[static_cast<size_t>(i * 4 + 1)] = static_cast<uint8_t>(255 - i * 4);
        picture.Buf[static_cast<size_t>(i * 4 + 2)] = shade;
        picture.Buf[static_cast<size_t>(i * 4 + 3)] = 255;
    }
    ByteBuf out;
    EXPECT_GT(GI_Create(out, picture, 0, 0, false), 0);
    return out;
}

void WriteFile(const std::string& path, const ByteBuf& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ByteBuf Text(const std::string& text) { return ByteBuf(text.begin(), text.end()); }

void Key(QWidget& target, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&target, &release);
}

class BrowserTest : public MainWindowTest {
protected:
    BrowserTest()
    {
        fs::create_directories(game() + "/maps/deep");
        WriteFile(game() + "/ship.gi", MakeGI(6, 4, 40));
        WriteFile(game() + "/other.gi", MakeGI(3, 5, 90));
        shipGI = MakeGI(5, 3, 120);
        ByteBuf tiny = MakeGI(2, 2, 200);
        const std::vector<PkgNode> tree = {
            {"a", PKG_Folder, {}, {{"b", PKG_Folder, {}, {{"inner.gi", PKG_Stored, tiny, {}}}},
                                  {"note.txt", PKG_Stored, Text("hello"), {}}}},
            {"z", PKG_Folder, {}, {}},
            {"X.GI", PKG_Packed, shipGI, {}},
            {"readme.txt", PKG_Stored, Text("text of 22 bytes here!"), {}},
            {"noext", PKG_Stored, Text("zz"), {}},
            {"two.gi", PKG_Stored, tiny, {}},
        };
        EXPECT_TRUE(WritePkgArchive(pkgPath(), tree));
    }

    std::string game() const { return root / "game"; }
    std::string pkgPath() const { return game() + "/data.pkg"; }

    // Starts the window on the game folder.
    void Open()
    {
        Start();
        f().lstFiles->SetPath(game());
        ASSERT_EQ(f().lstFiles->Path(), game());
    }

    int32_t Row(FileListBox& list, const std::string& caption)
    {
        for (int32_t r = 0; r < list.ListCount(); ++r)
            if (list.List(r) == caption)
                return r;
        ADD_FAILURE() << "no row " << caption;
        return -1;
    }

    // Selects a row as the keyboard does (Click follows).
    void Select(FileListBox& list, const std::string& caption) { list.SetListIndex(Row(list, caption)); }
    void Enter(FileListBox& list) { Key(list, Qt::Key_Return, "\r"); }

    // The archive open in view 1.
    void EnterArchive()
    {
        Open();
        Select(*f().lstFiles, "data.pkg");
        Enter(*f().lstFiles);
        ASSERT_EQ(f().CurrentView(), 1);
    }

    std::string PathBox() { return C<TextBox>("txtPath").Text(); }

    // Counts the clicks a button gets.
    int& Clicks(const char* name)
    {
        int& count = clicks[name];
        QObject::connect(&C<StyleButton>(name), &StyleButton::Click, [&count] { ++count; });
        return count;
    }

    ByteBuf shipGI;
    std::map<std::string, int> clicks;
};

TEST(BrowserRules, ShortcutTable)
{
    const struct {
        int16_t key;
        const char* button;
    } cases[] = {
        {'\\', "cmdRoot"},      {27, "cmdAbort"},           {'s', "cmdSavePNG"},     {'a', "cmdSaveAllPNG"},
        {'j', "cmdSaveJPG"},    {'p', "cmdPacker"},         {'u', "cmdUnPacker"},    {'e', "cmdExtract"},
        {'g', "cmdCopyGICR"},   {'v', "cmdCopyGAICR"},      {'b', "cmdCopyGAICRAll"}, {'n', "cmdCopyAnimCR"},
        {'m', "cmdCopyAnimCRAll"}, {'-', "cmdZoomOut"},     {'=', "cmdZoomIn"},      {'+', "cmdZoomIn"},
        {' ', "cmdPlay"},       {'S', nullptr},             {'A', nullptr},          {'x', nullptr},
        {'1', nullptr},         {8, nullptr},               {13, nullptr},
    };
    for (const auto& c : cases) {
        const char* got = Browser_ShortcutButton(c.key);
        if (!c.button)
            EXPECT_EQ(got, nullptr) << c.key;
        else
            EXPECT_STREQ(got, c.button) << c.key;
    }
}

TEST(BrowserRules, PathsAndRows)
{
    EXPECT_EQ(Browser_JoinPath("/", "x.gi"), "/x.gi");
    EXPECT_EQ(Browser_JoinPath("/home/u", "x.gi"), "/home/u/x.gi");
    EXPECT_EQ(Browser_VolumeRoot(""), "");
    EXPECT_EQ(Browser_VolumeRoot("/"), "/");
    EXPECT_EQ(PKG_ItemKind(PKG_Folder), 1);
    EXPECT_EQ(PKG_ItemKind(PKG_Stored), 2);
    EXPECT_EQ(PKG_ItemKind(PKG_Packed), 2);
    EXPECT_EQ(PKG_ItemKind(0), 0);
    EXPECT_EQ(PKG_ItemKind(7), 0);
    EXPECT_EQ(PKG_NameExt("a.b.GI"), "GI");
    EXPECT_EQ(PKG_NameExt("noext"), "");
    EXPECT_EQ(PKG_DisplayPath("a\\b\\c.gi"), "a/b/c.gi");
    EXPECT_EQ(PKG_ParentDir("a\\b"), "a");
    EXPECT_EQ(PKG_ParentDir("a"), "");
}

TEST_F(BrowserTest, NumberKeysSwitchViewsFromAnyPageAndView)
{
    Open();
    f().SelectPage(kPageHAIEditor);
    Key(*f().lstFiles, Qt::Key_2, "2");
    EXPECT_EQ(f().CurrentView(), 1);
    EXPECT_TRUE(f().lstFiles->isHidden());
    EXPECT_FALSE(f().lstPKG->isHidden());
    Key(*f().lstPKG, Qt::Key_3, "3");
    EXPECT_EQ(f().CurrentView(), 2);
    Key(*f().lstDAT, Qt::Key_1, "1");
    EXPECT_EQ(f().CurrentView(), 0);
    EXPECT_FALSE(f().lstFiles->isHidden());
    EXPECT_TRUE(f().lstDAT->isHidden());
    EXPECT_EQ(f().CurrentPage(), kPageHAIEditor);

    // The tabs: the selected one on top, then the lower indexes above the higher.
    f().SelectView(1);
    const QObjectList& stack = f().cmdFileView[0]->parentWidget()->children();
    const auto at = [&](int i) { return stack.indexOf(f().cmdFileView[static_cast<size_t>(i)]); };
    EXPECT_LT(at(2), at(0));
    EXPECT_LT(at(0), at(1));
}

TEST_F(BrowserTest, LetterKeysActOnEnabledVisibleButtonsOfTheViewerOnly)
{
    Open();
    Select(*f().lstFiles, "ship.gi");
    ASSERT_TRUE(C<StyleButton>("cmdSavePNG").isEnabled());
    int& save = Clicks("cmdSavePNG");
    int& zoomIn = Clicks("cmdZoomIn");
    int& zoomOut = Clicks("cmdZoomOut");
    int& play = Clicks("cmdPlay");

    Key(*f().lstFiles, Qt::Key_S, "S", Qt::ShiftModifier);
    EXPECT_EQ(save, 0);
    Key(*f().lstFiles, Qt::Key_S, "s");
    EXPECT_EQ(save, 1);

    const int32_t zoom = f().viewer.m_lZoom;
    Key(*f().lstFiles, Qt::Key_Plus, "+");
    Key(*f().lstFiles, Qt::Key_Equal, "=");
    EXPECT_EQ(zoomIn, 2);
    EXPECT_GT(f().viewer.m_lZoom, zoom);

    C<StyleButton>("cmdZoomOut").SetEnabled(false);
    Key(*f().lstFiles, Qt::Key_Minus, "-");
    EXPECT_EQ(zoomOut, 0);

    // A single picture: Play is off, so Space does nothing; on, it plays.
    ASSERT_FALSE(C<StyleButton>("cmdPlay").isEnabled());
    Key(*f().lstFiles, Qt::Key_Space, " ");
    EXPECT_EQ(play, 0);
    C<StyleButton>("cmdPlay").SetEnabled(true);
    Key(*f().lstFiles, Qt::Key_Space, " ");
    EXPECT_EQ(play, 1);

    // Esc aborts while Abort is on.
    int& abort = Clicks("cmdAbort");
    Key(*f().lstFiles, Qt::Key_Escape, "");
    EXPECT_EQ(abort, 0);
    C<StyleButton>("cmdAbort").SetEnabled(true);
    Key(*f().lstFiles, Qt::Key_Escape, "");
    EXPECT_EQ(abort, 1);
    C<StyleButton>("cmdAbort").SetEnabled(false);
    g_bAbort = false;

    // A hidden button takes no key either.
    C<StyleButton>("cmdSavePNG").hide();
    Key(*f().lstFiles, Qt::Key_S, "s");
    EXPECT_EQ(save, 1);
    C<StyleButton>("cmdSavePNG").show();

    // No letter acts on another page or in the DAT view.
    f().SelectPage(kPageDATEditor);
    Key(*f().lstFiles, Qt::Key_S, "s");
    EXPECT_EQ(save, 1);
    f().SelectPage(kPageViewer);
    f().SelectView(2);
    int16_t s = 's';
    f().browser.lstFiles_KeyPress(s);
    EXPECT_EQ(save, 1);
    f().SelectView(0);
    Key(*f().lstFiles, Qt::Key_S, "s");
    EXPECT_EQ(save, 2);
}

TEST_F(BrowserTest, SelectingFilesOpensEachOnceAndSwitchingViewsOpensNothing)
{
    Open();
    Select(*f().lstFiles, "ship.gi");
    EXPECT_EQ(f().viewer.m_sCurFile, game() + "/ship.gi");
    const uint64_t shown = f().viewer.PreviewSerial();
    EXPECT_EQ(C<Label>("lblFiles").Caption(), " Объектов: 4  |  Размер: " +
                                                  std::to_string(fs::file_size(game() + "/ship.gi")) + " байт");
    Select(*f().lstFiles, "ship.gi");
    EXPECT_EQ(f().viewer.PreviewSerial(), shown);

    // In the archive view an entry is previewed; back in the file view the selected
    // file row is not opened again by the switch.
    Select(*f().lstFiles, "data.pkg");
    Enter(*f().lstFiles);
    ASSERT_EQ(f().CurrentView(), 1);
    EXPECT_EQ(f().viewer.PreviewSerial(), shown);
    Select(*f().lstPKG, "two.gi");
    const uint64_t entry = f().viewer.PreviewSerial();
    EXPECT_GT(entry, shown);
    Key(*f().lstPKG, Qt::Key_1, "1");
    EXPECT_EQ(f().CurrentView(), 0);
    EXPECT_EQ(f().viewer.PreviewSerial(), entry);
    EXPECT_EQ(f().viewer.m_sCurFile, "two.gi");
    EXPECT_EQ(PathBox(), game());
    Key(*f().lstFiles, Qt::Key_2, "2");
    EXPECT_EQ(f().viewer.PreviewSerial(), entry);
    EXPECT_FALSE(C<StyleButton>("cmdExtract").isHidden());
    Key(*f().lstPKG, Qt::Key_1, "1");
    EXPECT_TRUE(C<StyleButton>("cmdExtract").isHidden());

    // Another file row opens.
    Select(*f().lstFiles, "other.gi");
    EXPECT_EQ(f().viewer.m_sCurFile, game() + "/other.gi");
}

// A file without a preview leaves a picture in view, with its status and tools; a sound,
// which shows nothing, ends, so the status line and Play tell of nothing.
TEST_F(BrowserTest, AFileWithoutAPreviewEndsASoundButLeavesAPicture)
{
    const auto wav = MakeSound(kWavFormat, 44100, 1, 0.5);
    ASSERT_FALSE(wav.empty());
    WriteFile(game() + "/tone.wav", ByteBuf(wav.begin(), wav.end()));
    WriteFile(game() + "/gone.gi", MakeGI(2, 2, 10));
    Open();
    ViewerPage& v = f().viewer;
    Label& info = C<Label>("lblInfo");
    StyleButton& play = C<StyleButton>("cmdPlay");
    IntervalTimer& anim = f().Tmr("tmrAnim");
    const struct {
        const char* row;
        const char* what;
    } cases[] = {
        {"data.pkg", "an archive"},
        {"data.pkg", "the archive already open"},
        {"gone.gi", "a file gone since the listing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Select(*f().lstFiles, "tone.wav");
        ASSERT_EQ(v.m_File.Kind, PluginKind::Sound);
        EXPECT_EQ(info.Caption(), "Тип: WAV  |  Частота: 44100 Hz");
        v.cmdPlay_Click();
        ASSERT_TRUE(anim.Enabled());
        if (std::string(c.row) == "gone.gi")
            fs::remove(game() + "/gone.gi");
        Select(*f().lstFiles, c.row);
        EXPECT_EQ(v.m_File.Kind, PluginKind::Empty);
        EXPECT_EQ(info.Caption(), "");
        EXPECT_FALSE(play.isEnabled());
        EXPECT_FALSE(anim.Enabled()) << "the sound stops";
        EXPECT_EQ(f().CurrentView(), 0);
    }

    Select(*f().lstFiles, "ship.gi");
    const uint64_t shown = v.PreviewSerial();
    const std::string status = info.Caption();
    Select(*f().lstFiles, "data.pkg");
    EXPECT_EQ(v.PreviewSerial(), shown);
    EXPECT_EQ(v.m_sCurFile, game() + "/ship.gi");
    EXPECT_EQ(info.Caption(), status);
    EXPECT_TRUE(C<StyleButton>("cmdSavePNG").isEnabled());
}

TEST_F(BrowserTest, DoubleClickedArchiveShowsItsRoot)
{
    Open();
    Select(*f().lstFiles, "data.pkg");
    Enter(*f().lstFiles);
    EXPECT_EQ(f().CurrentView(), 1);
    EXPECT_NE(f().archive.m_hPkg, 0);
    EXPECT_EQ(PathBox(), pkgPath());
    FileListBox& pkg = *f().lstPKG;
    ASSERT_EQ(pkg.ListCount(), 7);
    const char* rows[] = {"..", "a", "z", "noext", "readme.txt", "two.gi", "X.GI"};
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(pkg.List(r), rows[r]) << r;
    EXPECT_EQ(pkg.ListIndex(), 0);
    EXPECT_EQ(C<Label>("lblFiles").Caption(), " Объектов: 6");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BrowserTest, UnreadableArchiveShowsAccessDeniedAndStays)
{
    Open();
    ::chmod(root.path().c_str(), 0755);
    ::chmod(pkgPath().c_str(), 0);
    // Root reads anything: the check is made as nobody.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot)
        ::setfsuid(65534);
    Select(*f().lstFiles, "data.pkg");
    Enter(*f().lstFiles);
    if (asRoot)
        ::setfsuid(0);
    EXPECT_EQ(f().CurrentView(), 0);
    EXPECT_EQ(f().archive.m_hPkg, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File access denied.");
    EXPECT_EQ(messages.shown[0].title, "Error");
    ::chmod(pkgPath().c_str(), 0644);
    // Readable again, the next double-click opens it.
    Enter(*f().lstFiles);
    EXPECT_EQ(f().CurrentView(), 1);
}

TEST_F(BrowserTest, IntoFoldersAndBackOutSelectsTheFolderLeft)
{
    EnterArchive();
    FileListBox& pkg = *f().lstPKG;
    Select(pkg, "a");
    EXPECT_EQ(C<Label>("lblFiles").Caption(), " Объектов: 6");
    EXPECT_TRUE(C<StyleButton>("cmdExtract").isEnabled());
    Enter(pkg);
    EXPECT_EQ(f().archive.m_sPkgDir, "a");
    EXPECT_EQ(PathBox(), pkgPath() + "/a");
    EXPECT_FALSE(C<StyleButton>("cmdExtract").isEnabled());
    Select(pkg, "b");
    Enter(pkg);
    EXPECT_EQ(f().archive.m_sPkgDir, "a\\b");
    EXPECT_EQ(PathBox(), pkgPath() + "/a/b");
    EXPECT_EQ(C<Label>("lblFiles").Caption(), " Объектов: 1");
    Key(pkg, Qt::Key_Backspace, "\b");
    EXPECT_EQ(PathBox(), pkgPath() + "/a");
    EXPECT_EQ(pkg.List(pkg.ListIndex()), "b");
    emit C<StyleButton>("cmdSub").Click();
    EXPECT_EQ(PathBox(), pkgPath());
    EXPECT_EQ(f().archive.m_sPkgDir, "");
    EXPECT_EQ(pkg.List(pkg.ListIndex()), "a");

    // Root from deep inside; nothing at the root.
    Enter(pkg);
    Select(pkg, "b");
    Enter(pkg);
    Key(pkg, Qt::Key_Backslash, "\\");
    EXPECT_EQ(f().archive.m_sPkgDir, "");
    EXPECT_EQ(PathBox(), pkgPath());
    EXPECT_EQ(pkg.ListIndex(), 0);

    // Typing into the path box changes nothing here.
    TextBox& path = C<TextBox>("txtPath");
    path.setFocus();
    for (QWidget* w : path.findChildren<QWidget*>()) {
        Key(*w, Qt::Key_X, "x");
        Key(*w, Qt::Key_End, "");
        Key(*w, Qt::Key_Backspace, "\b");
        Key(*w, Qt::Key_Home, "");
        Key(*w, Qt::Key_Delete, "");
    }
    EXPECT_EQ(path.Text(), pkgPath());
}

TEST_F(BrowserTest, UpWhereTheFolderLeftIsMissingKeepsTheSelection)
{
    EnterArchive();
    f().archive.PKG_ShowFolder("gone\\deeper");
    f().lstPKG->SetListIndex(0);
    f().archive.lstPKG_DblClick();
    EXPECT_EQ(f().archive.m_sPkgDir, "gone");
    EXPECT_EQ(f().lstPKG->ListIndex(), 0);
}

TEST_F(BrowserTest, BackspaceAtTheRootLeavesTheArchive)
{
    EnterArchive();
    Select(*f().lstPKG, "two.gi");
    const std::string shown = f().viewer.m_sCurFile;
    Key(*f().lstPKG, Qt::Key_Backspace, "\b");
    EXPECT_EQ(f().CurrentView(), 0);
    EXPECT_EQ(f().archive.m_hPkg, 0);
    EXPECT_EQ(f().archive.m_sPkgPath, "");
    EXPECT_EQ(f().lstPKG->ListCount(), 0);
    EXPECT_EQ(f().viewer.m_sCurFile, shown);

    // With no archive open, Backspace in the archive view only returns to the files.
    Key(*f().lstFiles, Qt::Key_2, "2");
    Key(*f().lstPKG, Qt::Key_Backspace, "\b");
    EXPECT_EQ(f().CurrentView(), 0);
    EXPECT_EQ(f().lstFiles->Path(), game());
}

TEST_F(BrowserTest, BackspaceInTheFileViewGoesUpToo)
{
    Open();
    f().lstFiles->SetPath(game() + "/maps/deep");
    Key(*f().lstFiles, Qt::Key_Backspace, "\b");
    EXPECT_EQ(f().lstFiles->Path(), game() + "/maps");
    EXPECT_EQ(f().lstFiles->FolderName(), "deep");
    EXPECT_EQ(PathBox(), game() + "/maps");
    Key(*f().lstFiles, Qt::Key_Backspace, "\b");
    EXPECT_EQ(f().lstFiles->Path(), game());
    EXPECT_EQ(f().lstFiles->FolderName(), "maps");
    EXPECT_EQ(g_Options.Dir, game());
}

TEST_F(BrowserTest, UpGoesFromTheFolderBeingEntered)
{
    Open();
    FileListBox& files = *f().lstFiles;
    const auto backspace = [&] { Key(files, Qt::Key_Backspace, "\b"); };
    // Two quick clicks: the second is a double-click.
    const auto upButton = [&] { ClickOn(C<StyleButton>("cmdSub")); };
    const auto enterMaps = [&] {
        Select(files, "maps");
        Enter(files);
    };
    const struct {
        const char* what;
        std::string from;
        std::function<void()> first, second;
    } cases[] = {
        {"BackSpace twice", game() + "/maps/deep", backspace, backspace},
        {"the up button twice", game() + "/maps/deep", upButton, upButton},
        {"Enter on a folder, then BackSpace", game(), enterMaps, backspace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        files.SetPath(c.from);
        Advance(1000);
        {
            ListingGate gate(files.Model());
            c.first();
            c.second();
            EXPECT_TRUE(files.Model().NavigationPending());
            EXPECT_EQ(PathBox(), game()) << "the folder being entered";
            EXPECT_FALSE(C<StyleButton>("cmdPacker").isVisibleTo(&f())) << "no folder chosen in it yet";
            gate.Release();
            files.Model().TakeListing();
        }
        EXPECT_EQ(files.Path(), game());
        EXPECT_EQ(files.FolderName(), "maps") << "the folder left is current";
        EXPECT_EQ(g_Options.Dir, game());
    }
}

TEST_F(BrowserTest, EntryIconsFollowTheFilePatterns)
{
    EnterArchive();
    FileListBox& pkg = *f().lstPKG;
    const struct {
        const char* row;
        HDIB dib;
    } cases[] = {
        {"..", g_dibIcons[kIconFolderUp]},  {"a", g_dibIcons[kIconFolder]},   {"readme.txt", g_dibIcons[kIconNULL]},
        {"X.GI", g_dibIcons[kIconGI]},      {"two.gi", g_dibIcons[kIconGI]}, {"noext", g_dibIcons[kIconNULL]},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.dib, 0) << c.row;
        EXPECT_EQ(pkg.Model().Rows()[static_cast<size_t>(Row(pkg, c.row))].hDib, c.dib) << c.row;
    }
    // Only row 0 leads up: a folder named ".." is a folder.
    EXPECT_EQ(f().archive.PKG_ItemIcon(" .. ", PKG_Folder), g_dibIcons[kIconFolder]);
}

TEST_F(BrowserTest, AFolderNamedDotDotIsShownAndWalkedAsAFolder)
{
    ASSERT_TRUE(WritePkgArchive(game() + "/dots.pkg", {{"..", PKG_Folder, {}, {{"in.txt", PKG_Stored, Text("in"), {}}}},
                                                      {"f.txt", PKG_Stored, Text("f"), {}}}));
    Open();
    Select(*f().lstFiles, "dots.pkg");
    Enter(*f().lstFiles);
    ASSERT_EQ(f().CurrentView(), 1);
    FileListBox& pkg = *f().lstPKG;
    ASSERT_EQ(pkg.ListCount(), 3);
    EXPECT_EQ(pkg.List(1), "..");
    EXPECT_EQ(pkg.Model().Rows()[1].hDib, g_dibIcons[kIconFolder]);
    pkg.SetListIndex(1);
    EXPECT_TRUE(C<StyleButton>("cmdExtract").isEnabled());
    Enter(pkg);
    EXPECT_EQ(f().archive.m_sPkgDir, "..");
    EXPECT_EQ(PathBox(), game() + "/dots.pkg/..");
    ASSERT_EQ(pkg.ListCount(), 2);
    EXPECT_EQ(pkg.List(1), "in.txt");
    Key(pkg, Qt::Key_Backspace, "\b");
    EXPECT_EQ(f().archive.m_sPkgDir, "");
    EXPECT_EQ(pkg.ListIndex(), 1) << "the folder left";
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BrowserTest, LongPathsListToTheBottom)
{
    // 64 folders of 60-character names over 2000 files: their paths take many times the archive.
    ASSERT_TRUE(WritePkgArchive(game() + "/long.pkg", PkgLongPathTree(2000)));
    Open();
    Select(*f().lstFiles, "long.pkg");
    Enter(*f().lstFiles);
    ASSERT_EQ(f().CurrentView(), 1);
    FileListBox& pkg = *f().lstPKG;
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(pkg.ListCount(), 2) << i;
        pkg.SetListIndex(1);
        Enter(pkg);
    }
    EXPECT_EQ(pkg.ListCount(), 2001);
    EXPECT_EQ(f().archive.m_sPkgDir.size(), 64u * 61 - 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BrowserTest, FoldersTheViewCannotShowAreToldOnEntering)
{
    // The root lists itself: that folder is not shown, and the view says so.
    PKG_Item self;
    self.Name = "self";
    self.Type = PKG_Folder;
    self.Offset = 4;
    int32_t h = PKG_Create(game() + "/loop.pkg");
    ASSERT_TRUE(PKG_WriteDir(h, 4, PKG_ItemList{{self}}));
    PKG_Close(h);
    Open();
    Select(*f().lstFiles, "loop.pkg");
    Enter(*f().lstFiles);
    ASSERT_EQ(f().CurrentView(), 1);
    EXPECT_EQ(f().lstPKG->ListCount(), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Some folders of the archive are not shown: their blocks loop, overlap others or lie too deep.");
    EXPECT_EQ(messages.shown[0].title, "Error");
}

TEST_F(BrowserTest, PackedEntryPreviewsItsPixelsOnce)
{
    EnterArchive();
    Select(*f().lstPKG, "X.GI");
    const ViewerPage& viewer = f().viewer;
    ASSERT_EQ(viewer.m_File.Kind, PluginKind::Pictures);
    ASSERT_EQ(viewer.m_File.Count, 1);
    EXPECT_EQ(viewer.m_sCurFile, "X.GI");
    EXPECT_EQ(f().archive.m_bufEntry, shipGI);
    PluginData expected = Plugin_OpenBuf(shipGI);
    ASSERT_EQ(expected.Count, 1);
    const ImageBuf got = ImageBuf_FromDIB(viewer.m_File.Handles[0]);
    const ImageBuf want = ImageBuf_FromDIB(expected.Handles[0]);
    EXPECT_EQ(got.Width, 5);
    EXPECT_EQ(got.Height, 3);
    EXPECT_EQ(got.Buf, want.Buf);
    Plugin_Free(expected);
    EXPECT_EQ(C<Label>("lblFiles").Caption(), " Объектов: 6  |  Размер: " + std::to_string(shipGI.size()) + " байт");

    const uint64_t serial = viewer.PreviewSerial();
    Select(*f().lstPKG, "X.GI");
    EXPECT_EQ(viewer.PreviewSerial(), serial);
    Select(*f().lstPKG, "two.gi");
    EXPECT_GT(viewer.PreviewSerial(), serial);
    const uint64_t other = viewer.PreviewSerial();
    Select(*f().lstPKG, "X.GI");
    EXPECT_GT(viewer.PreviewSerial(), other);

    // A folder row shows the count alone and previews nothing.
    const uint64_t before = viewer.PreviewSerial();
    Select(*f().lstPKG, "z");
    EXPECT_EQ(C<Label>("lblFiles").Caption(), " Объектов: 6");
    EXPECT_EQ(viewer.PreviewSerial(), before);
}

TEST_F(BrowserTest, CorruptEntryPreviewsAsEmpty)
{
    // A packed entry whose chunk is overwritten after packing.
    const std::string path = game() + "/bad.pkg";
    ASSERT_TRUE(WritePkgArchive(path, {{"bad.gi", PKG_Packed, shipGI, {}}}));
    ByteBuf bytes;
    ASSERT_GT(File_LoadBuf(path, bytes), 0);
    const size_t record = 4 + kPkgBlockHeader + kPkgEntryBytes;
    for (size_t i = record + 12; i < bytes.size(); ++i)
        bytes[i] = 0xA5;
    WriteFile(path, bytes);
    {
        int32_t h = PKG_Open(path, true);
        PKG_ItemList tree = PkgReadItems(h);
        ASSERT_EQ(tree.Count(), 1);
        ByteBuf probe;
        ASSERT_FALSE(PKG_ReadData(h, probe, tree.Items[0]));
        PKG_Close(h);
    }
    Open();
    Select(*f().lstFiles, "bad.pkg");
    Enter(*f().lstFiles);
    ASSERT_EQ(f().CurrentView(), 1);
    Select(*f().lstPKG, "bad.gi");
    EXPECT_EQ(f().viewer.m_File.Kind, PluginKind::Empty);
    EXPECT_EQ(f().viewer.m_File.Count, 0);
    EXPECT_TRUE(f().archive.m_bufEntry.empty());
}

TEST_F(BrowserTest, RootGoesToTheVolumeRootAndUpToTheParent)
{
    Open();
    f().lstFiles->SetPath(game() + "/maps/deep");
    const std::string volume = Browser_VolumeRoot(game());
    ASSERT_FALSE(volume.empty());
    emit C<StyleButton>("cmdSub").Click();
    EXPECT_EQ(f().lstFiles->Path(), game() + "/maps");
    EXPECT_EQ(f().lstFiles->List(f().lstFiles->ListIndex()), "deep");
    EXPECT_EQ(g_Options.Dir, game() + "/maps");
    EXPECT_EQ(PathBox(), game() + "/maps");
    Key(*f().lstFiles, Qt::Key_Backslash, "\\");
    EXPECT_EQ(f().lstFiles->Path(), volume);
    int changes = 0;
    QObject::connect(f().lstFiles, &FileListBox::Change, [&] { ++changes; });
    emit C<StyleButton>("cmdRoot").Click();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(f().lstFiles->Path(), volume);

    // The path box takes a typed folder on Enter.
    TextBox& path = C<TextBox>("txtPath");
    path.SetText(game());
    path.SetSelStart(3);
    f().browser.txtPath_GotFocus();
    QApplication::processEvents();
    EXPECT_EQ(path.SelStart(), 0);
    EXPECT_EQ(path.SelLength(), static_cast<int>(game().size()));
    int16_t enter = 13;
    f().browser.txtPath_KeyPress(enter);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(f().lstFiles->Path(), game());
    EXPECT_EQ(C<Label>("lblFiles").Caption(), " Объектов: 4");
}

TEST_F(BrowserTest, ViewTabsDoubleClickedChooseThePage)
{
    Open();
    f().SelectPage(kPageSettings);
    EXPECT_TRUE(f().picPage[0]->isHidden());
    EXPECT_FALSE(f().picPage[kPageSettings]->isHidden());
    f().browser.cmdFileView_DblClick(2);
    EXPECT_EQ(f().CurrentPage(), kPageDATEditor);
    f().browser.cmdFileView_DblClick(1);
    EXPECT_EQ(f().CurrentPage(), kPageViewer);
    EXPECT_FALSE(f().picPage[0]->isHidden());
    f().SelectPage(kPageGAIEditor);
    EXPECT_EQ(f().browser.m_lCurPage, kPageGAIEditor);
    f().SelectPage(kPageUnPacker);
    EXPECT_EQ(f().browser.m_lCurPage, kPageGAIEditor);
}

} // namespace

namespace {

// The archive view inside a folder with an entry previewed, and the file view, each
// shown with its current row framed (also PNGs for review, into $TARNWICK_PNG_DIR).
TEST_F(BrowserTest, ArchiveAndFileViewsRendered)
{
    EnterArchive();
    Select(*f().lstPKG, "X.GI");
    QApplication::processEvents();
    QImage shot = Snapshot(f(), "browser_archive_root");
    EXPECT_TRUE(ShowsWhole(shot, *f().lstPKG));
    EXPECT_TRUE(CurrentRowFramed(shot, *f().lstPKG));
    Select(*f().lstPKG, "a");
    Enter(*f().lstPKG);
    Select(*f().lstPKG, "note.txt");
    QApplication::processEvents();
    EXPECT_EQ(C<Label>("lblFiles").Caption(), " Объектов: 2  |  Размер: 5 байт");
    shot = Snapshot(f(), "browser_archive_folder");
    EXPECT_TRUE(CurrentRowFramed(shot, *f().lstPKG));
    Key(*f().lstPKG, Qt::Key_1, "1");
    QApplication::processEvents();
    shot = Snapshot(f(), "browser_files");
    EXPECT_TRUE(ShowsWhole(shot, *f().lstFiles));
    EXPECT_TRUE(CurrentRowFramed(shot, *f().lstFiles));
}

} // namespace

namespace {

void Mouse(QWidget& target, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

TEST_F(BrowserTest, MouseDoubleClickOnAnArchiveRowEntersIt)
{
    Open();
    FileListBox& files = *f().lstFiles;
    const QPoint at(40, 1 + Row(files, "data.pkg") * kFileListRowHeight + 8);
    Mouse(files, QEvent::MouseButtonPress, at);
    Mouse(files, QEvent::MouseButtonRelease, at);
    EXPECT_EQ(f().archive.m_sPkgPath, pkgPath());
    EXPECT_EQ(f().CurrentView(), 0);
    Mouse(files, QEvent::MouseButtonDblClick, at);
    Mouse(files, QEvent::MouseButtonRelease, at);
    EXPECT_EQ(f().CurrentView(), 1);
    EXPECT_EQ(PathBox(), pkgPath());
    EXPECT_EQ(f().lstPKG->ListCount(), 7);
}

} // namespace
