// The preview pipeline through the real window: open, fit, centre, toolbar, busy,
// status line, drag-scrolling and drop.
#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "controls/xp_slider.h"
#include "formats/gai.h"
#include "formats/gi_encode.h"
#include "main_window_fixture.h"
#include "mainwindow/preview_rules.h"
#include "platform/graphics/vxgf.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "services/files.h"
#include "services/work.h"
#include "support/gi_precision.h"
#include "support/picture_files.h"
#include "support/picture_of.h"
#include "support/pkg_builder.h"
#include "support/render_png.h"
#include "support/sound_files.h"

namespace {

// Colours are written as alpha, red, green, blue. PictureBox::Point gives them with red in the
// lowest byte and no alpha, so kRed is read back as 0x2020E0.
constexpr uint32_t kRed = 0xFFE02020, kBlue = 0xFF2040E0;

class ViewerTest : public MainWindowTest {
protected:
    // A shut-down of an earlier test leaves the abort request set.
    ViewerTest() { g_bAbort = false; }
    ViewerPage& v() { return f().viewer; }
    // The picture is the surface that is drawn on and dragged; the border is the fixed opening
    // around it. Many checks compare the size or position of one with the other.
    PictureBox& picture() { return *v().picPicture; }
    PictureBox& border() { return *v().picPictureBorder; }
    std::string Caption(const char* label) { return C<Label>(label).Caption(); }
    StyleButton& B(const char* name) { return C<StyleButton>(name); }

