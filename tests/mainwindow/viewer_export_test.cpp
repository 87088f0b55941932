// The zoom ladder and the frame export through the real window.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QTimer>

#include "controls/style_button.h"
#include "controls/xp_slider.h"
#include "formats/gai.h"
#include "formats/imagebuf.h"
#include "main_window_fixture.h"
#include "platform/graphics/vxgf.h"
#include "platform/ui/controls.h"
#include "services/files.h"
#include "services/language.h"
#include "services/work.h"
#include "support/small_disk.h"

namespace {

// A w x h frame whose pixels tell the frame and the place (opaque, 32-bit).
ImageBuf Frame(int32_t w, int32_t h, int32_t index)
{
    // The cast to size_t widens the product before it is multiplied, so a large frame cannot
    // overflow 32-bit arithmetic.
    ImageBuf img;
    img.Width = w;
    img.Height = h;
    img.Buf.resize(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = img.Buf.data() + (static_cast<size_t>(y) * w + x) * 4;
            // For ten frames of 16 x 12 the highest values are 9 * 20 = 180, 15 * 9 = 135 and 11 *
            // 9 = 99, so no byte wraps and no two pixels of the series are equal. From index 13
            // (260), or x or y 29 (261), values would repeat.
            p[0] = static_cast<uint8_t>(index * 20);
            p[1] = static_cast<uint8_t>(x * 9);
            p[2] = static_cast<uint8_t>(y * 9);
            p[3] = 255;
        }
    img.TransType = 1;
    return img;
}

// The window's work display with a record of its labels and a hook on every yield.
class WorkHook : public WorkDisplay {
public:
    // Installs itself as the current work display and keeps the one that was there, which the
    // destructor puts back. The wrapped display is not owned and must outlive the hook.
    explicit WorkHook(WorkDisplay& inner) : inner_(inner) { previous_ = SetWorkDisplay(this); }
    ~WorkHook() override { SetWorkDisplay(previous_); }
    void SetMax(int32_t max) override { inner_.SetMax(max); }
    void SetValue(int32_t value) override { inner_.SetValue(value); }
    void SetLabel(WorkLabel label, const std::string& text) override
    {
        // Empty texts are passed on but not recorded, so the list holds just the captions that
        // were really shown and can be compared as a whole.
        if (label == WorkLabel::Info && !text.empty())
            labels.push_back(text);
        inner_.SetLabel(label, text);
    }
    void Yield() override
    {
        // The count goes up first, so the hook sees 1 on the first yield. The hook runs before the
        // wrapped yield, so what it clicks or queues is in place when the window's own yield runs.
        ++yields;
        if (hook)
            hook(yields);
        inner_.Yield();
    }
    std::vector<std::string> labels;
    std::function<void(int)> hook;
    int yields = 0;

private:
    WorkDisplay& inner_;
    WorkDisplay* previous_ = nullptr;
};

class ExportTest : public MainWindowTest {
protected:
    // The abort flag is global and outlives a window, so a request left by another test would stop
    // the first long job here.
    ExportTest() { g_bAbort = false; }
    ViewerPage& v() { return f().viewer; }

