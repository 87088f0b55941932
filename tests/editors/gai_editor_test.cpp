/*
 * Drives the GAI editor page of the real main window and checks what it shows, asks and writes to
 * disk. The tests queue answers in the faked dialogs and messages, call the page's click handlers,
 * then look at the controls, the frames in m_GAIFrames and the saved file read back by ReadGai.
 * Start() comes before the page is touched, and a dialog's answer is set before the click that
 * asks for it. Several tests run code at a yield inside a long open, save or copy, to show that
 * the busy flag keeps the project whole and is dropped at the end. The later ones limit the memory
 * figures the program reads, close the window in the middle of a loop, or end a child process by a
 * signal during a save.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QTimer>

#include "editor_fixture.h"
#include "controls/check_box.h"
#include "controls/frame.h"
#include "controls/open_dialog.h"
#include "controls/option_button.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_slider.h"
#include "formats/gai.h"
#include "formats/gi_decode.h"
#include "formats/gi_encode.h"
#include "formats/zlblock.h"
#include "platform/ui/controls.h"
#include "services/files.h"
#include "services/language.h"
#include "services/ui/log_window.h"
#include "support/gi_stream.h"
#include "support/picture_files.h"
#include "support/picture_of.h"
#include "support/render_png.h"
#include "support/yield_injector.h"

namespace {

// Colours are written 0xAARRGGBB, so kClear is transparent black. In a frame's Buf the same pixel
// lies as blue, green, red, alpha, and byte 3 of a pixel is its alpha.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kClear = 0;

// Adds the page itself and the round trip through its open and save buttons to the editor fixture.
// The static readers take the file from disk by themselves, so a result can be compared without
// trusting what the page holds in memory.
class GaiEditorTest : public EditorTest {
protected:
    GaiEditorPage& g() { return f().gaicr; }

    // Opens a file the way a user does. The answer has to be in place before the click, because
    // the handler asks the dialog while it runs.
    void Open(const std::string& path)
    {
        dialogs.openAnswer = {path};
        g().cmdGAICR_OpenGAI_Click();
    }
    // The answer is used only if the page gets as far as asking for a name. When the check refuses
    // the project, dialogs.saved stays empty and no file is made.
    void Save(const std::string& path)
    {
        dialogs.saveAnswer = path;
        g().cmdGAICR_SaveGAI_Click();
    }

    // What a GAI file says about itself together with its decoded frames. The defaults stand for a
    // file that gave nothing: no frames, and a background flag of -1, which is neither 0 nor 1.
    struct Read {
        int32_t n = 0, sx = 0, sy = 0, w = 0, h = 0, bg = -1;
        std::vector<ImageBuf> frames;
    };
    // Decodes the file afresh from disk. The tests look at n before they index frames, since a
    // failed read leaves fewer frames than expected.
    static Read ReadGai(const std::string& path)
    {
        Read r;
        const ByteBuf file = FileBytes(path);
        r.n = GAI_ReadFrames(file, r.frames, r.sx, r.sy, r.w, r.h, r.bg);
        return r;
    }
    // The stream of frame i of a GAI file.
    static ByteBuf Stream(const ByteBuf& file, int32_t i)
    {
        // The table of frames starts at byte 48 with eight bytes a frame: the offset from the
        // start of the file, then the size. Frame 3 has its offset at 72 and its size at 76. The
        // index must be that of a frame the file holds, as nothing is checked here.
        const int32_t at = Buf_ReadLong(file, 48 + 8 * i), size = Buf_ReadLong(file, 52 + 8 * i);
        return ByteBuf(file.begin() + at, file.begin() + at + size);
    }
};

// Opaque, alpha only 0 and 255, one partial pixel.
const ImageBuf kOpaque = PictureOf(4, 3, std::vector<uint32_t>(12, kRed));
// Only the four corners are clear, so each outer row and column still holds green pixels and a
// crop of transparent edges has nothing to cut. The picture also reads the same upside down.
const ImageBuf kHoles = PictureOf(5, 4, {kClear, kGreen, kGreen, kGreen, kClear, kGreen, kGreen, kGreen, kGreen, kGreen,
                                       kGreen, kGreen, kGreen, kGreen, kGreen, kClear, kGreen, kGreen, kGreen, kClear});
// One pixel of alpha 128 in the middle is enough to put the whole picture in class 2, which rules
// out the GI types that cannot hold partial alpha.
const ImageBuf kPartial = PictureOf(3, 3, {kBlue, kBlue, kBlue, kBlue, 0x80102030, kBlue, kBlue, kBlue, kBlue});

// Follows a project from three PNG files to a saved file. One picture of each transparency class
// is used, so the class and the type chosen for frame i are both i.
TEST_F(GaiEditorTest, ThreePngsMakeAProjectThatSavesAsTheWriterEncodesIt)
{
    Start();
    Txt("txtGAICR_StartX").SetText("100");
    Txt("txtGAICR_StartY").SetText("50");
    Txt("txtGAICR_GI_Delay").SetText("80");
    // The start and delay fields are filled in before this, because added frames take their place
    // and delay from them.
    dialogs.openAnswer = {Png("a.png", kOpaque), Png("b.png", kHoles), Png("c.png", kPartial)};
    g().cmdGAICR_Add_Click();
    ASSERT_EQ(g().FrameCount(), 3);
    EXPECT_EQ(dialogs.opened.back().filters.front().first, "PNG и GI файлы (*.png, *.gi)");
    EXPECT_TRUE(dialogs.opened.back().multiSelect);
    EXPECT_EQ(f().dlgOpen->Flags(), 0x1000);
    EXPECT_EQ(C<XP_ListBox>("lstGAICR_List").List(2), "c.png");
    EXPECT_EQ(C<Label>("lblGAICR_Info").Caption(), "|");
    // The first frame gave the animation its size.
    EXPECT_EQ(Txt("txtGAICR_Width").Text(), "4");
    EXPECT_EQ(Txt("txtGAICR_Height").Text(), "3");
    // A copy taken before the box and the options change, so the expected streams below are built
    // from the frames as they were added.
    const std::vector<ImageBuf> made = g().m_GAIFrames;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(made[i].TransType, i) << i;
        EXPECT_EQ(made[i].FrameType, i) << i;
        EXPECT_EQ(made[i].StartX, 100);
        EXPECT_EQ(made[i].StartY, 50);
        EXPECT_EQ(made[i].Delay, 80);
    }
    Txt("txtGAICR_Width").SetText("10");
    Txt("txtGAICR_Height").SetText("10");
    // The box has just been widened from the first frame's 4 x 3 to 10 x 10. Without that the
    // second picture, 5 x 4, would be wider than the animation and the check would report it.
    C<XP_CheckBox>("chkGAICR_Packed").SetValue(1);
    C<XP_CheckBox>("chkGAICR_HaveBg").SetValue(1);
    Save(root / "out.gai");
    // The check writes its count to the log even when it finds nothing, but the log window is not
    // brought up for a clean result.
    EXPECT_EQ(frmLog_Get().Text(), "Количество ошибок: 0");
    EXPECT_FALSE(frmLog_Get().isVisible());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(g().m_sGAIFile, "out.gai");
    EXPECT_EQ(g_Options.OpenDir, root.path());

    const Read r = ReadGai(root / "out.gai");
    ASSERT_EQ(r.n, 3);
    EXPECT_EQ((std::vector<int32_t>{r.sx, r.sy, r.w, r.h, r.bg}), (std::vector<int32_t>{100, 50, 10, 10, 1}));
    const ByteBuf file = FileBytes(root / "out.gai");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.frames[i].Delay, 80);
        EXPECT_EQ(Buf_ReadLong(Stream(file, i), 0), 0x31304C5A) << "ZL01 " << i;
        // The expected pixels are made without the page: a clear canvas of 10 x 10 pixels, 400
        // bytes, with its corner at (100, 50), onto which the cropped and encoded frame is
        // decoded. Reading the GAI file also gives frames of the full box, so the buffers can be
        // compared whole.
        ImageBuf want;
        want.StartX = 100;
        want.StartY = 50;
        want.Width = want.Height = 10;
        want.Buf.assign(400, 0);
        ByteBuf gi;
        // Encoded with the type and class the page gave the frame on adding it, so a save that
        // chose others would show as different pixels.
        GI_Create(gi, GAI_Crop(made[i]), made[i].FrameType, made[i].TransType, true);
        GI_Read(want, gi, 0);
        EXPECT_EQ(r.frames[i].Buf, want.Buf) << i;
        EXPECT_EQ(r.frames[i].FrameType, i);
    }
}

// A failure in the encoder comes after the user has agreed to save, so the file already on disk
// must not have been touched by then.
TEST_F(GaiEditorTest, AFrameThatCannotBeEncodedFailsTheSaveAndKeepsTheOldFile)
{
    Start();
    // The frame's right edge leaves 32 bits; with the crop off it cannot be encoded. The
    // animation's box stays one the reader takes, and its findings are answered Да.
    dialogs.openAnswer = {Png("a.png", kOpaque)};
    g().cmdGAICR_Add_Click();
    ASSERT_EQ(g().FrameCount(), 1);
    // The frame is 4 wide, so its right edge would be 2147483647 + 4, past the largest 32-bit
    // value.
    Txt("txtGAICR_GI_StartX").SetText("2147483647");
    ASSERT_EQ(g().m_GAIFrames[0].StartX, INT32_MAX);
    C<XP_CheckBox>("chkGAICR_CropNull").SetValue(0);
    const ByteBuf old = {'o', 'l', 'd'};
    SaveBytes(root / "out.gai", old);
    // This answers the question about errors. The save then goes on to the encoder, which gives
    // the second message; the order of the two is checked below.
    messages.answer = MsgResult::Yes;
    Save(root / "out.gai");
    EXPECT_EQ(FileBytes(root / "out.gai"), old);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, g_sLang_GAIHasErrors);
    EXPECT_EQ(messages.shown[1].text, "Start position out of range.");
    EXPECT_EQ(messages.shown[1].title, "Error");
    EXPECT_EQ(messages.shown[1].icon, MsgIcon::Critical);
}

// A frame the program cannot draw is carried as its raw stream. This shows that the stream goes
// through open, move and save byte for byte, while the drawn frames around it are encoded again.
TEST_F(GaiEditorTest, AnOpenedFileKeepsPlacesTypesDelaysAndItsUndrawnStreamThroughAMove)
{
    // Types 1, 2 and 4 drawn, and a frame of type 5 kept as its stream.
    std::vector<ImageBuf> src;
    // Moves the picture into the box at (100, 50) and takes its class from its pixels, so a frame
    // needs only a picture, a type and a delay here.
    auto frame = [&](const ImageBuf& p, int32_t type, int32_t delay) {
        ImageBuf fr = p;
        fr.StartX += 100;
        fr.StartY += 50;
        fr.FrameType = type;
        fr.TransType = VXGF_DetectTransType(fr.Buf.data(), fr.Buf.size());
        fr.Delay = delay;
        src.push_back(fr);
    };
    frame(PictureOf(8, 4, std::vector<uint32_t>(32, kClear)), 1, 10);
    // Byte 3 is the alpha of the first stored pixel. With it the frame has alphas 0 and 255 and
    // nothing between, which the reader reports as class 1.
    src.back().Buf[3] = 255;  // one opaque black pixel
    frame(PictureOf(3, 2, {kRed, 0x80FF0000, kClear, kGreen, kGreen, 0x40000000}), 2, 20);
    frame(PictureOf(8, 4, std::vector<uint32_t>(32, kBlue)), 4, 30);
    ImageBuf five;
    five.StartX = 100;
    five.StartY = 50;
    five.Width = 8;
    five.Height = 4;
    five.FrameType = 5;
    five.Delay = 40;
    // The stream carries a place of its own that differs from the frame's (100, 50), so a save
    // that rewrote the stream to fit the frame would not pass the comparison at the end.
    five.GIStream = gi_test::Gi(5, 1, 1, 3, 2, {{2, 2, 2, 1, {1, 2, 3, 4, 5, 6}}});
    src.push_back(five);
    ByteBuf original;
    ASSERT_TRUE(GAI_Write(original, 100, 50, 8, 4, src, 4, false, false, false));
    SaveBytes(root / "boom.gai", original);

    Start();
    C<XP_CheckBox>("chkGAICR_CropNull").SetValue(0);
    Open(root / "boom.gai");
    ASSERT_EQ(g().FrameCount(), 4);
    EXPECT_EQ(dialogs.opened.back().filters.front().first, "GAI файлы (*.gai)");
    auto& list = C<XP_ListBox>("lstGAICR_List");
    EXPECT_EQ(list.List(0), "boom_000.gi");
    EXPECT_EQ(list.List(3), "boom_003.gi");
    EXPECT_EQ(Txt("txtGAICR_StartX").Text(), "100");
    EXPECT_EQ(Txt("txtGAICR_Width").Text(), "8");
    // Opening does not set the name of the saved file; in the first test it is filled in by a
    // save.
    EXPECT_EQ(g().m_sGAIFile, "");
    // Read frames carry the class of their pixels.
    EXPECT_EQ(g().m_GAIFrames[0].TransType, 1);
    // The classes come from the pixels and not from the types: the third frame is of type 4 but
    // wholly opaque, so it is class 0.
    EXPECT_EQ(g().m_GAIFrames[1].TransType, 2);
    EXPECT_EQ(g().m_GAIFrames[2].TransType, 0);
    // Copied before the move, which reorders the page's own frames.
    const std::vector<ImageBuf> opened = g().m_GAIFrames;

    // The type-5 frame shows no type, and none can be chosen for it.
    list.SetListIndex(3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(C<XP_OptionButton>("optGAICR_GIType", i).Value()) << i;
        EXPECT_FALSE(Enabled("optGAICR_GIType", i)) << i;
    }
    list.SetListIndex(1);
    // Index 1 is the button for moving down. The selection and the slider go with the frame from
    // row 1 to row 2, so pressing again would move the same frame on.
    g().cmdGAICR_MoveFrame_Click(1);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.List(2), "boom_001.gi");
    EXPECT_EQ(C<XP_Slider>("sldGAICR_Slider").Value(), 2);
    Save(root / "moved.gai");

    const Read r = ReadGai(root / "moved.gai");
    ASSERT_EQ(r.n, 4);
    EXPECT_EQ((std::vector<int32_t>{r.sx, r.sy, r.w, r.h}), (std::vector<int32_t>{100, 50, 8, 4}));
    // order[i] is the old index of the frame now at i. Delays were 10, 20, 30 and 40, so place 1
    // holds old frame 2 and must have a delay of (2 + 1) * 10 = 30.
    const int order[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.frames[i].FrameType, opened[order[i]].FrameType) << i;
        EXPECT_EQ(r.frames[i].Delay, (order[i] + 1) * 10) << i;
        EXPECT_EQ(r.frames[i].Buf, opened[order[i]].Buf) << i;
    }
    EXPECT_EQ(Stream(FileBytes(root / "moved.gai"), 3), Stream(original, 3));
}

// Decoding pixels that another encoder rounded its own way and encoding them again must not shift
// the colours, and the packing option must follow the file that was opened.
TEST_F(GaiEditorTest, AFileOfAnotherWriterSavedUnchangedKeepsItsPixelsAndItsPacking)
{
    // Red on its edges at alpha 48, stored as another writer rounds it: 6 of 31 over an alpha
    // of 48 reads as 255. The middle pixel is opaque.
    auto frame = [](int red) {
        // The two bytes are a 16-bit 5-6-5 colour, low byte first, with red in the top five bits:
        // 6 << 3 is 48, the high byte. Red 6 of 31 is about 49 of 255, more than the alpha of 48,
        // so it saturates. Red 5 is about 41 and stays below full. An empty result leaves the
        // pixel out of this layer.
        const auto partial = [red](int32_t x, int32_t) {
            return x == 1 ? ByteBuf{} : ByteBuf{0, static_cast<uint8_t>(red << 3)};
        };
        // E0 07 is 0x07E0, pure green with all six of its bits set.
        const auto opaque = [](int32_t x, int32_t) { return x == 1 ? ByteBuf{0xE0, 0x07} : ByteBuf{}; };
        // Alpha is stored inverted in six bits: 48 / 4 is 12 and 63 - 12 is 51. Reading it back
        // gives (63 - 51) * 4 = 48.
        const auto alpha = [](int32_t x, int32_t) { return x == 1 ? ByteBuf{} : ByteBuf{63 - 48 / 4}; };
        // The layers go in a fixed order: opaque pixels, then partial colours, then the alphas of
        // those. All three cover the same 3 x 1 box, and a pixel absent from one is skipped there.
        return gi_test::Gi(2, 10, 20, 3, 1, {{10, 20, 3, 1, gi_test::Stream(3, 1, opaque)},
                                             {10, 20, 3, 1, gi_test::Stream(3, 1, partial)},
                                             {10, 20, 3, 1, gi_test::Stream(3, 1, alpha)}});
    };
    std::vector<ByteBuf> packed;
    // Two frames, one with a red that saturates and one with a red that does not, so both ways of
    // rounding go through the save.
    for (int red : {6, 5}) {
        packed.emplace_back();
        ASSERT_TRUE(ZLib_PackBlock(packed.back(), frame(red)));
    }
    SaveBytes(root / "packed.gai", gi_test::Gai(10, 20, 3, 1, false, packed));
    SaveBytes(root / "plain.gai", gi_test::Gai(10, 20, 3, 1, false, {frame(6)}));

    Start();
    auto& pack = C<XP_CheckBox>("chkGAICR_Packed");
    Open(root / "packed.gai");
    ASSERT_EQ(g().FrameCount(), 2);
    // The check box was off at the start, so it was the opened file that turned it on. The save
    // below takes the option from it and packs the frames again.
    EXPECT_EQ(pack.Value(), 1);
    const auto& edge = g().m_GAIFrames[0].Buf;
    EXPECT_EQ(ByteBuf(edge.begin(), edge.begin() + 4), (ByteBuf{0, 0, 255, 48}));  // blue, green, red, alpha
    const std::vector<ImageBuf> opened = g().m_GAIFrames;
    Save(root / "saved.gai");
    const ByteBuf saved = FileBytes(root / "saved.gai");
    const Read r = ReadGai(root / "saved.gai");
    ASSERT_EQ(r.n, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Buf_ReadLong(Stream(saved, i), 0), kZL01) << i;
        // Compared with the pixels as first opened: one more trip through the encoder leaves them
        // as they were.
        EXPECT_EQ(r.frames[i].Buf, opened[i].Buf) << i;
    }

    Open(root / "plain.gai");
    ASSERT_EQ(g().FrameCount(), 1);
    // The option is also turned off again by a file with unpacked frames, so it does not linger
    // from the file opened before.
    EXPECT_EQ(pack.Value(), 0);
}

// Width 96120 makes a file the reader refuses: the check names the box, and no answer saves it.
TEST_F(GaiEditorTest, ABoxTheReaderRefusesIsNamedByTheCheckAndNotSaved)
{
    Start();
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(PictureOf(10, 10, std::vector<uint32_t>(100, kRed)), "a"));
    Txt("txtGAICR_Width").SetText("96120");
    const std::string finding = "GAI файл\r\n - Размер: программа не откроет GAI файл с таким началом, шириной и высотой "
                                "(StartX 0, StartY 0, 96120 x 10)\r\n\r\nКоличество ошибок: 1";
    // The check alone writes the finding to the log and shows no message, which is why one message
    // is counted after the save that follows.
    g().cmdGAICR_Compile_Click();
    EXPECT_EQ(frmLog_Get().Text(), finding);
    // With Yes ready for any question, a save that merely asked whether to go on would write the
    // file. The refusal is a plain error instead.
    messages.answer = MsgResult::Yes;
    Save(root / "x.gai");
    EXPECT_EQ(frmLog_Get().Text(), finding);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "GAI файл не сохранён: программа не откроет файл с таким началом, шириной и "
                                      "высотой (StartX 0, StartY 0, 96120 x 10).");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
    // The refusal comes before a file name is asked for.
    EXPECT_TRUE(dialogs.saved.empty());
    EXPECT_FALSE(FileExists(root / "x.gai"));
    // At the reader's largest side it is saved and opens again.
    Txt("txtGAICR_Width").SetText("16384");
    // Messages add up over a test, so the list is emptied before a step that must show none.
    messages.shown.clear();
    Save(root / "x.gai");
    EXPECT_TRUE(messages.shown.empty());
    const Read r = ReadGai(root / "x.gai");
    EXPECT_EQ(r.n, 1);
    EXPECT_EQ(r.w, 16384);
}

TEST_F(GaiEditorTest, TheCheckLogsEachFindingAndASaveWithErrorsAsks)
{
    Start();
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(PictureOf(10, 10, std::vector<uint32_t>(100, kRed)), "a"));
    // The first frame set the box to 10 x 10 at (0, 0). This one starts at -5, left of the box,
    // and is 20 wide, which gives two findings; its height of 5 fits and gives none.
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(PictureOf(20, 5, std::vector<uint32_t>(100, kRed), -5, 0), "b"));
    // No ends the save before the file dialog, and the log stays open with the findings to be put
    // right.
    messages.answer = MsgResult::No;
    Save(root / "x.gai");
    EXPECT_EQ(frmLog_Get().Text(),
              "Кадр 2\r\n - Координата X: начало GI-фрейма за пределами GAI файла\r\n"
              " - Ширина: GI-фрейм шире GAI файла\r\n\r\nКоличество ошибок: 2");
    EXPECT_TRUE(frmLog_Get().isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "GAI проект содержит ошибки. Продолжить?");
    EXPECT_EQ(messages.shown[0].title, "Ошибки");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(dialogs.saved.empty());
    EXPECT_FALSE(FileExists(root / "x.gai"));
    // These findings are warnings the user may override, unlike a box the reader refuses: the same
    // project is saved once the answer is Yes.
    messages.answer = MsgResult::Yes;
    Save(root / "x.gai");
    EXPECT_TRUE(FileExists(root / "x.gai"));
}

// The page lets the window handle events during an open or a save. Whatever the user could start
// at that moment must be turned away, or the frames would change under the running loop.
TEST_F(GaiEditorTest, MutationsAtAYieldOfAnOpenOrASaveChangeNothing)
{
    std::vector<ImageBuf> src;
    for (int i = 0; i < 50; ++i) {
        // Each frame gets its own colour and delay, so a lost, doubled or swapped frame would
        // change the saved bytes. The largest colour, 49 * 5000 = 245000, fits in 24 bits and
        // leaves the alpha at 255.
        src.push_back(PictureOf(4, 4, std::vector<uint32_t>(16, 0xFF000000u | static_cast<uint32_t>(i * 5000))));
        src.back().Delay = i;
    }
    ByteBuf file;
    ASSERT_TRUE(GAI_Write(file, 0, 0, 4, 4, src, 50, false, false, true));
    SaveBytes(root / "fifty.gai", file);
    const std::string png = Png("extra.png", kOpaque);

    Start();
    Open(root / "fifty.gai");
    // A save with nothing injected gives the bytes that the disturbed save is compared with.
    Save(root / "plain.gai");
    ASSERT_EQ(g().FrameCount(), 50);
    g().GAICR_Clear();

    HDIB dib = VXGF_Read_Buf(kOpaque.Buf.data(), kOpaque.Buf.size(), 4, 3);
    // Takes the viewer's place with one picture that is ready to be handed over, so that nothing
    // but the busy flag can make the copy buttons do nothing. The test owns the handle and frees
    // it at the end, after its last use.
    g().handoffSource = {[] { return true; }, [] { return 1; }, [] { return 0; }, [dib](int32_t) { return dib; },
                         [] { return uint64_t{1}; }, [](int32_t) { return std::string("x"); }};
    DataObject drop{true, {png}};
    int32_t injected = 0;
    // Tries a drop, both copies from the viewer and a clear in one go. The counter shows that the
    // action really ran, as the test would otherwise pass with no yield reached.
    auto inject = [&] {
        g().lstGAICR_List_OLEDragDrop(drop);
        g().cmdCopyGAICR_Click();
        g().cmdCopyGAICRAll_Click();
        EXPECT_FALSE(g().GAICR_Clear());
        ++injected;
    };
    {
        // The block limits how long the injector is in force; the save below gets a new one with
        // its own yield number.
        YieldInjector yields(f());
        yields.at = 20;
        yields.action = inject;
        Open(root / "fifty.gai");
    }
    EXPECT_EQ(g().FrameCount(), 50);
    EXPECT_EQ(C<XP_ListBox>("lstGAICR_List").ListCount(), 50);
    {
        YieldInjector yields(f());
        yields.at = 30;
        yields.action = inject;
        Save(root / "injected.gai");
    }
    // Once during the open and once during the save.
    EXPECT_EQ(injected, 2);
    EXPECT_EQ(g().FrameCount(), 50);
    EXPECT_EQ(FileBytes(root / "injected.gai"), FileBytes(root / "plain.gai"));
    EXPECT_TRUE(messages.shown.empty());
    // Not busy, the same calls do add.
    g().cmdCopyGAICR_Click();
    EXPECT_EQ(g().FrameCount(), 51);
    VXGF_DIB_Free(dib);
}

TEST_F(GaiEditorTest, AFileWithoutFramesKeepsTheProject)
{
    // One file has the letters of a GAI file but ends after eight bytes, the other is plain text.
    // Both must give the same message and leave the project as it is.
    SaveBytes(root / "bad.gai", Bytes{'g', 'a', 'i', 0, 1, 0, 0, 0});
    SaveBytes(root / "text.gai", Bytes{'h', 'e', 'l', 'l', 'o'});
    Start();
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(kOpaque, "keep"));
    for (const char* name : {"bad.gai", "text.gai"}) {
        messages.shown.clear();
        Open(root / name);
        EXPECT_EQ(g().FrameCount(), 1) << name;
        EXPECT_EQ(C<XP_ListBox>("lstGAICR_List").List(0), "keep");
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Invalid or crypted file.");
    }
    messages.shown.clear();
    // A file that cannot be read at all gets a different message from one that was read and made
    // no sense.
    Open(root / "missing.gai");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File access denied.");
    // The flag has to be dropped on the failing paths too, or the page would turn away all later
    // commands.
    EXPECT_FALSE(g().m_bGAIBusy);
    // A save that cannot be written says so and leaves nothing.
    messages.shown.clear();
    Save(root / "no/such/folder/x.gai");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File access denied.");
    EXPECT_EQ(messages.shown[0].title, "Error");
    // A save does not create missing folders on its way to failing.
    EXPECT_FALSE(std::filesystem::exists(root / "no"));
    EXPECT_FALSE(g().m_bGAIBusy);
}

TEST_F(GaiEditorTest, FieldsNormaliseAndSpinsStop)
{
    Start();
    // The cases run in order on the same page, so the last value of a field is what the lines
    // after the loop start from: width 1 and start Y 150000.
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
    } kCases[] = {
        {"txtGAICR_Width", "0", "1"},    {"txtGAICR_StartX", "", "0"},       {"txtGAICR_StartX", "007", "7"},
        {"txtGAICR_Height", "", "1"},    {"txtGAICR_StartY", "150000", "150000"},
        {"txtGAICR_StartX", "99999999999", "2147483647"},
    };
    for (const Case& c : kCases) {
        Txt(c.field).SetText(c.typed);
        EXPECT_EQ(Txt(c.field).Text(), c.shown) << c.field << " " << c.typed;
    }
    // The numbers the page works with follow the text in its corrected form, not as it was typed.
    EXPECT_EQ(g().m_lGAIWidth, 1);
    EXPECT_EQ(g().m_lGAIStartY, 150000);
    // The first argument picks the field (0 is start X, 1 is start Y, 2 is width) and the second
    // the direction (0 is up, 1 is down). A spin up stops at 150000, although larger values can be
    // typed, as the case with 2147483647 shows.
    g().cmdGAICR_XY_Click(1, 0);
    EXPECT_EQ(g().m_lGAIStartY, 150000);
    g().cmdGAICR_XY_Click(1, 1);
    EXPECT_EQ(Txt("txtGAICR_StartY").Text(), "149999");
    Txt("txtGAICR_StartX").SetText("0");
    // Spinning down stops at 0 for a start and at 1 for a width, the smallest values that spinning
    // may reach.
    g().cmdGAICR_XY_Click(0, 1);
    g().cmdGAICR_XY_Click(2, 1);
    EXPECT_EQ(Txt("txtGAICR_StartX").Text(), "0");
    EXPECT_EQ(Txt("txtGAICR_Width").Text(), "1");
    // Pasted text keeps its digits and a leading minus: headers can start left of 0.
    Txt("txtGAICR_StartX").SetText("-12px");
    EXPECT_EQ(g().m_lGAIStartX, -12);
    // Typing lets only digits and Backspace through.
    int16_t key = 'x';
    // The key is passed by reference, and a handler that refuses it sets it to 0.
    emit Txt("txtGAICR_GI_Delay").KeyPress(key);
    EXPECT_EQ(key, 0);

    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(kOpaque, "a"));
    Txt("txtGAICR_GI_Delay").SetText("0");
    // Field 2 of a frame is its delay; spinning down from 0 leaves it at 0.
    g().cmdGAICR_GI_Click(2, 1);
    EXPECT_EQ(g().m_GAIFrames[0].Delay, 0);
    Txt("txtGAICR_GI_StartX").SetText("");
    EXPECT_EQ(Txt("txtGAICR_GI_StartX").Text(), "0");
    // A spin changes the frame and the text together, so both are checked.
    g().cmdGAICR_GI_Click(0, 0);
    EXPECT_EQ(g().m_GAIFrames[0].StartX, 1);
    EXPECT_EQ(Txt("txtGAICR_GI_StartX").Text(), "1");
}

TEST_F(GaiEditorTest, CopyToAllAndTypeToAllByClass)
{
    Start();
    // Classes 0, 1 and 2 in this order, so a frame's index is also its class for the first three
    // frames.
    const ImageBuf pictures[3] = {kOpaque, kHoles, kPartial};
    const int32_t delays[3] = {50, 80, 120};
    for (int i = 0; i < 3; ++i) {
        Txt("txtGAICR_GI_Delay").SetText(std::to_string(delays[i]));
        ASSERT_TRUE(g().GAICR_AddFrameFromBuf(pictures[i], "f"));
    }
    // A GI file of type 5 keeps its stream and its type.
    const ByteBuf five = gi_test::Gi(5, 7, 9, 3, 2, {{8, 10, 2, 1, {1, 2, 3, 4, 5, 6}}});
    SaveBytes(root / "five.gi", five);
    ASSERT_TRUE(g().GAICR_AddGI(root / "five.gi"));
    EXPECT_EQ(g().m_GAIFrames[3].FrameType, 5);
    // The last delay typed was 120, yet the frame from the GI file is expected to have 50.
    EXPECT_EQ(g().m_GAIFrames[3].Delay, 50);
    ASSERT_FALSE(g().m_GAIFrames[3].GIStream.empty());

    auto& list = C<XP_ListBox>("lstGAICR_List");
    list.SetListIndex(1);
    EXPECT_EQ(Txt("txtGAICR_GI_Delay").Text(), "80");
    // The third button of a field gives its value to all frames, the undrawn one included, since a
    // delay is kept beside the stream and not in it.
    g().cmdGAICR_GI_Click(2, 2);
    for (const ImageBuf& fr : g().m_GAIFrames)
        EXPECT_EQ(fr.Delay, 80);
    EXPECT_EQ(Txt("txtGAICR_GI_Delay").Text(), "80");

    // Reads the types anew at each call, so one line can check all four frames after each button.
    auto types = [&] {
        std::vector<int32_t> t;
        for (const ImageBuf& fr : g().m_GAIFrames)
            t.push_back(fr.FrameType);
        return t;
    };
    // Frame 1 (class 1) allows every type.
    C<XP_OptionButton>("optGAICR_GIType", 3).SetValue(true);
    EXPECT_EQ(g().m_GAIFrames[1].FrameType, 3);
    // Type 3 can hold partial alpha and reaches frames 1 and 2. The opaque frame keeps type 0 and
    // the undrawn frame keeps type 5.
    g().cmdGAICR_GIType_Click();
    EXPECT_EQ(types(), (std::vector<int32_t>{0, 3, 3, 5}));
    C<XP_OptionButton>("optGAICR_GIType", 1).SetValue(true);
    // Type 1 cannot hold partial alpha, so frame 2 keeps the 3 it was given before instead of
    // falling back to something else.
    g().cmdGAICR_GIType_Click();
    EXPECT_EQ(types(), (std::vector<int32_t>{0, 1, 3, 5}));
    C<XP_OptionButton>("optGAICR_GIType", 0).SetValue(true);
    // Type 0 is open to the three drawn frames. The undrawn one stays at 5, as its stream cannot
    // be encoded anew.
    g().cmdGAICR_GIType_Click();
    EXPECT_EQ(types(), (std::vector<int32_t>{0, 0, 0, 5}));
    // The enabling follows the class of the current frame.
    list.SetListIndex(0);
    EXPECT_TRUE(Enabled("optGAICR_GIType", 0));
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(Enabled("optGAICR_GIType", i)) << i;
    // A frame with partial alpha is refused type 1 but may take type 4.
    list.SetListIndex(2);
    EXPECT_FALSE(Enabled("optGAICR_GIType", 1));
    EXPECT_TRUE(Enabled("optGAICR_GIType", 4));

    // Saving writes the GI file's stream back as it was.
    Txt("txtGAICR_Width").SetText("20");
    Txt("txtGAICR_Height").SetText("20");
    // The box is 20 x 20 by now. At the 4 x 3 taken from the first frame, the 5 x 4 picture would
    // give findings and the save would stop to ask.
    Save(root / "mixed.gai");
    ByteBuf stream = Stream(FileBytes(root / "mixed.gai"), 3);
    EXPECT_EQ(stream, five);
}

TEST_F(GaiEditorTest, PlaybackLoopsOnTheClockAndStopsItselfBelowTwoFrames)
{
    Start();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(g().GAICR_AddFrameFromBuf(kOpaque, "f" + std::to_string(i)));
    auto& slider = C<XP_Slider>("sldGAICR_Slider");
    EXPECT_EQ(slider.Max(), 4);
    // Starts from a known row, so the first step of the clock must show frame 1.
    C<XP_ListBox>("lstGAICR_List").SetListIndex(0);
    g().cmdGAICR_Play_Click();
    // While it plays, the clock alone moves the slider and the fields of the frame are off. The
    // play button stays on because it is also the way to stop.
    EXPECT_FALSE(slider.isEnabled());
    EXPECT_TRUE(Enabled("cmdGAICR_Play"));
    EXPECT_FALSE(Enabled("txtGAICR_GI_StartX"));
    EXPECT_FALSE(Enabled("optGAICR_GIType", 0));
    std::vector<int32_t> shown;
    for (int k = 0; k < 7; ++k) {
        // The frames have a delay of 50, so one step of the clock is one frame. Seven steps from
        // frame 0 over five frames pass the end once: 1, 2, 3, 4, 0, 1, 2.
        Advance(50);
        shown.push_back(slider.Value());
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 3, 4, 0, 1, 2}));
    // The caption counts from 1, so slider value 2 reads as frame 3.
    EXPECT_EQ(C<Label>("lblGAICR_Frames").Caption(), "Кадры: 3 / 5");
    g().cmdGAICR_Play_Click();
    EXPECT_TRUE(slider.isEnabled());
    EXPECT_TRUE(Enabled("txtGAICR_GI_StartX"));

    // Removing one of two frames stops playback; the last row removed selects the one before.
    auto& list = C<XP_ListBox>("lstGAICR_List");
    list.SetListIndex(4);
    g().cmdGAICR_Remove_Click();
    EXPECT_EQ(list.ListIndex(), 3);
    EXPECT_EQ(slider.Max(), 3);
    // Goes from four frames to two, the fewest that can be played.
    g().cmdGAICR_Remove_Click();
    g().cmdGAICR_Remove_Click();
    g().cmdGAICR_Play_Click();
    ASSERT_TRUE(f().Tmr("tmrGAICR_Anim").Enabled());
    // Leaves one frame while the timer is running; the removal has to stop it, as nothing else is
    // pressed.
    g().cmdGAICR_Remove_Click();
    EXPECT_FALSE(f().Tmr("tmrGAICR_Anim").Enabled());
    EXPECT_EQ(g().FrameCount(), 1);
    // One frame: no play, slider, type or copy-to-all; save, check and the fields remain.
    EXPECT_FALSE(Enabled("cmdGAICR_Play"));
    EXPECT_FALSE(slider.isEnabled());
    EXPECT_FALSE(Enabled("cmdGAICR_GIType"));
    EXPECT_FALSE(Enabled("cmdGAICR_GI_Delay", 2));
    EXPECT_TRUE(Enabled("cmdGAICR_SaveGAI"));
    EXPECT_TRUE(Enabled("cmdGAICR_Compile"));
    EXPECT_TRUE(Enabled("txtGAICR_GI_Delay"));
    g().cmdGAICR_Remove_Click();
    EXPECT_EQ(C<Label>("lblGAICR_Frames").Caption(), "Кадры: 0");
    EXPECT_EQ(C<Label>("lblGAICR_Size").Caption(), "|");
    EXPECT_FALSE(Enabled("cmdGAICR_SaveGAI"));
}

TEST_F(GaiEditorTest, ADropAddsPicturesSkipsFoldersAndSaysOnceWhatWasNotAdded)
{
    Start();
    SaveBytes(root / "note.txt", Bytes{'h', 'i'});
    std::filesystem::create_directory(root / "folder");
    // The files to be refused stand between the pictures, so the count of 3 shows that the loop
    // goes on after them.
    DataObject drop{true,
                    {Png("a.png", kOpaque), root / "note.txt", root / "folder", Png("b.png", kHoles),
                     Png("c.png", kPartial)}};
    g().lstGAICR_List_OLEDragDrop(drop);
    EXPECT_EQ(g().FrameCount(), 3);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Некоторые файлы не были добавлены, т.к. они не принадлежат к формату PNG или GI.");
    EXPECT_EQ(messages.shown[0].title, "Информация");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    // The progress text shown during the loop is gone again afterwards.
    EXPECT_EQ(C<Label>("lblGAICR_Info").Caption(), "|");
    // Text dropped is no list of files.
    g().lstGAICR_List_OLEDragDrop(DataObject{});
    EXPECT_EQ(g().FrameCount(), 3);
}

TEST_F(GaiEditorTest, ClearingResetsFieldsAndKeepsTheOptions)
{
    Start();
    // Turned away from its default, so that a clear which reset the options would be noticed.
    C<XP_CheckBox>("chkGAICR_Packed").SetValue(1);
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(kPartial, "p"));
    Txt("txtGAICR_StartX").SetText("12");
    g().cmdGAICR_Clean_Click();
    EXPECT_EQ(g().FrameCount(), 0);
    for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
             {"txtGAICR_StartX", "0"}, {"txtGAICR_Width", "300"}, {"txtGAICR_Height", "300"},
             {"txtGAICR_GI_Delay", "50"}})
        EXPECT_EQ(Txt(name).Text(), text) << name;
    // The stored numbers must go back together with the text, since a later check or save works
    // with them.
    EXPECT_EQ(g().m_lGAIStartX, 0);
    EXPECT_EQ(g().m_lGAIWidth, 300);
    EXPECT_EQ(C<XP_CheckBox>("chkGAICR_Packed").Value(), 1);
    EXPECT_EQ(C<XP_CheckBox>("chkGAICR_CropNull").Value(), 1);
    EXPECT_TRUE(C<XP_OptionButton>("optGAICR_GIType", 0).Value());
    EXPECT_EQ(C<XP_ListBox>("lstGAICR_List").ListCount(), 0);
}

TEST_F(GaiEditorTest, ScreenshotWithFrames)
{
    Start();
    f().SelectPage(kPageGAIEditor);
    ImageBuf big = PictureOf(120, 90, std::vector<uint32_t>(120 * 90, 0xFF3C78C8));
    // Cuts a block of 60 x 50 out of the picture: its left half becomes fully clear and its right
    // half half-transparent. For x = 30 and y = 20 the row is 89 - 20 = 69, and the alpha is at
    // byte (69 * 120 + 30) * 4 + 3 = 33243.
    for (int y = 20; y < 70; ++y)
        for (int x = 30; x < 90; ++x)
            big.Buf[(static_cast<size_t>(89 - y) * 120 + x) * 4 + 3] = static_cast<uint8_t>(x < 60 ? 0 : 128);
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(big, "walk_000.png"));
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(kHoles, "walk_001.png"));
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(kPartial, "walk_002.png"));
    C<XP_ListBox>("lstGAICR_List").SetListIndex(0);
    // Lets the window lay itself out and paint before it is captured.
    QApplication::processEvents();
    Snapshot(f(), "gai_editor");
    // The frame is drawn centred in the picture.
    auto& pic = C<PictureBox>("picGAICR_Picture");
    const int cx = (pic.width() - 120) / 2, cy = (pic.height() - 90) / 2;
    // Point gives the colour as blue, green, red, so 3C 78 C8 comes back as C8783C. The spot five
    // pixels in from the corner is still in the opaque part, as the cut starts at 30 and 20.
    EXPECT_EQ(static_cast<uint32_t>(pic.Point(cx + 5, cy + 5)), 0xC8783Cu);
    // The pointer is plain because the frame fits; a frame larger than its border gets the drag
    // pointer, 99.
    EXPECT_EQ(pic.MousePointer(), 0);
    EXPECT_EQ(C<Label>("lblGAICR_Size").Caption(), "|  120 x 90");
    EXPECT_EQ(C<Label>("lblGAICR_Frames").Caption(), "Кадры: 1 / 3");
}

} // namespace

namespace {

TEST_F(GaiEditorTest, TheViewerHandsOverTheShownFrameOrEveryFrame)
{
    std::vector<ImageBuf> src;
    // A different colour for each frame, so that a wrong frame handed over is seen in its pixels.
    for (int i = 0; i < 10; ++i)
        src.push_back(PictureOf(6, 5, std::vector<uint32_t>(30, 0xFF000000u | static_cast<uint32_t>(i * 999))));
    ByteBuf file;
    ASSERT_TRUE(GAI_Write(file, 0, 0, 6, 5, src, 10, false, false, true));
    SaveBytes(root / "walk.gai", file);
    Start();
    f().viewer.View_OpenFile(root / "walk.gai");
    ASSERT_EQ(f().viewer.m_File.Count, 10);
    C<StyleButton>("cmdCopyGAICRAll").Click();
    EXPECT_EQ(f().CurrentPage(), kPageGAIEditor);
    ASSERT_EQ(g().FrameCount(), 10);
    auto& list = C<XP_ListBox>("lstGAICR_List");
    // Names are made from the file's name without its extension and a number of three digits that
    // starts at 0.
    EXPECT_EQ(list.List(0), "walk_000");
    EXPECT_EQ(list.List(9), "walk_009");
    EXPECT_EQ(C<Label>("lblGAICR_Info").Caption(), "|");
    EXPECT_FALSE(g().m_bGAIBusy);
    EXPECT_EQ(g().m_GAIFrames[3].Buf, DibBytes(f().viewer.m_File.Handles[3]));
    f().SelectPage(kPageViewer);
    f().viewer.m_lCurFrame = 4;
    C<StyleButton>("cmdCopyGAICR").Click();
    EXPECT_EQ(f().CurrentPage(), kPageGAIEditor);
    ASSERT_EQ(g().FrameCount(), 11);
    // A single frame is added behind the ten already there, and its name keeps its number in the
    // viewer's file: row 10 is walk_004.
    EXPECT_EQ(list.List(10), "walk_004");
    // The browser's "v" reaches the same button.
    f().SelectPage(kPageViewer);
    int16_t key = 'v';
    f().browser.lstFiles_KeyPress(key);
    EXPECT_EQ(g().FrameCount(), 12);

    // Another file opened while the loop yields ends it.
    SaveBytes(root / "one.gai", file);
    // Empties the list first, so the count below is that of the interrupted copy alone.
    g().GAICR_Clear();
    {
        YieldInjector yields(f());
        yields.at = 3;
        // Replaces the frames being copied in the middle of the loop. Going on would mix two files
        // or use handles that are no longer the viewer's, so the loop has to notice the change and
        // stop. The frames already copied may stay.
        yields.action = [&] { f().viewer.View_OpenFile(root / "one.gai"); };
        g().cmdCopyGAICRAll_Click();
    }
    EXPECT_LT(g().FrameCount(), 10);
    EXPECT_FALSE(g().m_bGAIBusy);
}

TEST_F(GaiEditorTest, ALargeFrameIsDrawnFromTheCornerAndDragScrolls)
{
    Start();
    f().SelectPage(kPageGAIEditor);
    auto& border = C<PictureBox>("picGAICR_PictureBorder");
    // Larger than the border in both directions, which leaves 200 pixels to scroll across and 100
    // down.
    const int w = border.width() + 200, h = border.height() + 100;
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(PictureOf(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, kRed)), "big"));
    auto& pic = C<PictureBox>("picGAICR_Picture");
    EXPECT_EQ(pic.width(), w);
    EXPECT_EQ(pic.MousePointer(), 99);
    g().picGAICR_Picture_MouseDown(1, 0, 300, 300);
    // Moving the mouse from (300, 300) to (250, 260) shifts the picture by -50 and -40, well
    // within what there is to scroll.
    g().picGAICR_Picture_MouseMove(1, 0, 250, 260);
    EXPECT_EQ(pic.x(), -50);
    EXPECT_EQ(pic.y(), -40);
    g().picGAICR_Picture_MouseUp(1, 0, 250, 260);
    EXPECT_EQ(g().m_GAIDrag.x, 0);
    // A small frame shown after it is centred in a picture back at the corner.
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(kOpaque, "small"));
    // Showing another frame has to undo the scroll, or a small frame would be centred in a picture
    // that is still shifted by -50 and -40.
    C<XP_ListBox>("lstGAICR_List").SetListIndex(1);
    EXPECT_EQ(pic.x(), 0);
    EXPECT_EQ(pic.y(), 0);
    EXPECT_EQ(pic.MousePointer(), 0);
}

} // namespace

namespace {

// A close asked for inside a loop cannot destroy the window at once, because the loop still uses
// it. The loop stops early and the window goes once it has returned.
TEST_F(GaiEditorTest, ACloseDuringADropStopsTheLoopAndTheWindowGoesAfterIt)
{
    Start();
    DataObject drop{true, {Png("a.png", kOpaque), Png("b.png", kHoles), Png("c.png", kPartial)}};
    {
        YieldInjector yields(f());
        yields.at = 0;
        // The close is posted to the window and comes as an event, the way a user's would, not as
        // a call from inside the injected action.
        yields.action = [&] { QTimer::singleShot(0, &f(), [&] { f().close(); }); };
        g().lstGAICR_List_OLEDragDrop(drop);
    }
    // The first file was added before the yield; the two after it were given up without a message.
    EXPECT_EQ(g().FrameCount(), 1);
    EXPECT_TRUE(messages.shown.empty());
    // The unloading needs some more turns of the event loop. The limit of ten keeps a window that
    // does not go from hanging the test.
    for (int i = 0; i < 10 && !f().Unloaded(); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
}

TEST_F(GaiEditorTest, ACloseDuringAnOpenInstallsNothing)
{
    std::vector<ImageBuf> src(20, PictureOf(4, 4, std::vector<uint32_t>(16, kRed)));
    ByteBuf file;
    ASSERT_TRUE(GAI_Write(file, 0, 0, 4, 4, src, 20, false, false, true));
    SaveBytes(root / "twenty.gai", file);
    Start();
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(kOpaque, "keep"));
    {
        YieldInjector yields(f());
        yields.at = 5;
        yields.action = [&] { QTimer::singleShot(0, &f(), [&] { f().close(); }); };
        Open(root / "twenty.gai");
    }
    // The frames read so far were not put into the project: an open replaces it at the end or not
    // at all.
    EXPECT_EQ(g().FrameCount(), 1);
    EXPECT_TRUE(messages.shown.empty());
    for (int i = 0; i < 10 && !f().Unloaded(); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
}

TEST_F(GaiEditorTest, ThePictureFollowsTheWindowsSize)
{
    Start();
    f().SelectPage(kPageGAIEditor);
    ASSERT_TRUE(g().GAICR_AddFrameFromBuf(kOpaque, "a"));
    f().resize(1200, 800);
    // Delivers the resize, after which the picture must have been fitted and drawn again without
    // another click.
    QApplication::processEvents();
    auto& border = C<PictureBox>("picGAICR_PictureBorder");
    auto& pic = C<PictureBox>("picGAICR_Picture");
    EXPECT_EQ(pic.width(), border.width());
    EXPECT_EQ(pic.height(), border.height());
    // The frame is 4 x 3 and centred; one pixel in from its corner is inside it for either way of
    // rounding. Red reads as 0000FF in the order of blue, green, red.
    EXPECT_EQ(static_cast<uint32_t>(pic.Point((pic.width() - 4) / 2 + 1, (pic.height() - 3) / 2 + 1)), 0x0000FFu);
}

} // namespace

namespace {

TEST_F(GaiEditorTest, TextsAndStartState)
{
    Start();
    // An index of -1 stands for a control that is alone under its name; the others are members of
    // a control array.
    const struct {
        const char* name;
        int index;
        const char* tip;
    } kTips[] = {
        {"cmdGAICR_OpenGAI", -1, "Открыть GAI"},
        {"cmdGAICR_SaveGAI", -1, "Сохранить GAI"},
        {"cmdGAICR_Compile", -1, "Компилировать"},
        {"cmdGAICR_Add", -1, "Добавить файл"},
        {"cmdGAICR_Remove", -1, "Удалить кадр"},
        {"cmdGAICR_MoveFrame", 0, "Переместить вверх"},
        {"cmdGAICR_MoveFrame", 1, "Переместить вниз"},
        {"cmdGAICR_Clean", -1, "Очистить список"},
        {"cmdGAICR_Play", -1, "Воспроизвести / Остановить"},
        {"cmdGAICR_GI_StartX", 2, "Присвоить значение координаты X всем кадрам"},
        {"cmdGAICR_GI_StartY", 2, "Присвоить значение координаты Y всем кадрам"},
        {"cmdGAICR_GI_Delay", 2, "Присвоить значение паузы всем кадрам"},
        {"cmdGAICR_GIType", -1, "Присвоить этот тип фрейма всем кадрам, которым возможно"},
    };
    for (const auto& t : kTips)
        EXPECT_EQ(f().Find(t.name, t.index)->toolTip().toStdString(), t.tip) << t.name;
    EXPECT_EQ(C<XP_CheckBox>("chkGAICR_HaveBg").Caption(), "GAI файл требует фоновый GI-фрейм");
    EXPECT_EQ(C<XP_CheckBox>("chkGAICR_Packed").Caption(), "Сжимать GI-фреймы");
    EXPECT_EQ(C<XP_CheckBox>("chkGAICR_CropNull").Caption(), "Подрезать прозрачные пикселы по краям GI-фреймов");
    // A new animation cuts its frames' transparent edges, packs nothing and has no background.
    EXPECT_EQ(C<XP_CheckBox>("chkGAICR_CropNull").Value(), 1);
    EXPECT_EQ(C<XP_CheckBox>("chkGAICR_Packed").Value(), 0);
    EXPECT_EQ(C<XP_CheckBox>("chkGAICR_HaveBg").Value(), 0);
    EXPECT_EQ(C<XP_Frame>("fraGAICR_XY").Caption(), "Атрибуты GAI");
    EXPECT_EQ(C<XP_Frame>("fraGAICR_GIXY").Caption(), "Координаты фрейма");
    EXPECT_EQ(C<XP_Frame>("fraGAICR_GIType").Caption(), "Тип GI-фрейма");
    EXPECT_EQ(C<XP_OptionButton>("optGAICR_GIType", 4).Caption(), "4 (32 бит, Индекс)");
    // The timer has its interval from the start but does not run until playback begins.
    EXPECT_EQ(f().Tmr("tmrGAICR_Anim").Interval(), 50);
    EXPECT_FALSE(f().Tmr("tmrGAICR_Anim").Enabled());
    EXPECT_EQ(C<Label>("lblGAICR_Frames").Caption(), "Кадры: 0");
    EXPECT_EQ(g().m_lGAIWidth, 300);
    EXPECT_EQ(Txt("txtGAICR_GI_Delay").Text(), "50");
    // Empty and not busy: only open, add, clean, remove and the moves are there to press.
    for (const char* on : {"cmdGAICR_OpenGAI", "cmdGAICR_Add", "cmdGAICR_Clean", "cmdGAICR_Remove"})
        EXPECT_TRUE(Enabled(on)) << on;
    for (const char* off : {"cmdGAICR_SaveGAI", "cmdGAICR_Compile", "cmdGAICR_Play", "sldGAICR_Slider",
                            "cmdGAICR_GIType", "txtGAICR_GI_StartX"})
        EXPECT_FALSE(Enabled(off)) << off;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Enabled("optGAICR_GIType", i));
    // Busy: every command and the picture are off; the list, the animation's fields and the options stay.
    g().m_bGAIBusy = true;
    // Setting the flag does not change the controls by itself; they are brought in line by this
    // call.
    g().GAICR_UpdateControls();
    for (const char* off : {"cmdGAICR_OpenGAI", "cmdGAICR_Add", "cmdGAICR_Clean", "cmdGAICR_Remove", "picGAICR_Picture"})
        EXPECT_FALSE(Enabled(off)) << off;
    EXPECT_FALSE(Enabled("cmdGAICR_MoveFrame", 0));
    // A name that belongs to a control array is not found without an index, so its member 0 is
    // looked at instead.
    for (const char* on : {"lstGAICR_List", "txtGAICR_StartX", "cmdGAICR_Width", "chkGAICR_Packed"})
        EXPECT_TRUE(f().Find(on) ? f().Find(on)->isEnabled() : Enabled(on, 0)) << on;
    // Put back so that the page is not taken for busy after the test.
    g().m_bGAIBusy = false;
}

} // namespace

// A file too large for the memory is shown in part. The commands that take all frames must then
// refuse, or the user would get a shortened animation without knowing.
TEST_F(GaiEditorTest, AnAnimationNotReadWholeIsNeitherPassedOnNorSavedAsAll)
{
    // 25 frames of 16 x 16, 1 KiB of pixels each; half of 20 KiB available holds 10.
    const ImageBuf frame = PictureOf(16, 16, std::vector<uint32_t>(256, kRed));
    ByteBuf file;
    ASSERT_TRUE(GAI_Write(file, 0, 0, 16, 16, std::vector<ImageBuf>(25, frame), 25, false, false, false));
    const std::string path = root / "long.gai";
    ASSERT_TRUE(File_SaveBuf(path, file));
    Start();
    // Sets the memory figures the program goes by: 8 GiB in all and 20 KiB available. They have to
    // be in place before the file is opened, since the number of frames read depends on them.
    WriteMemInfo(8ull << 30, 20 * 1024);
    f().viewer.View_OpenFile(path);
    ASSERT_EQ(f().viewer.m_File.Count, 10);
    EXPECT_EQ(f().Ctl<Label>("lblInfo").Caption(), "Тип: GAI  |  Тип фрейма: 0  |  Показано кадров: 10 из 25");

    const std::string refused = "Only 10 of 25 frames are loaded.";
    // The four ways of taking all frames, in three editors and the export to PNG, must refuse with
    // the same text.
    const std::pair<const char*, std::function<void()>> all[] = {
        {"→ GAI все", [&] { g().cmdCopyGAICRAll_Click(); }},
        {"→ HAI все", [&] { f().haicr.cmdCopyHAICRAll_Click(); }},
        {"→ Anim все", [&] { f().animcr.cmdCopyAnimCRAll_Click(); }},
        {"Все PNG", [&] { f().viewer.cmdSaveAllPNG_Click(); }},
    };
    // Each round starts with no messages and must end with one, still on the viewer's page.
    for (const auto& [what, click] : all) {
        SCOPED_TRACE(what);
        messages.shown.clear();
        click();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, refused);
        EXPECT_EQ(f().CurrentPage(), kPageViewer);
    }
    EXPECT_EQ(g().FrameCount(), 0);
    EXPECT_EQ(f().haicr.FrameCount(), 0);
    EXPECT_EQ(f().animcr.FrameCount(), 0);
    EXPECT_TRUE(dialogs.saved.empty()) << "no file name asked for";
    // The frame shown is still the user's to take.
    g().cmdCopyGAICR_Click();
    EXPECT_EQ(g().FrameCount(), 1);

    // With the memory for them, every frame is read and passed on.
    WriteMemInfo(8ull << 30, 4ull << 30);
    f().viewer.View_OpenFile(path);
    EXPECT_EQ(f().Ctl<Label>("lblInfo").Caption(), "Тип: GAI  |  Тип фрейма: 0");
    messages.shown.clear();
    g().cmdCopyGAICRAll_Click();
    // The 25 frames of the whole file are added to the single one taken above.
    EXPECT_EQ(g().FrameCount(), 26);
    EXPECT_TRUE(messages.shown.empty());
}

// The frames of the viewer and of the editors count against one limit, so a copy from one to the
// other can fail although either would fit alone.
TEST_F(GaiEditorTest, TheViewerAndTheEditorsShareOneBudget)
{
    // 16 frames of 256 x 256, 256 KiB of pixels each, 4 MiB in all.
    const ImageBuf frame = PictureOf(256, 256, std::vector<uint32_t>(256 * 256, kRed));
    ByteBuf file;
    ASSERT_TRUE(GAI_Write(file, 0, 0, 256, 256, std::vector<ImageBuf>(16, frame), 16, false, false, false));
    const std::string path = root / "big.gai";
    ASSERT_TRUE(File_SaveBuf(path, file));
    Start();
    // 10 MiB available beside what the frames hold: they may take half of it and of what they hold.
    WriteMemInfo(8ull << 30, 10ull << 20);
    f().viewer.View_OpenFile(path);
    // Nothing is held before the open, so the limit is half of 10 MiB, which is 5, and the 4 MiB
    // of frames fit whole.
    ASSERT_EQ(f().viewer.m_File.Count, 16);
    EXPECT_EQ(Memory_FramesHeld(), 4 << 20);

    // The viewer holds 4 of 7 MiB: a copy of every frame does not fit.
    messages.shown.clear();
    g().cmdCopyGAICRAll_Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    // With 4 MiB held the limit is (10 + 4) / 2 = 7 MiB, and 7 - 4 leaves the 3 MB named in the
    // message.
    EXPECT_EQ(messages.shown[0].text, "Not enough memory: the frames need 4 MB, 3 MB are left for frames.");
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(g().FrameCount(), 0);
    EXPECT_EQ(f().CurrentPage(), kPageViewer);
    // The HAI editor keeps each as 128 x 128 indexes: they fit.
    messages.shown.clear();
    f().haicr.cmdCopyHAICRAll_Click();
    EXPECT_EQ(f().haicr.FrameCount(), 16);
    // One frame fits, and is counted with the viewer's.
    g().cmdCopyGAICR_Click();
    EXPECT_EQ(g().FrameCount(), 1);
    EXPECT_TRUE(messages.shown.empty());
    // Greater than the viewer's 4 MiB and this frame's 256 KiB together, because the HAI editor's
    // frames are counted as well.
    EXPECT_GT(Memory_FramesHeld(), (4 << 20) + (256 << 10));

    // Opening the file in the editor too would pass the budget: said so, the project kept.
    Open(path);
    ASSERT_EQ(messages.shown.size(), 1u);
    // Checks the start of the message only, since the rest depends on how much the HAI editor's
    // frames take.
    EXPECT_EQ(messages.shown[0].text.rfind("Not enough memory: the frames need 4 MB, ", 0), 0u)
        << messages.shown[0].text;
    EXPECT_EQ(g().FrameCount(), 1);
    EXPECT_FALSE(g().m_bGAIBusy);

    // With the viewer's frames let go, the file opens.
    f().viewer.View_OpenFile(Png("small.png", kOpaque));
    messages.shown.clear();
    Open(path);
    EXPECT_TRUE(messages.shown.empty());
    // The opened file replaces the frame that was there, so the count is 16 and not 17.
    EXPECT_EQ(g().FrameCount(), 16);
}

namespace {

// Keeps the tests that end the process apart from the others, as they need a style of death test
// that is set in the constructor.
class GaiEditorDeathTest : public GaiEditorTest {
protected:
    // The child runs the test again from its start (Qt's threads forbid a plain fork).
    GaiEditorDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Two signals while the file of a save is being written: the program ends at once, by the
// signal, the old file whole and no part of the new one left.
TEST_F(GaiEditorDeathTest, ASecondSignalDuringTheWriteOfASaveEndsItAndKeepsTheOldFile)
{
    ::signal(SIGTERM, SIG_DFL);
    // A frame of noise: its GI stream passes a megabyte.
    uint32_t seed = 1;
    // The noise comes from a fixed seed, so the child that runs the test again builds the same
    // picture as its parent. The alpha is 255 throughout, and the shift leaves 24 bits for the
    // colour.
    const ImageBuf noise = PictureOf(1024, 768, [&](int32_t, int32_t) {
        seed = seed * 1103515245u + 12345u;
        return 0xFF000000u | (seed >> 8);
    });
    const std::string png = Png("noise.png", noise);
    const ByteBuf old = {'o', 'l', 'd'};
    SaveBytes(root / "out.gai", old);
    Start();
    dialogs.openAnswer = {png};
    g().cmdGAICR_Add_Click();
    ASSERT_EQ(g().FrameCount(), 1);
    // At the first turn of the window while the new file is there beside the old one.
    const auto writing = [this] {
        for (const auto& e : std::filesystem::directory_iterator(root.path()))
            if (e.path().filename().string().starts_with(".out.gai."))
                return true;
        return false;
    };
    YieldInjector yields(f());
    yields.action = [&] {
        if (!writing()) {
            // Too early: puts the action off to the next yield, until one comes while the file is
            // being written.
            ++yields.at;
            return;
        }
        // The first asks for the close, which waits for the save; the second ends the program.
        for (int signal = 0; signal < 2; ++signal) {
            ::kill(::getpid(), SIGTERM);
            // Waits until the first signal has been turned into a request to close, so the second
            // finds the close already pending. The limit keeps the child from hanging here if that
            // does not happen.
            for (int i = 0; i < 100 && !f().m_bClosing; ++i)
                QApplication::processEvents();
        }
        // Gives the second signal time to be handled. If it did not end the process, the save
        // would go on and the expected exit would be missed.
        for (int i = 0; i < 100; ++i)
            QApplication::processEvents();
    };
    // The save runs in the child alone, which must die by the signal itself and not by a normal
    // exit.
    EXPECT_EXIT(Save(root / "out.gai"), testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(FileBytes(root / "out.gai"), old);
    EXPECT_FALSE(writing());
}

} // namespace