    // A PNG of one colour.
    std::string Png(const std::string& name, int w, int h, uint32_t argb = kRed)
    {
        const ImageBuf img = PictureOf(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
        const HDIB dib = ImageBuf_ToDIB(img);
        const std::string path = root / name;
        EXPECT_TRUE(VXGF_Write_PNG_File(path.c_str(), dib));
        VXGF_DIB_Free(dib);
        return path;
    }
    // A GAI of n frames of w x h: a red bar that moves down, over a transparent box.
    std::string Gai(const std::string& name, int n, int w, int h, bool haveBg = false)
    {
        std::vector<ImageBuf> frames;
        for (int i = 0; i < n; ++i) {
            std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
            // The bar of frame i lies in row i * h / n. With 24 frames of height 24 it moves one
            // row per frame; with height 90, frame 5 has it in row 450 / 24 = 18.
            for (int x = 0; x < w; ++x)
                px[static_cast<size_t>((i * h / n) % h) * w + x] = kRed;
            frames.push_back(PictureOf(w, h, px));
            frames.back().TransType = 1;
        }
        ByteBuf out;
        EXPECT_TRUE(GAI_Write(out, 0, 0, w, h, frames, n, haveBg, false, false));
        const std::string path = root / name;
        EXPECT_TRUE(File_SaveBuf(path, out));
        return path;
    }
    std::string Gi(const std::string& name, const ImageBuf& img)
    {
        ByteBuf out;
        GI_Create(out, img, 0, 0, false);
        const std::string path = root / name;
        EXPECT_TRUE(File_SaveBuf(path, out));
        return path;
    }
    void Drop(const QList<QUrl>& urls)
    {
        // The mime data lives on the stack, which is enough because sendEvent delivers both events
        // before it returns.
        QMimeData mime;
        mime.setUrls(urls);
        // As a drag over the picture delivers it: enter, then the drop.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&picture(), &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&picture(), &event);
    }
    // Changes the size and keeps the position. Tests call it before opening a file, since the fit
    // and the surface size are worked out from the border.
    void SetBorder(int w, int h) { border().SetBounds(border().x(), border().y(), w, h); }
};

// The window's work display with a hook on every yield of a long read.
class YieldHook : public WorkDisplay {
public:
    // Puts itself in front of the current work display and restores that one in its destructor.
    // The wrapped display must outlive it.
    explicit YieldHook(WorkDisplay& inner) : inner_(inner) { previous_ = SetWorkDisplay(this); }
    ~YieldHook() override { SetWorkDisplay(previous_); }
    void SetMax(int32_t max) override { inner_.SetMax(max); }
    void SetValue(int32_t value) override { inner_.SetValue(value); }
    void SetLabel(WorkLabel label, const std::string& text) override { inner_.SetLabel(label, text); }
    void Yield() override
    {
        // Counted before the hook is called, so a test can pick one moment of a load by number,
        // such as the third yield.
        ++yields;
        if (hook)
            hook(yields);
        inner_.Yield();
    }
    std::function<void(int)> hook;
    int yields = 0;

private:
    WorkDisplay& inner_;
    WorkDisplay* previous_ = nullptr;
};

TEST_F(ViewerTest, StretchedOpensFittedToTheInnerBorder)
{
    Start();
    g_Options.DrawStretch = true;
    SetBorder(800, 600);
    v().View_OpenFile(Png("wide.png", 2000, 1000));
    // The width allows 800 / 2000 = 40 % and the height 600 / 1000 = 60 %; the smaller one wins,
    // so the whole picture fits.
    EXPECT_EQ(v().m_lZoom, 40);
    EXPECT_EQ(picture().size(), QSize(800, 600));
    // The surface is no larger than the border, so there is nothing to drag and the pointer stays
    // the default one.
    EXPECT_EQ(picture().MousePointer(), 0);
    EXPECT_EQ(Caption("lblZoom"), "|  40%");
    EXPECT_EQ(Caption("lblSize"), "|  2000 x 1000");
    // 800 x 400 centred: rows 100 to 499.
    EXPECT_EQ(picture().Point(0, 99), static_cast<int32_t>(g_Options.BackColor1));
    EXPECT_EQ(picture().Point(0, 100), 0x2020E0);
    EXPECT_EQ(picture().Point(799, 499), 0x2020E0);
    EXPECT_EQ(picture().Point(799, 500), static_cast<int32_t>(g_Options.BackColor1));
}

TEST_F(ViewerTest, ASmallFrameIsCentred)
{
    Start();
    g_Options.DrawStretch = true;
    SetBorder(400, 300);
    v().View_OpenFile(Png("small.png", 101, 51));
    // Stretching shrinks large pictures but does not enlarge small ones.
    EXPECT_EQ(v().m_lZoom, 100);
    // The odd remainders round down: (400 - 101) / 2 = 149 and (300 - 51) / 2 = 124. The last
    // column is then 149 + 100 = 249 and the last row 124 + 50 = 174. The points just outside must
    // still show the background.
    EXPECT_EQ(picture().Point(149, 124), 0x2020E0);
    EXPECT_EQ(picture().Point(148, 124), static_cast<int32_t>(g_Options.BackColor1));
    EXPECT_EQ(picture().Point(149, 123), static_cast<int32_t>(g_Options.BackColor1));
    EXPECT_EQ(picture().Point(249, 174), 0x2020E0);
    EXPECT_EQ(picture().Point(250, 174), static_cast<int32_t>(g_Options.BackColor1));
}

TEST_F(ViewerTest, UnstretchedLargeFrameGetsTheHandAndALargerSurface)
{
    Start();
    g_Options.DrawStretch = false;
    SetBorder(800, 600);
    v().View_OpenFile(Png("wide.png", 2000, 1000));
    EXPECT_EQ(v().m_lZoom, 100);
    EXPECT_EQ(picture().size(), QSize(2000, 1000));
    // Pointer 99 selects the custom icon, here the open hand that tells the user the picture can
    // be dragged.
    EXPECT_EQ(picture().MousePointer(), 99);
    EXPECT_EQ(picture().MouseIcon(), Drag_Hands().open);
    // Wider only: the surface keeps the border's height, the frame centred in it.
    v().View_OpenFile(Png("bar.png", 1000, 100));
    // Each side of the surface is the larger of the frame's and the border's: 1000 over 800, and
    // 600 over 100. The frame's top row is (600 - 100) / 2 = 250.
    EXPECT_EQ(picture().size(), QSize(1000, 600));
    EXPECT_EQ(picture().Point(0, 250), 0x2020E0);
    EXPECT_EQ(picture().Point(0, 249), static_cast<int32_t>(g_Options.BackColor1));
}

// The expected state of one button. Enabled and visible are kept apart because a hidden button may
// still be enabled, as cmdCopyGICR is with nothing loaded.
struct ToolbarRow {
    const char* name;
    bool enabled, visible;
};

// Checks just the buttons that are listed. A missing button ends this helper, not the test that
// called it, because ASSERT returns from the function it stands in.
void ExpectToolbar(ViewerTest& t, frmMain& f, const std::vector<ToolbarRow>& rows, const char* what)
{
    for (const ToolbarRow& row : rows) {
        auto* button = f.Find<StyleButton>(row.name);
        ASSERT_NE(button, nullptr) << row.name;
        EXPECT_EQ(button->isEnabled(), row.enabled) << what << ": " << row.name << " enabled";
        // isHidden reads the button's own flag. isVisible would also be false when a parent is not
        // shown, which says nothing about the toolbar's rules.
        EXPECT_EQ(!button->isHidden(), row.visible) << what << ": " << row.name << " visible";
    }
}

TEST_F(ViewerTest, ToolbarFollowsTheKindOfFile)
{
    Start();
    const std::vector<std::string> copies = {"cmdCopyGICR",     "cmdCopyGAICR",  "cmdCopyGAICRAll", "cmdCopyHAICR",
                                             "cmdCopyHAICRAll", "cmdCopyAnimCR", "cmdCopyAnimCRAll"};
    // Nothing loaded.
    ExpectToolbar(*this, f(),
                  {{"cmdZoomIn", false, true},
                   {"cmdZoomOut", false, true},
                   {"cmdSavePNG", false, true},
                   {"cmdSaveAllPNG", false, true},
                   {"cmdSaveJPG", false, true},
                   {"cmdAlphaView", false, true},
                   {"cmdPlay", false, true},
                   {"cmdAbort", false, true},
                   {"cmdCopyGICR", true, false},
                   {"cmdCopyGAICRAll", false, false}},
                  "empty");
    EXPECT_FALSE(v().sldFrame->isEnabled());

    // A sound: Zoom, Save and the copies off or hidden, Play on.
    TempDir dir;
    const auto wav = MakeSound(kWavFormat, 44100, 1, 0.1);
    ASSERT_FALSE(wav.empty());
    const std::string wavPath = root / "tone.wav";
    ASSERT_TRUE(File_SaveBuf(wavPath, ByteBuf(wav.begin(), wav.end())));
    v().View_OpenFile(wavPath);
    // The rows that follow hold for a sound only, so the test stops here if the file was not
    // recognised as one.
    ASSERT_EQ(v().m_File.Kind, PluginKind::Sound);
    ExpectToolbar(*this, f(),
                  {{"cmdZoomIn", false, true},
                   {"cmdZoomOut", false, true},
                   {"cmdSavePNG", false, true},
                   {"cmdSaveAllPNG", false, true},
                   {"cmdAlphaView", false, true},
                   {"cmdPlay", true, true},
                   {"cmdAbort", false, true}},
                  "sound");
    for (const std::string& name : copies)
        EXPECT_TRUE(B(name.c_str()).isHidden()) << name;
    EXPECT_EQ(Caption("lblInfo"), "Тип: WAV  |  Частота: 44100 Hz");
    // A label with no value to show keeps its separator alone.
    EXPECT_EQ(Caption("lblSize"), "|");
    EXPECT_EQ(Caption("lblFrames"), "|");
    EXPECT_EQ(Caption("lblZoom"), "|");

    // One picture: Play, the slider, Save All and the copy-all buttons off.
    v().View_OpenFile(Png("one.png", 30, 20));
    ExpectToolbar(*this, f(),
                  {{"cmdZoomIn", true, true},
                   {"cmdZoomOut", true, true},
                   {"cmdSavePNG", true, true},
                   {"cmdSaveAllPNG", false, true},
                   {"cmdSaveJPG", true, true},
                   {"cmdAlphaView", true, true},
                   {"cmdPlay", false, true},
                   {"cmdAbort", false, true},
                   {"cmdCopyGICR", true, true},
                   {"cmdCopyGAICR", true, true},
                   {"cmdCopyGAICRAll", false, true},
                   {"cmdCopyHAICRAll", false, true},
                   {"cmdCopyAnimCRAll", false, true}},
                  "one picture");
    // With a single frame there is nothing to play, slide through or save as a series, and the
    // caption below gives the number without a total.
    EXPECT_FALSE(v().sldFrame->isEnabled());
    EXPECT_EQ(Caption("lblFrames"), "|  Кадр: 1");

    // A 24-frame GAI at 100 %, nothing loading: everything on but Abort.
    v().View_OpenFile(Gai("walk.gai", 24, 40, 24));
    // All 24 frames must be there before the buttons are judged, since several of them depend on
    // having more than one frame.
    ASSERT_EQ(v().m_File.Count, 24);
    EXPECT_EQ(v().m_lZoom, 100);
    for (const char* name : {"cmdZoomIn", "cmdZoomOut", "cmdSavePNG", "cmdSaveAllPNG", "cmdSaveJPG", "cmdAlphaView",
                             "cmdPlay"})
        EXPECT_TRUE(B(name).isEnabled()) << name;
    for (const std::string& name : copies) {
        EXPECT_FALSE(B(name.c_str()).isHidden()) << name;
        EXPECT_TRUE(B(name.c_str()).isEnabled()) << name;
    }
    EXPECT_FALSE(B("cmdAbort").isEnabled());
    EXPECT_TRUE(v().sldFrame->isEnabled());
    EXPECT_EQ(Caption("lblFrames"), "|  Кадр: 1 / 24");
    EXPECT_EQ(Caption("lblInfo"), "Тип: GAI  |  Тип фрейма: 0");
}

TEST_F(ViewerTest, AFileArrivingWhileAGaiLoadsIsIgnored)
{
    Start();
    const std::string gai = Gai("walk.gai", 24, 40, 24);
    const std::string png = Png("other.png", 10, 10);
    // The folder is listed after both files are written, so the browser has a row for other.png to
    // select.
    f().lstFiles->SetPath(root.path());
    YieldHook hook(f());
    // The serial goes up with a preview. One step at the end means the second file did not start a
    // preview, not even one that was replaced later.
    const uint64_t serial = v().PreviewSerial();
    bool checked = false;
    // Runs in the middle of the load, on the third yield and no other, with View_OpenFile still on
    // the stack.
    hook.hook = [&](int n) {
        if (n != 3)
            return;
        // Busy: the lists are locked and only Abort is on.
        EXPECT_TRUE(v().m_bBusy);
        EXPECT_TRUE(f().lstFiles->LockKeyPress());
        EXPECT_TRUE(f().lstPKG->LockKeyPress());
        EXPECT_TRUE(B("cmdAbort").isEnabled());
        EXPECT_FALSE(B("cmdPlay").isEnabled());
        EXPECT_FALSE(B("cmdZoomIn").isEnabled());
        // A click on the other file's row of the browser.
        for (int32_t row = 0; row < f().lstFiles->ListCount(); ++row)
            if (f().lstFiles->List(row) == "other.png") {
                // Selecting the row stands for the user's click and reaches the viewer while it is
                // busy.
                f().lstFiles->SetListIndex(row);
                checked = true;
            }
    };
    v().View_OpenFile(gai);
    // Without this the test would also pass if the third yield never came or the row was not
    // found.
    EXPECT_TRUE(checked);
    EXPECT_EQ(v().m_sCurFile, gai);
    EXPECT_EQ(v().m_File.Count, 24);
    EXPECT_EQ(v().PreviewSerial(), serial + 1);
    EXPECT_FALSE(v().m_bBusy);
    EXPECT_FALSE(f().lstFiles->LockKeyPress());
    EXPECT_FALSE(f().lstPKG->LockKeyPress());
    EXPECT_FALSE(B("cmdAbort").isEnabled());
}

TEST_F(ViewerTest, AnArchiveOpenedWhileAnEntryLoadsIsBrowsedAndItsEntriesOpen)
{
    Start();
    // Two archives of one GAI entry each, at the same place: only the frame counts differ.
    ByteBuf first, second;
    // The GAI files are read back as bytes, which then become the contents of the archive entries.
    File_LoadBuf(Gai("first.gai", 24, 40, 24), first);
    File_LoadBuf(Gai("second.gai", 12, 40, 24), second);
    const std::string a = root / "a.pkg", b = root / "b.pkg";
    // Both entries have the same name and are stored uncompressed as the first of their archive,
    // so name and offset are equal and the archive's path alone tells them apart.
    ASSERT_TRUE(WritePkgArchive(a, {PkgNode{"walk.gai", PKG_Stored, first, {}}}));
    ASSERT_TRUE(WritePkgArchive(b, {PkgNode{"walk.gai", PKG_Stored, second, {}}}));
    f().lstFiles->SetPath(root.path());
    v().View_OpenFile(a);
    f().SelectView(1);
    YieldHook hook(f());
    // On the third yield the second archive arrives twice, by a drop that must be refused and by
    // the file list that must be obeyed.
    hook.hook = [&](int n) {
        if (n != 3)
            return;
        // The busy picture takes no drop.
        Drop({QUrl::fromLocalFile(QString::fromStdString(b))});
        EXPECT_EQ(f().archive.m_sPkgPath, a);
        // The file view's row of the other archive still opens it.
        f().SelectView(0);
        for (int32_t row = 0; row < f().lstFiles->ListCount(); ++row)
            if (f().lstFiles->List(row) == "b.pkg")
                f().lstFiles->SetListIndex(row);
        EXPECT_EQ(f().archive.m_sPkgPath, b);
    };
    // Row 0 is not the entry: an archive with one entry gives a list of two rows, and the entry is
    // row 1.
    f().lstPKG->SetListIndex(1);
    f().archive.lstPKG_Click();
    // Cleared so that the second load, further down, does not run the same steps again.
    hook.hook = nullptr;
    // Proves that the third yield came and the checks inside the hook really ran.
    EXPECT_GE(hook.yields, 3);
    EXPECT_EQ(v().m_File.Count, 24);  // the entry in hand is finished
    // The other archive's entry of the same name and place is another entry: a click opens it.
    f().SelectView(1);
    f().lstPKG->SetListIndex(1);
    f().archive.lstPKG_Click();
    // Twelve frames can only come from the second archive. Had the entry been taken for the one
    // already shown, the count would still be 24.
    EXPECT_EQ(v().m_File.Count, 12);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ViewerTest, AbortDuringAGaiLoadGivesFewerFrames)
{
    Start();
    const std::string gai = Gai("walk.gai", 24, 40, 24);
    YieldHook hook(f());
    hook.hook = [&](int n) {
        // By the fifth yield the load has begun but is not finished, so an abort there leaves some
        // frames read and some not.
        if (n == 5) {
            // The real button, pressed and released by the pointer.
            StyleButton& abort = B("cmdAbort");
            // The middle of the button in screen coordinates, where the pointer has to be before
            // it is pressed.
            Pointer_Move(abort.mapToGlobal(QPoint(abort.width() / 2, abort.height() / 2)));
            Pointer_Press(vbLeftButton);
            Pointer_Release(vbLeftButton);
        }
    };
    v().View_OpenFile(gai);
    // An abort keeps the frames read so far instead of dropping the file.
    EXPECT_GT(v().m_File.Count, 0);
    EXPECT_LT(v().m_File.Count, 24);
    // The load takes the request back itself, which is why the next file below is read in full.
    EXPECT_FALSE(g_bAbort);
    EXPECT_FALSE(v().m_bBusy);
    // The next load reads every frame again.
    hook.hook = nullptr;
    v().View_OpenFile(Gai("walk2.gai", 24, 40, 24));
    EXPECT_EQ(v().m_File.Count, 24);
}

TEST_F(ViewerTest, StatusLine)
{
    Start();
    // Nothing previewed.
    EXPECT_EQ(Caption("lblInfo"), "");
    EXPECT_EQ(Caption("lblSize"), "|");
    EXPECT_EQ(Caption("lblFrames"), "|");
    EXPECT_EQ(Caption("lblZoom"), "|");
    // The sizes stand on both sides of each change of unit. Division rounds down, so 1048575 bytes
    // are 1023 Кб, one byte short of 1 Мб. Мб is the largest unit, so 3 GiB shows as 3072.
    struct Case {
        int64_t size;
        const char* text;
    } cases[] = {
        {1023, " Объектов: 7  |  Размер: 1023 байт"}, {1024, " Объектов: 7  |  Размер: 1 Кб"},
        {1048575, " Объектов: 7  |  Размер: 1023 Кб"}, {1048576, " Объектов: 7  |  Размер: 1 Мб"},
        {3LL << 30, " Объектов: 7  |  Размер: 3072 Мб"},
    };
    for (const Case& c : cases) {
        v().Info_ShowFileSize(c.size, 7);
        EXPECT_EQ(f().lblFiles->Caption(), c.text);
    }
    v().Info_ShowFileCount(12);
    EXPECT_EQ(f().lblFiles->Caption(), " Объектов: 12");
    // A file that cannot be decoded: the empty forms.
    const std::string junk = root / "junk.png";
    // The name and the first bytes promise a PNG but nothing usable follows, so it is the decoder
    // that has to refuse the file.
    ASSERT_TRUE(File_SaveBuf(junk, ByteBuf{0x89, 'P', 'N', 'G', 1, 2, 3}));
    v().View_OpenFile(junk);
    EXPECT_EQ(Caption("lblSize"), "|");
    EXPECT_EQ(Caption("lblFrames"), "|");
    EXPECT_EQ(Caption("lblZoom"), "|");
    // A failed decode counts as nothing to save.
    EXPECT_FALSE(B("cmdSavePNG").isEnabled());
}

TEST_F(ViewerTest, DragClampsAtAllFourEdgesAndGivesTheFocusBack)
{
    Start();
    g_Options.DrawStretch = false;
    SetBorder(400, 300);
    v().View_OpenFile(Png("big.png", 1000, 800));
    ASSERT_EQ(picture().size(), QSize(1000, 800));
    // Translates a point of the picture to the screen at its current position, so the same
    // arguments give another result once the picture has been dragged.
    auto at = [&](int x, int y) { return picture().mapToGlobal(QPoint(x, y)); };
    // The focus is put on another control first, so that finding it on the file list after the
    // release means something.
    C<TextBox>("txtPath").setFocus();
    ASSERT_NE(f().focusWidget(), f().lstFiles);
    Pointer_Move(at(200, 150));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(picture().MouseIcon(), Drag_Hands().closed);
    // Left and up, far: the right and bottom edges stop at the border's.
    Pointer_Move(at(200, 150) - QPoint(5000, 5000));
    // With both far edges on the border's, the position is 400 - 1000 = -600 and 300 - 800 = -500,
    // the furthest the picture can go.
    EXPECT_EQ(picture().pos(), QPoint(400 - 1000, 300 - 800));
    // Right and down, far: the left and top edges stop at the border's.
    Pointer_Move(border().mapToGlobal(QPoint(5000, 5000)));
    EXPECT_EQ(picture().pos(), QPoint(0, 0));
    // A little left: follows the pointer.
    Pointer_Move(picture().mapToGlobal(QPoint(200, 150)) - QPoint(30, 20));
    // The picture stays held at the point where it was pressed, (200, 150). The overshoot of the
    // moves before is not carried along: a pointer 30 and 20 short of that point gives exactly -30
    // and -20.
    EXPECT_EQ(picture().pos(), QPoint(-30, -20));
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(picture().MouseIcon(), Drag_Hands().open);
    // The release clears the stored grab position, and the focus goes to the file list, not back
    // to the text box.
    EXPECT_EQ(v().m_Drag.x, 0);
    EXPECT_EQ(f().focusWidget(), f().lstFiles);
    // The next draw puts the surface back.
    v().View_DrawCurFrame();
    EXPECT_EQ(picture().pos(), QPoint(0, 0));
}

TEST_F(ViewerTest, DropOpensTheFirstLocalFileAndAnArchiveSwitchesView)
{
    Start();
    const std::string a = Png("a.png", 10, 10), b = Png("b.png", 10, 10), c = Png("c.png", 10, 10);
    // The web address comes first and is passed over because it is no local file. Of the three
    // local ones the first is opened and the others are ignored.
    Drop({QUrl("https://example.org/x.png"), QUrl::fromLocalFile(QString::fromStdString(a)),
          QUrl::fromLocalFile(QString::fromStdString(b)), QUrl::fromLocalFile(QString::fromStdString(c))});
    EXPECT_EQ(v().m_sCurFile, a);
    // A folder does nothing.
    std::filesystem::create_directory(root / "folder");
    Drop({QUrl::fromLocalFile(QString::fromStdString(root / "folder"))});
    EXPECT_EQ(v().m_sCurFile, a);

    const std::string pkg = root / "data.pkg";
    // Ten equal bytes are enough for an entry that is listed but never decoded.
    ASSERT_TRUE(WritePkgArchive(pkg, {PkgNode{"x.gi", PKG_Stored, ByteBuf(10, 1), {}}}));
    EXPECT_EQ(f().CurrentView(), 0);
    Drop({QUrl::fromLocalFile(QString::fromStdString(pkg))});
    EXPECT_EQ(f().CurrentView(), 1);
    EXPECT_EQ(f().archive.m_sPkgPath, pkg);
    // One row more than the archive has entries; the entry itself is row 1.
    EXPECT_EQ(f().lstPKG->ListCount(), 2);
    EXPECT_EQ(f().lstPKG->List(1), "x.gi");
    EXPECT_EQ(v().m_sCurFile, a);  // the preview stays
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ViewerTest, AFailedArchiveOpenForgetsTheArchive)
{
    Start();
    const std::string pkg = root / "data.pkg";
    ASSERT_TRUE(WritePkgArchive(pkg, {PkgNode{"x.gi", PKG_Stored, ByteBuf(10, 1), {}}}));
    v().View_OpenFile(pkg);
    // A first archive must really be open, otherwise the empty fields below would prove nothing.
    ASSERT_NE(f().archive.m_hPkg, 0);
    ASSERT_EQ(f().lstPKG->ListCount(), 2);
    v().View_OpenFile(root / "missing.pkg");
    EXPECT_EQ(f().archive.m_hPkg, 0);
    // The error number remains for the caller to read while handle, path, name and entries are all
    // cleared. No message box is shown.
    EXPECT_NE(f().archive.m_lPkgError, 0);
    EXPECT_EQ(f().archive.m_sPkgPath, "");
    EXPECT_EQ(f().archive.m_sPkgName, "");
    EXPECT_TRUE(f().archive.m_PkgList.empty());
    EXPECT_EQ(f().lstPKG->ListCount(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ViewerTest, ArchiveEntriesAreKnownByArchiveInnerPathAndOffset)
{
    Start();
    PKG_Item item;
    item.FullPath = "units\\tank.gi";
    item.Offset = 100;
    int decodes = 0;
    // Stands in for the archive's reader: it counts its calls and returns empty data, since the
    // test is about the entry's identity and not its picture.
    auto decode = [&] {
        ++decodes;
        return EmptyPluginData();
    };
    v().View_OpenEntry("/a.pkg", item, decode);
    EXPECT_EQ(decodes, 1);
    // An entry counts as current when archive, inner path and offset all match. The checks that
    // follow change the archive and then the offset, one at a time.
    EXPECT_TRUE(v().View_IsCurrentEntry("/a.pkg", item));
    EXPECT_FALSE(v().View_IsCurrentEntry("/b.pkg", item));
    PKG_Item moved = item;
    moved.Offset = 200;
    EXPECT_FALSE(v().View_IsCurrentEntry("/a.pkg", moved));
    v().View_OpenFile(Png("a.png", 4, 4));
    // Opening a plain file replaces the entry as the current one, so a later click on that entry
    // loads it again.
    EXPECT_FALSE(v().View_IsCurrentEntry("/a.pkg", item));
}

TEST_F(ViewerTest, TooLargeAZoomStepsBackOnceAndStopsPlayback)
{
    Start();
    // A low border is enough for frames that are two pixels high; the test is about the width
    // alone.
    SetBorder(200, 20);
    v().View_OpenFile(Gai("long.gai", 2, 3300, 2));
    ASSERT_EQ(v().m_File.Count, 2);
    v().cmdPlay_Click();
    ASSERT_TRUE(v().tmrAnim->Enabled());
    // Setting the field draws nothing, so the next playback tick is the first to meet the limit.
    v().m_lZoom = 1000;  // 33000 pixels wide: past the side limit
    // Enough for one tick of 50 ms and the draw that follows it.
    Advance(60);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Can't zoom more, image is to large.");
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(v().tmrAnim->Enabled());
    // One rung down is enough: 3300 * 9 = 29700 pixels, which can be drawn.
    EXPECT_EQ(v().m_lZoom, 900);
    EXPECT_EQ(picture().width(), 29700);
    EXPECT_EQ(Caption("lblZoom"), "|  900%");
    // Time for ten more ticks. Playback has stopped, so the box does not come again.
    Advance(500);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(ViewerTest, ScreenshotsOfAGiAndAGaiOverItsBackground)
{
    Start();
    g_Options.DrawStretch = true;
    // A GI: a blue disc with a soft red ring on a transparent square.
    const int n = 120;
    std::vector<uint32_t> px(static_cast<size_t>(n) * n, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Squared distances avoid a root: below 1600 lies the disc, from there to 3025 the
            // ring, and the rest stays transparent.
            const int dx = x - n / 2, dy = y - n / 2, d2 = dx * dx + dy * dy;
            if (d2 < 40 * 40)
                px[static_cast<size_t>(y) * n + x] = kBlue;
            else if (d2 < 55 * 55)
                px[static_cast<size_t>(y) * n + x] = kRed;
        }
    v().View_OpenFile(Gi("disc.gi", PictureOf(n, n, px)));
    ASSERT_EQ(v().m_File.Count, 1);
    EXPECT_EQ(Caption("lblInfo").rfind("Тип: GI", 0), 0u);
    // The frame centred in the preview: pixel (x, y) of a w x h frame shows close to its colour.
    const auto shows = [&](const QImage& shot, int w, int h, int x, int y, uint32_t argb) {
        // Finds the frame's top left corner by the same centring as the drawing, so it holds for a
        // frame shown at 100 %.
        const QPoint at = At(picture(), QPoint((picture().width() - w) / 2 + x, (picture().height() - h) / 2 + y));
        // Alpha is forced to opaque before comparing. The match is a close one, because the GI
        // format does not keep colours exactly.
        return GI_PixelClose(0xFF000000u | shot.pixel(at), argb, 0, 0);
    };
    QImage shot = Snapshot(f(), "viewer_gi");
    EXPECT_TRUE(shows(shot, n, n, n / 2, n / 2, kBlue));
    // 47 pixels from the centre gives 2209, between 1600 and 3025, so the point lies in the ring.
    EXPECT_TRUE(shows(shot, n, n, n / 2 + 47, n / 2, kRed));

    // A GAI with the same-named GI beside it as its background.
    std::vector<uint32_t> bg(static_cast<size_t>(160) * 90);
    // A chequered pattern with squares of 10 pixels, so a background drawn out of place would show
    // the wrong colour at the points checked.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            bg[static_cast<size_t>(y) * 160 + x] = ((x / 10 + y / 10) % 2) ? 0xFF80C080 : 0xFF408040;
    // Has to be on disk before the GAI is opened, and with the same title, because the background
    // is looked up during that load.
    Gi("walk.gi", PictureOf(160, 90, bg));
    v().View_OpenFile(Gai("walk.gai", 24, 160, 90, true));
    ASSERT_EQ(v().m_File.Count, 24);
    v().sldFrame->SetValue(5);
    Advance(5);
    EXPECT_EQ(Caption("lblFrames"), "|  Кадр: 6 / 24");
    shot = Snapshot(f(), "viewer_gai");
    // Frame 6's red row over the background, which shows everywhere else.
    EXPECT_TRUE(shows(shot, 160, 90, 5, 5 * 90 / 24, kRed));
    // Frame 5 has its bar in row 18, so row 19 shows the background. At x = 5 the squares add up
    // to 0 + 1, odd, the light green; at x = 15 to 1 + 1, even, the dark one.
    EXPECT_TRUE(shows(shot, 160, 90, 5, 5 * 90 / 24 + 1, 0xFF80C080));
    EXPECT_TRUE(shows(shot, 160, 90, 15, 5 * 90 / 24 + 1, 0xFF408040));
}

}  // namespace

namespace {

TEST_F(ViewerTest, AFileOpenedOnAnotherPageIsDrawnWhenTheViewerShows)
{
    Start();
    SetBorder(400, 300);
    // With another page in front the viewer takes the file in but leaves the drawing for later.
    f().SelectPage(kPageHAIEditor);
    v().View_OpenFile(Png("small.png", 100, 50));
    EXPECT_EQ(Caption("lblSize"), "|  100 x 50");
    // The centred 100 x 50 picture would cover columns 150 to 249 and rows 125 to 174. The middle
    // of the surface still shows the background, although the size caption is already up to date.
    EXPECT_EQ(picture().Point(200, 150), static_cast<int32_t>(g_Options.BackColor1));
    f().SelectPage(kPageViewer);
    EXPECT_EQ(picture().Point(200, 150), 0x2020E0);
}

TEST_F(ViewerTest, AFittedZoomBelowThirteenLeavesZoomOutOff)
{
    Start();
    g_Options.DrawStretch = true;
    SetBorder(100, 100);
    v().View_OpenFile(Png("huge.png", 1000, 1000));
    // 100 / 1000 gives 10 %, which is below the lowest rung of 12. There is no rung further down,
    // but Zoom In can still climb to 12.
    EXPECT_EQ(v().m_lZoom, 10);
    EXPECT_FALSE(B("cmdZoomOut").isEnabled());
    EXPECT_TRUE(B("cmdZoomIn").isEnabled());
}

}  // namespace

namespace {

TEST_F(ViewerTest, ADecoderThatFailsLeavesNothingLocked)
{
    Start();
    // Gives the viewer a picture to lose, so the empty state checked below is a result of the
    // failure.
    v().View_OpenFile(Png("old.png", 4, 4));
    PKG_Item item;
    item.FullPath = "bad.gi";
    // The exception passes through to the caller, so the busy state and the locks must be undone
    // on the way out. The lambda names its return type because its body returns nothing from which
    // it could be deduced.
    EXPECT_THROW(v().View_OpenEntry("/a.pkg", item, []() -> PluginData { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_FALSE(v().m_bBusy);
    EXPECT_FALSE(f().lstFiles->LockKeyPress());
    EXPECT_FALSE(f().lstPKG->LockKeyPress());
    EXPECT_FALSE(B("cmdAbort").isEnabled());
    // The failed entry is not remembered as current, so another click tries it again. The old
    // picture does not come back either: path and kind are empty.
    EXPECT_FALSE(v().View_IsCurrentEntry("/a.pkg", item));
    EXPECT_EQ(v().m_sCurFile, "");
    EXPECT_EQ(v().m_File.Kind, PluginKind::Empty);
    // The next file opens.
    const std::string png = Png("a.png", 4, 4);
    v().View_OpenFile(png);
    EXPECT_EQ(v().m_sCurFile, png);
    EXPECT_EQ(v().m_File.Count, 1);
}

TEST_F(ViewerTest, AFileOrPictureTooLargeForTheMemoryLeftIsToldInABox)
{
    Start();
    // 64 MiB left, 32 MiB of it for frames.
    WriteMemInfo(8ull << 30, 64ull << 20);
    // The header declares 8192 x 8192 pixels of four bytes, 256 MB, so the refusal can come from
    // the declared size before any pixel is decoded.
    SaveBytes(root / "declares.png", PngDeclaring(8192, 8192));
    ByteBuf head{'g', 'i', 0, 0};
    SaveBytes(root / "large.gi", head);
    // Stretches the file to 128 MiB without writing the contents, twice what is left in memory.
    ASSERT_EQ(::truncate((root / "large.gi").c_str(), 128 << 20), 0);
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"declares.png", "Not enough memory: the frames need 256 MB, 32 MB are left for frames."},
        {"large.gi", "Not enough memory: the file does not fit in the memory left."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so a count of one means that this file produced its own single
        // box.
        messages.shown.clear();
        v().View_OpenFile(root / c.name);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.text);
        EXPECT_EQ(messages.shown[0].title, "Error");
        EXPECT_EQ(v().m_File.Count, 0);
        EXPECT_FALSE(v().m_bBusy);
        EXPECT_FALSE(f().lstFiles->LockKeyPress());
    }
}

}  // namespace