    // Writes n numbered frames as a GAI in the test folder and returns its path. Failures are
    // reported with EXPECT because gtest's ASSERT macros need a function that returns void.
    std::string Gai(const std::string& name, int n, int w = 16, int h = 12)
    {
        std::vector<ImageBuf> frames;
        for (int i = 0; i < n; ++i)
            frames.push_back(Frame(w, h, i));
        ByteBuf out;
        EXPECT_TRUE(GAI_Write(out, 0, 0, w, h, frames, n, false, false, false));
        const std::string path = root / name;
        EXPECT_TRUE(File_SaveBuf(path, out));
        return path;
    }
    std::string Png(const std::string& name, int w, int h)
    {
        // The bitmap handle belongs to this function, which frees it once the file is written.
        const HDIB dib = ImageBuf_ToDIB(Frame(w, h, 1));
        const std::string path = root / name;
        EXPECT_TRUE(VXGF_Write_PNG_File(path.c_str(), dib));
        VXGF_DIB_Free(dib);
        return path;
    }
    // The frame shown, after the deferred draw.
    void ShowFrame(int32_t frame)
    {
        // Moving the slider only queues the draw; moving the manual clock by 5 ms lets the draw
        // timer fire.
        C<XP_Slider>("sldFrame").SetValue(frame);
        Advance(5);
    }
    std::string Out(const std::string& name)
    {
        // Creating a folder that already exists is no error, so the helper can be called for each
        // name in a loop.
        std::filesystem::create_directories(root / "out");
        return root / ("out/" + name);
    }
    // Both sides of a comparison go through this conversion, so their buffers have the same layout
    // and can be compared byte by byte.
    static ImageBuf Pixels(HDIB dib) { return ImageBuf_FromDIB(dib); }
};

TEST_F(ExportTest, ZoomLadder)
{
    Start();
    v().View_OpenFile(Png("p.png", 8, 8));
    ASSERT_EQ(v().m_lZoom, 100);
    struct Step {
        int32_t from;
        bool in;
        int32_t to;
    };
    // The rungs are 12, 25, 50, 100 and then the hundreds up to 1000. A value between rungs goes
    // to the nearest one in the direction asked: 73 gives 100 in and 50 out. Below the lowest
    // rung, 5 goes in to 12 but stays 5 going out, so Zoom Out never enlarges.
    const Step steps[] = {{5, true, 12},   {5, false, 5},    {11, true, 12},  {12, true, 25},   {24, true, 25},
                          {25, true, 50},  {73, true, 100},  {99, true, 100}, {100, true, 200}, {900, true, 1000},
                          {73, false, 50}, {13, false, 12},  {12, false, 12}, {26, false, 25},  {50, false, 25},
                          {51, false, 50}, {100, false, 50}, {1000, false, 900}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.from) + (s.in ? " in" : " out"));
        // The field is set directly to reach values that lie off the ladder, such as a fitted
        // zoom. The handlers are called rather than the buttons clicked, so a button left off by
        // the row before plays no part.
        v().m_lZoom = s.from;
        s.in ? v().cmdZoomIn_Click() : v().cmdZoomOut_Click();
        EXPECT_EQ(v().m_lZoom, s.to);
    }

    // 13 down to 12 turns Zoom Out off.
    v().m_lZoom = 13;
    v().cmdZoomOut_Click();
    EXPECT_FALSE(C<StyleButton>("cmdZoomOut").isEnabled());
    EXPECT_TRUE(C<StyleButton>("cmdZoomIn").isEnabled());

    // 100 up to 1000, where Zoom In goes off; then all the way down to 12.
    v().m_lZoom = 100;
    std::vector<int32_t> seen;
    // The loop ends when the button goes off, so the recorded list also fixes the step at which
    // that happens: the ninth click, landing on 1000.
    while (C<StyleButton>("cmdZoomIn").isEnabled()) {
        v().cmdZoomIn_Click();
        seen.push_back(v().m_lZoom);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{200, 300, 400, 500, 600, 700, 800, 900, 1000}));
    EXPECT_EQ(C<Label>("lblZoom").Caption(), "|  1000%");
    seen.clear();
    while (C<StyleButton>("cmdZoomOut").isEnabled()) {
        v().cmdZoomOut_Click();
        seen.push_back(v().m_lZoom);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{900, 800, 700, 600, 500, 400, 300, 200, 100, 50, 25, 12}));
    // Even at 1000 % the 8 x 8 picture is just 80 x 80 pixels, so no draw on the way has a reason
    // to fail.
    EXPECT_EQ(v().DrawFailures(), 0);
}

TEST_F(ExportTest, FrameSevenOfShipProposesShip007AndThePngIsTheFrame)
{
    Start();
    // A known starting folder, so that the dialog's first folder can be checked and its later
    // change to the target's folder can be seen.
    g_Options.OpenDir = root.path();
    v().View_OpenFile(Gai("ship.gai", 10));
    ShowFrame(7);
    ASSERT_EQ(v().m_lCurFrame, 7);
    const std::string target = Out("ship_007.png");
    // The fixture's dialog answers with this path and records the request; an answer that is reset
    // stands for a cancel.
    dialogs.saveAnswer = target;
    C<StyleButton>("cmdSavePNG").Click();
    ASSERT_EQ(dialogs.saved.size(), 1u);
    const FileDialogRequest& r = dialogs.saved[0];
    // The proposal is the file's title, an underscore and the zero-based frame number padded to
    // three digits, without an extension.
    EXPECT_EQ(r.fileName, "ship_007");
    EXPECT_EQ(r.initDir, root.path());
    EXPECT_TRUE(r.overwritePrompt);
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].first, g_sLang_PNGFiles + " (*.png)");
    EXPECT_EQ(r.filters[0].second, "*.png");
    EXPECT_EQ(g_Options.OpenDir, GetPath(target));

    const HDIB back = VXGF_Read_PNG_File(target.c_str());
    ASSERT_NE(back, 0);
    // Both pictures are converted before the handle read back is freed. The viewer still owns
    // Handles[7], so that one must not be freed here.
    const ImageBuf want = Pixels(v().m_File.Handles[7]), got = Pixels(back);
    VXGF_DIB_Free(back);
    EXPECT_EQ(got.Width, want.Width);
    EXPECT_EQ(got.Height, want.Height);
    // Compared inside EXPECT_TRUE, so a mismatch reports one failed condition instead of printing
    // two buffers of 768 bytes.
    EXPECT_TRUE(got.Buf == want.Buf);
    EXPECT_TRUE(messages.shown.empty());

    // A single picture proposes its title alone; a cancel changes nothing.
    v().View_OpenFile(Png("single.png", 6, 6));
    dialogs.saveAnswer.reset();
    const std::string before = g_Options.OpenDir;
    v().cmdSavePNG_Click();
    // The dialog was asked a second time, so the unchanged folder below comes from the cancel and
    // not from a click that did nothing.
    ASSERT_EQ(dialogs.saved.size(), 2u);
    EXPECT_EQ(dialogs.saved[1].fileName, "single");
    EXPECT_EQ(g_Options.OpenDir, before);
}

