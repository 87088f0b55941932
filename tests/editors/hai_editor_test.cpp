/*
 * Drives the page behind h() through its click and drop handlers and checks its two frame lists: a
 * main list for the animation that is opened, played and saved, and an exchange list that frames
 * are copied to and from. Input comes from synthetic pictures and indexed frames, written under
 * root as PNG or HAI files where a test needs a real file. A dialog's answer is set before the
 * handler that asks for it runs; the checks then compare rows, labels, enabled states and stored
 * frames. The number of rows must match the number of frames even after a refused or interrupted
 * open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QTimer>

#include "editor_fixture.h"
#include "controls/open_dialog.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_slider.h"
#include "editors/hai_frames.h"
#include "formats/hai.h"
#include "platform/ui/controls.h"
#include "services/files.h"
#include "support/fifo.h"
#include "support/picture_files.h"
#include "support/picture_of.h"
#include "support/render_png.h"
#include "support/yield_injector.h"

namespace {

// A foreign indexed frame: w x h, stripes of palette entries 1..3, the rest clear.
ImageBuf Indexed(int32_t w, int32_t h, int32_t paletteSize, uint8_t shade)
{
    ImageBuf fr;
    fr.Width = w;
    fr.Height = h;
    // Counted in bytes, four to an entry: 1024 stands for 256 entries. The entries written below
    // end at byte 15, so callers must pass at least 16.
    fr.PaletteSize = paletteSize;
    fr.Buf.resize(static_cast<size_t>(w) * h);
    // With w = 64, columns 0 to 15 hold index 0. To the right of them rows 0 to 7 hold index 1,
    // rows 8 to 15 index 2, rows 16 to 23 index 3, and row 24 starts again at 1. The pixel checks
    // further down count on this layout.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            fr.Buf[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(x < w / 4 ? 0 : 1 + (y / 8) % 3);
    // The zero fill leaves entry 0 with alpha 0, which is what makes the left quarter clear.
    fr.Palette.assign(static_cast<size_t>(paletteSize), 0);
    // Red, green, blue, alpha, so shade is the full strength of each stripe's colour. Blue is half
    // transparent and is no use for an exact colour check.
    const uint8_t entries[3][4] = {{shade, 0, 0, 255}, {0, shade, 0, 255}, {0, 0, shade, 128}};
    for (int e = 0; e < 3; ++e)
        for (int c = 0; c < 4; ++c)
            fr.Palette[static_cast<size_t>(e + 1) * 4 + c] = entries[e][c];
    return fr;
}

// Helpers around the page under test. They call the handlers directly instead of clicking, so a
// handler runs even while its button is disabled; the tests that act in the middle of an open
// depend on that.
class HaiEditorTest : public EditorTest {
protected:
    HaiEditorPage& h() { return f().haicr; }
    // The main list. The page's add and drop calls take a list number as their last argument: 0
    // for this one, 1 for the exchange list.
    XP_ListBox& List() { return C<XP_ListBox>("lstHAICR_List"); }
    XP_ListBox& List2() { return C<XP_ListBox>("lstHAICR_List2"); }

    // Writes the frames with HAI_Write as they are, without the page's conversion to 128 x 128, so
    // a test can make files of sizes the page itself does not produce. Returns the full path,
    // ready for Open.
    std::string Hai(const std::string& name, const std::vector<ImageBuf>& frames)
    {
        ByteBuf file;
        EXPECT_TRUE(HAI_Write(file, frames, static_cast<int32_t>(frames.size())));
        SaveBytes(root / name, file);
        return root / name;
    }
    void Open(const std::string& path)
    {
        // The answer has to be in place first, because the handler asks the dialog and reads the
        // file before it returns.
        dialogs.openAnswer = {path};
        h().cmdHAICR_OpenHAI_Click();
    }
    void Save(const std::string& path)
    {
        dialogs.saveAnswer = path;
        h().cmdHAICR_SaveHAI_Click();
    }
    // Compares the stored form, not the look: two frames that draw alike but order their palettes
    // differently count as different. The text in what tells which pair failed when this runs in a
    // loop.
    static void ExpectSameFrame(const ImageBuf& a, const ImageBuf& b, const std::string& what)
    {
        EXPECT_EQ(a.Width, b.Width) << what;
        EXPECT_EQ(a.Height, b.Height) << what;
        EXPECT_EQ(a.PaletteSize, b.PaletteSize) << what;
        // Compared as a plain truth value, so a mismatch does not print thousands of bytes.
        EXPECT_TRUE(a.Buf == b.Buf) << what;
        EXPECT_TRUE(a.Palette == b.Palette) << what;
    }
};

// Not square and not 128 wide, so adding it forces a rescale. The left half is opaque, the upper
// right half transparent, the lower right clear; each value is alpha, red, green, blue from the
// top byte down.
const ImageBuf kWide = PictureOf(200, 100, [](int32_t x, int32_t y) {
    return x < 100 ? 0xFFD04020u : (y < 50 ? 0x80207040u : 0u);
});
// Already 128 x 128, so it skips the rescale. Doubling keeps red and green within a byte (127 * 2
// = 254), and each pixel gets its own colour, 16384 in all, so the reduction to a palette has real
// work to do.
const ImageBuf kSquare = PictureOf(128, 128, [](int32_t x, int32_t y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 2) << 16 | static_cast<uint32_t>(y * 2) << 8 | 0x40u;
});

TEST_F(HaiEditorTest, StartsEmptyWithItsTextsAndOnlyTheListCommandsEnabled)
{
    Start();
    // An index of -1 marks a control that stands alone; 0 and 1 pick a member of a control array.
    const struct {
        const char* name;
        int index;
        const char* tooltip;
    } kTips[] = {
        {"cmdHAICR_OpenHAI", -1, "Открыть HAI"},
        {"cmdHAICR_SaveHAI", -1, "Сохранить HAI"},
        {"cmdHAICR_Add", 0, "Добавить из файла"},
        {"cmdHAICR_Add", 1, "Добавить из файла"},
        {"cmdHAICR_Copy", -1, "Копировать выбранный кадр во временный список"},
        {"cmdHAICR_CopyAll2", -1, "Копировать все в список кадров"},
        {"cmdHAICR_Remove2", -1, "Удалить из списка"},
        {"cmdHAICR_MoveFrame", 1, "Переместить вниз"},
    };
    for (const auto& t : kTips)
        EXPECT_EQ(f().Find(t.name, t.index)->toolTip().toStdString(), t.tooltip) << t.name;
    // The captions of the empty page: no position in the frame count, and 128 x 128 shown as the
    // size although no frame exists.
    EXPECT_EQ(C<Label>("lblHAICR_Label1").Caption(), "Готовая анимация");
    EXPECT_EQ(C<Label>("lblHAICR_Label2").Caption(), "Из списка обмена");
    EXPECT_EQ(C<Label>("lblHAICR_Frames").Caption(), "Кадры: 0");
    EXPECT_EQ(C<Label>("lblHAICR_Size").Caption(), "|  128 x 128");
    EXPECT_EQ(C<Label>("lblHAICR_Info").Caption(), "|");
    // Saving, playing and sliding need frames. The list commands stay enabled on empty lists, so
    // their handlers must cope with having no row selected.
    for (const char* off : {"cmdHAICR_SaveHAI", "cmdHAICR_Play", "sldHAICR_Slider"})
        EXPECT_FALSE(Enabled(off)) << off;
    for (const char* on : {"cmdHAICR_OpenHAI", "cmdHAICR_Clean", "cmdHAICR_Copy", "cmdHAICR_Remove2"})
        EXPECT_TRUE(Enabled(on)) << on;
    // Commands on empty lists do nothing.
    h().cmdHAICR_Copy_Click();
    h().cmdHAICR_CopyAll2_Click();
    h().cmdHAICR_Remove_Click();
    h().cmdHAICR_Remove2_Click();
    h().cmdHAICR_MoveFrame_Click(0);
    // One sum covers both lists, as neither count can be negative.
    EXPECT_EQ(h().FrameCount() + h().FrameCount2(), 0);
    // Neither an empty buffer nor the handle 0 may leave a row behind.
    EXPECT_FALSE(h().HAICR_AddFrameFromBuf(ImageBuf{}, "empty", 0));
    EXPECT_FALSE(h().HAICR_AddFrameFromDIB(0, "none", 1));
    // Buffers short of the frame's size are refused, never read past.
    ImageBuf shortIndexed = Indexed(10, 10, 1024, 9);
    // 10 x 10 indexes need 100 bytes; half of them are there.
    shortIndexed.Buf.resize(50);
    ImageBuf shortPixels = kWide;
    // 200 x 100 pixels of four bytes need 80000 bytes, so 100 falls far short.
    shortPixels.Buf.resize(100);
    // Its size and indexes are right, so the lack of palette bytes is the only ground for refusal.
    ImageBuf noPalette = Indexed(128, 128, 1024, 9);
    noPalette.Palette.clear();
    for (const ImageBuf* bad : {&shortIndexed, &shortPixels, &noPalette})
        EXPECT_FALSE(h().HAICR_AddFrameFromBuf(*bad, "bad", 0));
    EXPECT_EQ(h().FrameCount(), 0);
}

TEST_F(HaiEditorTest, PngsBecomeIndexed128FramesAndSaveAsTheReaderGivesThemBack)
{
    Start();
    // Given in the order wide, square, so the sorted rows below cannot come from the order of the
    // answer.
    dialogs.openAnswer = {Png("wide.png", kWide), Png("square.png", kSquare)};
    h().cmdHAICR_Add_Click(0);
    ASSERT_EQ(h().FrameCount(), 2);
    EXPECT_EQ(dialogs.opened.back().filters.front().first, "PNG файлы (*.png)");
    EXPECT_TRUE(dialogs.opened.back().multiSelect);
    EXPECT_EQ(f().dlgOpen->Flags(), 0x1000);
    // The dialog gives the chosen files sorted.
    EXPECT_EQ(List().List(0), "square.png");
    EXPECT_EQ(List().List(1), "wide.png");
    EXPECT_EQ(C<Label>("lblHAICR_Info").Caption(), "|");
    // Whatever the source size, a stored frame has 128 * 128 = 16384 index bytes and 256 palette
    // entries of four bytes.
    for (const ImageBuf& fr : h().m_HAIFrames) {
        EXPECT_EQ(fr.Width, 128);
        EXPECT_EQ(fr.Height, 128);
        EXPECT_EQ(fr.PaletteSize, 1024);
        EXPECT_EQ(fr.Buf.size(), 16384u);
        EXPECT_EQ(fr.Palette.size(), 1024u);
    }
    // A 128 x 128 picture is only made indexed.
    const HDIB dib = VXGF_Read_PNG_File((root / "square.png").c_str());
    const ImageBuf png = ImageBuf_FromDIB(dib);
    // ImageBuf_FromDIB has filled a buffer of its own by now, so the handle can go before the
    // pixels are used.
    VXGF_DIB_Free(dib);
    std::vector<uint8_t> indexes(16384), palette(1024);
    VXGF_RGBAtoIndexed8(indexes.data(), indexes.size(), palette.data(), palette.size(), png.Buf.data(), png.Buf.size(),
                        128, 128);
    EXPECT_TRUE(h().m_HAIFrames[0].Buf == indexes);
    EXPECT_TRUE(h().m_HAIFrames[0].Palette == palette);
    // The wide one was rescaled: its left half opaque, the lower right clear.
    const ImageBuf shown = HAICR_To32(h().m_HAIFrames[1]);
    EXPECT_EQ(shown.Buf[(64 * 128 + 10) * 4 + 3], 255);
    EXPECT_EQ(shown.Buf[(10 * 128 + 120) * 4 + 3], 0);

    Save(root / "out.hai");
    EXPECT_TRUE(messages.shown.empty());
    const ByteBuf file = FileBytes(root / "out.hai");
    // 52 bytes beside the frames, then 16384 indexes and 1024 palette bytes for each frame, 17408
    // together.
    EXPECT_EQ(file.size(), 52u + 2 * 17408);
    std::vector<ImageBuf> back;
    // Reading the file back must give the very bytes in the list, so a save followed by an open
    // loses nothing more.
    ASSERT_EQ(HAI_Read(file, back), 2);
    for (int i = 0; i < 2; ++i)
        ExpectSameFrame(back[i], h().m_HAIFrames[i], "frame " + std::to_string(i));
    // The page keeps the bare file name, while the folder goes into the shared options.
    EXPECT_EQ(h().m_sHAIFile, "out.hai");
    EXPECT_EQ(g_Options.OpenDir, root.path());
}

TEST_F(HaiEditorTest, CopiesBetweenTheListsKeepTheBytes)
{
    Start();
    // Two different pictures, so a copy of the wrong row would show.
    ASSERT_TRUE(h().HAICR_AddFrameFromBuf(kWide, "wide.png", 0));
    ASSERT_TRUE(h().HAICR_AddFrameFromBuf(kSquare, "square.png", 0));
    List().SetListIndex(1);
    h().cmdHAICR_Copy_Click();
    ASSERT_EQ(h().FrameCount2(), 1);
    EXPECT_EQ(List2().List(0), "square.png");
    // The first frame to enter the empty list becomes its selected row, which is why the copy back
    // needs no selection of its own.
    EXPECT_EQ(List2().ListIndex(), 0);
    h().cmdHAICR_Copy2_Click();
    ASSERT_EQ(h().FrameCount(), 3);
    EXPECT_EQ(List().List(2), "square.png");
    // A frame already in the page's form passes through both lists without a second palette
    // reduction, which could shift its colours.
    ExpectSameFrame(h().m_HAIFrames[2], h().m_HAIFrames[1], "main, exchange, main");

    h().cmdHAICR_CopyAll_Click();
    // Copying adds to the target and does not replace it: one frame was there and three come,
    // hence the offset of 1 in the loop.
    ASSERT_EQ(h().FrameCount2(), 4);
    EXPECT_EQ(C<Label>("lblHAICR_Info").Caption(), "|");
    for (int i = 0; i < 3; ++i)
        ExpectSameFrame(h().m_HAIFrames2[i + 1], h().m_HAIFrames[i], "copy all " + std::to_string(i));
    h().cmdHAICR_CopyAll2_Click();
    // The three frames of the main list plus the four of the exchange list.
    EXPECT_EQ(h().FrameCount(), 7);
    EXPECT_EQ(List().ListCount(), 7);
    EXPECT_FALSE(h().m_bHAIBusy);
    h().cmdHAICR_Clean2_Click();
    EXPECT_EQ(h().FrameCount2(), 0);
    EXPECT_EQ(List2().ListCount(), 0);
    // Clearing the exchange list must not touch the frames copied out of it.
    EXPECT_EQ(h().FrameCount(), 7);
}

TEST_F(HaiEditorTest, AForeignFileOpensDrawsAndSavedUntouchedKeepsItsFrames)
{
    // 64 x 64 is not the page's own size, so any forced conversion would show in the size label
    // and in the saved bytes.
    const std::vector<ImageBuf> foreign = {Indexed(64, 64, 1024, 200), Indexed(64, 64, 1024, 120)};
    const std::string path = Hai("ships.hai", foreign);
    Start();
    f().SelectPage(kPageHAIEditor);
    // Put there before the open, to show that opening replaces the main list only.
    ASSERT_TRUE(h().HAICR_AddFrameFromBuf(kSquare, "square.png", 1));
    Open(path);
    ASSERT_EQ(h().FrameCount(), 2);
    EXPECT_EQ(List().List(0), "ships.hai (000)");
    EXPECT_EQ(List().List(1), "ships.hai (001)");
    EXPECT_EQ(List().ListIndex(), 0);
    EXPECT_EQ(h().FrameCount2(), 1) << "the exchange list stays";
    EXPECT_EQ(h().m_sHAIFile, "ships.hai");
    EXPECT_EQ(dialogs.opened.back().filters.front().first, "HAI файлы (*.hai)");
    EXPECT_EQ(C<Label>("lblHAICR_Size").Caption(), "|  64 x 64");
    // The label counts from 1, while the slider runs from 0 to the last index, here 1.
    EXPECT_EQ(C<Label>("lblHAICR_Frames").Caption(), "Кадры: 1 / 2");
    EXPECT_EQ(C<XP_Slider>("sldHAICR_Slider").Max(), 1);
    // Drawn at the corner, unscaled: red stripe at the top, the page colour past 64.
    auto& pic = C<PictureBox>("picHAICR_Picture");
    // Column 40 is past the clear quarter and row 2 is in the first stripe, so this is shade 200,
    // or C8. Point keeps red in its lowest byte.
    EXPECT_EQ(static_cast<uint32_t>(pic.Point(40, 2)), 0x0000C8u);
    EXPECT_EQ(static_cast<uint32_t>(pic.Point(100, 100)), 0xEDE9EBu);

    Save(root / "same.hai");
    EXPECT_TRUE(messages.shown.empty());
    // Equal down to the byte: a list whose frames share one form is written without converting
    // them.
    EXPECT_TRUE(FileBytes(root / "same.hai") == FileBytes(path));

    // A frame of another form enters a list in the editor's form.
    h().cmdHAICR_Copy_Click();
    ASSERT_EQ(h().FrameCount2(), 2);
    const ImageBuf& copied = h().m_HAIFrames2[1];
    EXPECT_TRUE(HAICR_FrameReady(copied));
    // Rows run from the bottom up here, so 127 - 2 is the third row from the top. Column 80 and
    // row 2 of 128 come from column 40 and row 1 of 64, inside the red stripe; offset 2 is the red
    // byte of a pixel.
    EXPECT_EQ(HAICR_To32(copied).Buf[((127 - 2) * 128 + 80) * 4 + 2], 200) << "red, scaled up";
    // A mixed list is brought into one form when it is saved.
    List2().SetListIndex(1);
    h().cmdHAICR_Copy2_Click();
    ASSERT_EQ(h().FrameCount(), 3);
    Save(root / "mixed.hai");
    const ByteBuf mixed = FileBytes(root / "mixed.hai");
    // Three frames at the full 17408 bytes: the two small ones were converted for the file.
    EXPECT_EQ(mixed.size(), 52u + 3 * 17408);
    std::vector<ImageBuf> back;
    ASSERT_EQ(HAI_Read(mixed, back), 3);
    ExpectSameFrame(back[2], h().m_HAIFrames2[1], "a frame already in form");
    EXPECT_EQ(h().m_HAIFrames[0].Width, 64) << "the list keeps its frames";
}

TEST_F(HaiEditorTest, AnyPaletteSizeIsDrawnAndAFileWithoutFramesKeepsTheList)
{
    Start();
    // 16 palette bytes are four entries, just enough for the clear one and the three stripes.
    Open(Hai("small.hai", {Indexed(32, 16, 16, 255)}));
    ASSERT_EQ(h().FrameCount(), 1);
    // Clear columns end at 8 for a width of 32, so column 20 in row 2 is red at full strength.
    EXPECT_EQ(static_cast<uint32_t>(C<PictureBox>("picHAICR_Picture").Point(20, 2)), 0x0000FFu);
    EXPECT_EQ(C<Label>("lblHAICR_Size").Caption(), "|  32 x 16");

    // 200 bytes of the value 7 do not form a HAI file, so the read has to fail before the list is
    // emptied.
    SaveBytes(root / "bad.hai", Bytes(200, 7));
    Open(root / "bad.hai");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Invalid or crypted file.");
    EXPECT_EQ(h().FrameCount(), 1);
    EXPECT_EQ(List().ListCount(), 1);
    EXPECT_EQ(h().m_sHAIFile, "bad.hai");
    // The failed path must release the flag too, or later adds and drops would be refused.
    EXPECT_FALSE(h().m_bHAIBusy);
}

TEST_F(HaiEditorTest, DropsAndHandOffsAtAYieldOfAnOpenAreRefused)
{
    std::vector<ImageBuf> many;
    // Forty frames with a shade of their own; the highest, 39 * 6 = 234, still fits in a byte.
    for (int i = 0; i < 40; ++i)
        many.push_back(Indexed(16, 16, 1024, static_cast<uint8_t>(i * 6)));
    const std::string path = Hai("many.hai", many);
    const std::string png = Png("extra.png", kSquare);
    Start();
    // The source below lends this one handle to each hand-off that asks, so it has to live until
    // the last of them is done and is freed here, not by the page.
    HDIB dib = VXGF_Read_Buf(kSquare.Buf.data(), kSquare.Buf.size(), 128, 128);
    // Stands in for the viewer with one picture of one frame. The members are, in order: is there
    // a picture, how many frames, which is current, the handle of a frame, the serial number and
    // the frame's name.
    h().handoffSource = {[] { return true; }, [] { return 1; }, [] { return 0; }, [dib](int32_t) { return dib; },
                         [] { return uint64_t{1}; }, [](int32_t) { return std::string("x"); }};
    int32_t injected = 0;
    {
        YieldInjector yields(f());
        // Runs inside the open, when the page is busy. Each of the four calls would add a frame if
        // the busy flag were not checked in the handler itself.
        yields.action = [&] {
            EXPECT_FALSE(Enabled("cmdHAICR_Clean"));
            EXPECT_FALSE(Enabled("cmdHAICR_OpenHAI"));
            h().lstHAICR_OLEDragDrop(DataObject{true, {png}}, 0);
            h().lstHAICR_OLEDragDrop(DataObject{true, {png}}, 1);
            h().cmdCopyHAICR_Click();
            h().cmdCopyHAICRAll_Click();
            ++injected;
        };
        // The open yields at most once per 10 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Open(path);
    }
    EXPECT_EQ(injected, 1);
    // Forty and not more: none of the injected calls got a frame in.
    EXPECT_EQ(h().FrameCount(), 40);
    EXPECT_EQ(List().ListCount(), 40);
    EXPECT_EQ(h().FrameCount2(), 0);
    EXPECT_TRUE(Enabled("cmdHAICR_Clean"));
    // Idle, the same hand-off adds to the main list.
    h().cmdCopyHAICR_Click();
    EXPECT_EQ(h().FrameCount(), 41);
    EXPECT_EQ(List().List(40), "x");
    VXGF_DIB_Free(dib);

    // A pipe is skipped at once, text is no list of files.
    ASSERT_TRUE(MakeFifo(root / "pipe.png"));
    h().lstHAICR_OLEDragDrop(DataObject{true, {root / "pipe.png", png}}, 1);
    EXPECT_EQ(h().FrameCount2(), 1);
    EXPECT_EQ(List2().List(0), "extra.png");
    h().lstHAICR_OLEDragDrop(DataObject{}, 1);
    EXPECT_EQ(h().FrameCount2(), 1);
    EXPECT_EQ(C<Label>("lblHAICR_Info").Caption(), "|");
}

// A close in the middle of loading must leave equal numbers of rows and frames, since the page
// uses one index for both.
TEST_F(HaiEditorTest, ACloseDuringAnOpenCutsTheRowsAndTheFramesTogether)
{
    std::vector<ImageBuf> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(Indexed(16, 16, 1024, static_cast<uint8_t>(i * 8)));
    const std::string path = Hai("many.hai", many);
    Start();
    {
        YieldInjector yields(f());
        // The close is queued for the event loop instead of being called within the yield, much as
        // a user's click on the close button would arrive.
        yields.action = [&] { QTimer::singleShot(0, &f(), [&] { f().close(); }); };
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Open(path);
    }
    // Fewer than 30 proves that the open stopped early; how many got in depends on timing and is
    // left open.
    EXPECT_LT(h().FrameCount(), 30);
    EXPECT_EQ(List().ListCount(), h().FrameCount());
    EXPECT_FALSE(h().m_bHAIBusy);
    // Unloading may take a few more turns of the event loop once the open has returned. The bound
    // of 10 keeps a failure from hanging the test.
    for (int i = 0; i < 10 && !f().Unloaded(); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
}

TEST_F(HaiEditorTest, RemovingSelectsTheRowBeforeAndTheLastRowEmptiesThePage)
{
    Start();
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(h().HAICR_AddFrameFromBuf(kSquare, name, 0));
    EXPECT_TRUE(Enabled("cmdHAICR_Play"));
    EXPECT_TRUE(Enabled("sldHAICR_Slider"));
    // Removing the last of three rows (index 2) has to select index 1, and the slider and the
    // label must follow: value 1, shown as 2 / 2.
    List().SetListIndex(2);
    h().cmdHAICR_Remove_Click();
    EXPECT_EQ(List().ListCount(), 2);
    EXPECT_EQ(List().ListIndex(), 1);
    EXPECT_EQ(C<XP_Slider>("sldHAICR_Slider").Value(), 1);
    EXPECT_EQ(C<Label>("lblHAICR_Frames").Caption(), "Кадры: 2 / 2");
    h().cmdHAICR_Remove_Click();
    ASSERT_EQ(h().FrameCount(), 1);
    // One frame: saved, not played.
    EXPECT_TRUE(Enabled("cmdHAICR_SaveHAI"));
    EXPECT_FALSE(Enabled("cmdHAICR_Play"));
    EXPECT_FALSE(Enabled("sldHAICR_Slider"));
    h().cmdHAICR_Remove_Click();
    EXPECT_EQ(h().FrameCount(), 0);
    EXPECT_EQ(List().ListCount(), 0);
    EXPECT_EQ(C<Label>("lblHAICR_Frames").Caption(), "Кадры: 0");
    // With no frames the slider keeps a range of 0 to 1 and does not go down to -1.
    EXPECT_EQ(C<XP_Slider>("sldHAICR_Slider").Max(), 1);
    EXPECT_FALSE(Enabled("cmdHAICR_SaveHAI"));

    // The exchange list follows the same rule.
    for (const char* name : {"a", "b"})
        ASSERT_TRUE(h().HAICR_AddFrameFromBuf(kSquare, name, 1));
    List2().SetListIndex(1);
    h().cmdHAICR_Remove2_Click();
    EXPECT_EQ(List2().ListIndex(), 0);
    EXPECT_EQ(h().FrameCount2(), 1);
}

TEST_F(HaiEditorTest, PlaybackStepsOnTheClockAndAnAddStopsIt)
{
    Start();
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(h().HAICR_AddFrameFromBuf(kSquare, name, 0));
    // Playing needs more than one frame; three let a step wrap round from 2 to 0.
    h().cmdHAICR_Play_Click();
    EXPECT_FALSE(Enabled("sldHAICR_Slider"));
    auto& slider = C<XP_Slider>("sldHAICR_Slider");
    // Read after the start, so the check holds whichever frame playback begins with.
    const int32_t start = slider.Value();
    // Moves the test's clock on far enough for one step.
    Advance(50);
    EXPECT_EQ(slider.Value(), (start + 1) % 3);
    // A drop onto the exchange list leaves it playing, one onto the main list stops it.
    const std::string png = Png("sq.png", kSquare);
    // Only the main list is being played, so only a change to that list has to stop it.
    h().lstHAICR_OLEDragDrop(DataObject{true, {png}}, 1);
    EXPECT_TRUE(h().frames.Playing());
    h().lstHAICR_OLEDragDrop(DataObject{true, {png}}, 0);
    EXPECT_FALSE(h().frames.Playing());
    EXPECT_TRUE(Enabled("sldHAICR_Slider"));
    EXPECT_EQ(h().FrameCount(), 4);
}

TEST_F(HaiEditorTest, TheViewerHandsOverToTheMainList)
{
    std::vector<ImageBuf> src;
    for (int i = 0; i < 3; ++i)
        src.push_back(Indexed(48, 40, 1024, static_cast<uint8_t>(60 + i * 50)));
    const std::string path = Hai("fleet.hai", src);
    Start();
    // Goes through the viewer and real button clicks, unlike the tests that set handoffSource by
    // hand, so the wiring between the two pages is covered as well.
    f().viewer.View_OpenFile(path);
    ASSERT_EQ(f().viewer.m_File.Count, 3);
    C<StyleButton>("cmdCopyHAICRAll").Click();
    EXPECT_EQ(f().CurrentPage(), kPageHAIEditor);
    ASSERT_EQ(h().FrameCount(), 3);
    // Names are the file's name without its extension and the frame's index in three digits.
    EXPECT_EQ(List().List(0), "fleet_000");
    EXPECT_EQ(List().List(2), "fleet_002");
    EXPECT_EQ(C<Label>("lblHAICR_Info").Caption(), "|");
    EXPECT_FALSE(h().m_bHAIBusy);
    // The source frames are 48 x 40, so each had to be converted on the way in.
    for (const ImageBuf& fr : h().m_HAIFrames)
        EXPECT_TRUE(HAICR_FrameReady(fr));
    f().SelectPage(kPageViewer);
    // The hand-off takes the frame the viewer is on. Index 1 gives fleet_001, added behind the
    // three already there.
    f().viewer.m_lCurFrame = 1;
    C<StyleButton>("cmdCopyHAICR").Click();
    EXPECT_EQ(f().CurrentPage(), kPageHAIEditor);
    ASSERT_EQ(h().FrameCount(), 4);
    EXPECT_EQ(List().List(3), "fleet_001");
    EXPECT_EQ(h().FrameCount2(), 0);
}

TEST_F(HaiEditorTest, ScreenshotWithBothLists)
{
    Start();
    f().SelectPage(kPageHAIEditor);
    // The file's frames stay 64 x 64 and take rows 0 and 1, so the picture added next is row 2.
    Open(Hai("ships.hai", {Indexed(64, 64, 1024, 220), Indexed(64, 64, 1024, 150)}));
    ASSERT_TRUE(h().HAICR_AddFrameFromBuf(kWide, "wide.png", 0));
    ASSERT_TRUE(h().HAICR_AddFrameFromBuf(kSquare, "square.png", 1));
    ASSERT_TRUE(h().HAICR_AddFrameFromBuf(kWide, "wide.png", 1));
    List().SetListIndex(2);
    List2().SetListIndex(0);
    // Lets pending paints finish, so that the snapshot shows the new selection.
    QApplication::processEvents();
    Snapshot(f(), "hai_editor");
    // The size follows the selected frame: row 2 was converted when it was added, although the
    // rows above it are smaller.
    EXPECT_EQ(C<Label>("lblHAICR_Size").Caption(), "|  128 x 128");
    EXPECT_EQ(C<Label>("lblHAICR_Frames").Caption(), "Кадры: 3 / 3");
    // The exchange frame is drawn: its top left corner is dark blue-red.
    auto& pic2 = C<PictureBox>("picHAICR_Picture2");
    EXPECT_NE(static_cast<uint32_t>(pic2.Point(2, 2)), 0xEDE9EBu);
}

} // namespace

namespace {

TEST_F(HaiEditorTest, AnAnimationPastTheRoomLeftForFramesIsRefusedWithTheFramesKept)
{
    Start();
    Open(Hai("small.hai", {Indexed(8, 8, 1024, 40), Indexed(8, 8, 1024, 80)}));
    ASSERT_EQ(h().FrameCount(), 2);
    // 32 frames of 256 x 256 indexes and their palettes, 2 MiB and more: the file fits in the
    // 3 MiB left, its frames not in the half of it left for frames.
    const std::string big = Hai("big.hai", std::vector<ImageBuf>(32, Indexed(256, 256, 1024, 60)));
    // Set only now, so the small animation above opens without meeting the limit.
    WriteMemInfo(8ull << 30, 3ull << 20);
    messages.shown.clear();
    Open(big);
    ASSERT_EQ(messages.shown.size(), 1u);
    // One frame takes 65536 + 1024 bytes and 32 of them 2129920, just over 2 MiB, which is rounded
    // up to 3. Half of the 3 MiB is 1.5, rounded down to 1, so the message never promises more
    // room than there is.
    EXPECT_EQ(messages.shown[0].text, "Not enough memory: the frames need 3 MB, 1 MB are left for frames.");
    // The check must come before the old list is given up, so a refusal costs the user nothing.
    EXPECT_EQ(h().FrameCount(), 2);
    EXPECT_EQ(List().ListCount(), 2);
    EXPECT_FALSE(h().m_bHAIBusy);
}

}  // namespace