TEST_F(ExportTest, JpegUsesTheQualityPlus28)
{
    // The comma expression sets the option and then evaluates the argument. 75 + 28 = 103 is
    // capped at 100, while 0 and 50 give 28 and 78.
    EXPECT_EQ((g_Options.JPEGQuality = 75, ViewerPage::JpegQualityArg()), 100);
    EXPECT_EQ((g_Options.JPEGQuality = 0, ViewerPage::JpegQualityArg()), 28);
    EXPECT_EQ((g_Options.JPEGQuality = 50, ViewerPage::JpegQualityArg()), 78);
    Start();
    v().View_OpenFile(Gai("walk.gai", 3));
    const std::string target = Out("walk.jpg");
    dialogs.saveAnswer = target;
    C<StyleButton>("cmdSaveJPG").Click();
    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(dialogs.saved[0].fileName, "walk_000");
    EXPECT_EQ(dialogs.saved[0].filters[0].second, "*.jpg;*.jpe;*.jpeg");
    ByteBuf jpeg;
    ASSERT_GT(File_LoadBuf(target, jpeg), 0);
    const HDIB back = VXGF_Read_JPEG(jpeg.data(), jpeg.size());
    // JPEG is lossy, so the size is compared and not the pixels.
    EXPECT_EQ(VXGF_DIB_GetWidth(back), 16);
    VXGF_DIB_Free(back);
}

TEST_F(ExportTest, SaveAllWritesNumberedFilesWithTheSavingCaption)
{
    Start();
    v().View_OpenFile(Gai("ship.gai", 10));
    // An old file of the series is replaced without a question.
    ASSERT_TRUE(File_SaveBuf(Out("x_003.png"), ByteBuf{1, 2, 3}));
    // The answer is a pattern, not a file to write: x.png leads to x_000.png through x_009.png,
    // and x.png itself must not appear.
    dialogs.saveAnswer = Out("x.png");
    // Installed after the load, so the labels of reading the GAI do not mix with those of the
    // export.
    WorkHook work(f());
    std::vector<bool> busy;
    work.hook = [&](int) { busy.push_back(v().m_bBusy && !C<StyleButton>("cmdSavePNG").isEnabled()); };
    C<StyleButton>("cmdSaveAllPNG").Click();
    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(dialogs.saved[0].fileName, "ship");
    std::vector<std::string> want;
    // The captions count from 1 and the file names from 0, so "1 / 10" belongs to x_000.png.
    for (int i = 1; i <= 10; ++i)
        want.push_back("Сохранение в PNG: " + std::to_string(i) + " / 10");
    EXPECT_EQ(work.labels, want);
    // At least one yield for each of the ten frames. Without this the check that follows would
    // also pass on an empty list.
    EXPECT_GE(busy.size(), 10u);
    EXPECT_EQ(std::count(busy.begin(), busy.end(), false), 0);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const std::string name = Out("x_00" + std::to_string(i) + ".png");
        // For x_003.png a good read also proves the replacement, since the three bytes stored
        // there earlier are no PNG.
        const HDIB back = VXGF_Read_PNG_File(name.c_str());
        ASSERT_NE(back, 0);
        EXPECT_TRUE(Pixels(back).Buf == Pixels(v().m_File.Handles[static_cast<size_t>(i)]).Buf);
        VXGF_DIB_Free(back);
    }
    EXPECT_FALSE(FileExists(Out("x.png")));
    EXPECT_EQ(g_Options.OpenDir, root / "out");
    EXPECT_FALSE(v().m_bBusy);
    EXPECT_TRUE(C<StyleButton>("cmdSaveAllPNG").isEnabled());
    EXPECT_EQ(C<Label>("lblInfo").Caption().find("Сохранение"), std::string::npos);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ExportTest, SaveAllStopsAtAbortAndClearsIt)
{
    Start();
    v().View_OpenFile(Gai("ship.gai", 10));
    dialogs.saveAnswer = Out("a.png");
    WorkHook work(f());
    // Abort while the third frame is saved: it is the last one written.
    work.hook = [&](int) {
        // The label counts from 1, so this is the frame with index 2. Its file is still completed,
        // which leaves a_000 to a_002.
        if (!work.labels.empty() && work.labels.back() == "Сохранение в PNG: 3 / 10")
            C<StyleButton>("cmdAbort").Click();
    };
    v().cmdSaveAllPNG_Click();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(FileExists(Out("a_00" + std::to_string(i) + ".png")), i < 3) << i;
    // The export takes the request back when it ends; otherwise the next long job would stop at
    // once.
    EXPECT_FALSE(g_bAbort);
    EXPECT_FALSE(v().m_bBusy);
}

TEST_F(ExportTest, SaveAllStopsWhenTheWindowCloses)
{
    Start();
    v().View_OpenFile(Gai("ship.gai", 10));
    dialogs.saveAnswer = Out("c.png");
    {
        // The inner block takes the hook off before the deferred close runs, while the window it
        // refers to still exists.
        WorkHook work(f());
        bool asked = false;
        work.hook = [&](int) {
            // Several yields may come under the same label; the flag makes sure that a single
            // close is queued.
            if (!asked && !work.labels.empty() && work.labels.back() == "Сохранение в PNG: 3 / 10") {
                asked = true;
                // A zero timer fires from the event loop, so the close arrives during a yield,
                // with the export still on the stack.
                QTimer::singleShot(0, &f(), [this] { f().cmdClose_Click(); });
            }
        };
        v().cmdSaveAllPNG_Click();
        // The close has been accepted and has stopped the export, but the window is not unloaded
        // while the handler is still running.
        EXPECT_TRUE(f().m_bClosing);
        EXPECT_FALSE(f().Unloaded());
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(FileExists(Out("c_00" + std::to_string(i) + ".png")), i < 3) << i;
    EXPECT_TRUE(messages.shown.empty());
    // Unwound: the deferred close runs.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
    // Closing the window leaves the global abort request set, so it is cleared for what runs next.
    g_bAbort = false;
}

TEST_F(ExportTest, AFullDiskIsToldAsOne)
{
    Start();
    v().View_OpenFile(Gai("ship.gai", 4));
    SmallDisk disk(16 << 10);
    disk.Fill();
    dialogs.saveAnswer = disk / "x.png";
    // Three exports follow and three boxes are expected, although the series alone has four
    // frames: it must stop at the first write that fails.
    v().cmdSaveAllPNG_Click();
    dialogs.saveAnswer = disk / "one.png";
    v().cmdSavePNG_Click();
    dialogs.saveAnswer = disk / "one.jpg";
    v().cmdSaveJPG_Click();
    ASSERT_EQ(messages.shown.size(), 3u) << "the series once";
    for (const auto& shown : messages.shown) {
        EXPECT_EQ(shown.text, "Disk full.");
        EXPECT_EQ(shown.title, "Error");
    }
    // An empty directory_iterator is the end of the range, so this counts the folder's entries.
    // One entry means that no failed export left a partial file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()), {}), 1) << "the filler alone";
}

TEST_F(ExportTest, AReadOnlyFolderShowsTheErrorOnce)
{
    Start();
    v().View_OpenFile(Gai("ship.gai", 4));
    // A folder that cannot take files even for root: its path runs through a file.
    ASSERT_TRUE(File_SaveBuf(root / "plain", ByteBuf{1}));
    const std::string blocked = root / "plain/sub";
    dialogs.saveAnswer = blocked + "/x.png";
    v().cmdSaveAllPNG_Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File access denied.");
    dialogs.saveAnswer = blocked + "/one.png";
    v().cmdSavePNG_Click();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "File access denied.");
    // Root is not held back by permission bits, so this part would prove nothing for that user.
    if (::geteuid() != 0) {
        // A true read-only folder, where the user is not root.
        std::filesystem::create_directories(root / "ro");
        ::chmod((root / "ro").c_str(), 0555);
        dialogs.saveAnswer = root / "ro/y.png";
        v().cmdSaveJPG_Click();
        // EXPECT and not ASSERT, so that the folder gets its write permission back below even when
        // the count is wrong.
        EXPECT_EQ(messages.shown.size(), 3u);
        ::chmod((root / "ro").c_str(), 0755);
    }
}

}  // namespace
