/*
 * Drives the animation builder page through its buttons, lists and drops and checks what becomes
 * of the frames. Source frames enter by file, drop, viewer hand-off or a direct call, and the
 * generate button turns them into a second set of differences, which leaves as numbered PNG files
 * or goes to the GAI editor. A hook on the work display runs checks in the middle of these loops,
 * where the page must refuse changes. Each test calls Start before it touches the page. Answers
 * for the file dialogs are set beforehand, and shown messages pile up over a whole test, so the
 * expected counts are running totals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor_fixture.h"
#include "controls/check_box.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_slider.h"
#include "formats/gai.h"
#include "formats/gi_encode.h"
#include "platform/ui/controls.h"
#include "services/files.h"
#include "support/file_bytes.h"
#include "support/picture_files.h"
#include "support/picture_of.h"
#include "support/render_png.h"
#include "support/small_disk.h"

namespace {

// Pixels are 0xAARRGGBB. K and O differ in alpha alone: opaque black against fully clear.
constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, K = 0xFF000000, W = 0xFFFFFFFF, O = 0;

// Three 4 x 2 frames: the second turns two pixels green and one clear, the third one blue.
const ImageBuf kF0 = PictureOf(4, 2, {R, R, R, R, K, K, K, K});
// Pixels 1, 2 and 6 differ from kF0. Pixel 6 turns clear, so its delta is four zero bytes, the
// same as for a pixel that did not change.
const ImageBuf kF1 = PictureOf(4, 2, {R, G, G, R, K, K, O, K});
// Against kF1, pixel 3 goes from red to blue and pixel 7 from black to white, so the second delta
// has two visible pixels.
const ImageBuf kF2 = PictureOf(4, 2, {R, G, G, B, K, K, O, W});

// The pixels of cur that differ from prev, the rest zero.
std::vector<uint8_t> Delta(const ImageBuf& prev, const ImageBuf& cur)
{
    // Sized by cur and starting all zero, so unchanged pixels need no write. prev is read at the
    // same offsets and must be at least as long.
    std::vector<uint8_t> out(cur.Buf.size(), 0);
    // One step is one pixel of four bytes. All four are compared, so a change in alpha alone
    // counts as a change.
    for (size_t p = 0; p < out.size(); p += 4)
        if (!std::equal(prev.Buf.begin() + p, prev.Buf.begin() + p + 4, cur.Buf.begin() + p))
            std::copy(cur.Buf.begin() + p, cur.Buf.begin() + p + 4, out.begin() + p);
    return out;
}

// A work display that forwards to the window's and runs an action at every yield.
class YieldHook : public WorkDisplay {
public:
    // Installs itself at once and keeps the display it displaced. The window must outlive the
    // hook, since it is held by reference.
    explicit YieldHook(WorkDisplay& window) : window_(window) { previous_ = SetWorkDisplay(this); }
    // Puts the former display back, which is why the tests keep the hook in a block of its own:
    // after the closing brace no further click reaches the action.
    ~YieldHook() override { SetWorkDisplay(previous_); }
    std::function<void(int32_t)> action;
    int32_t yields = 0;
    void SetMax(int32_t max) override { window_.SetMax(max); }
    void SetValue(int32_t value) override { window_.SetValue(value); }
    void SetLabel(WorkLabel label, const std::string& text) override { window_.SetLabel(label, text); }
    void Yield() override
    {
        // The action gets the number of yields before this one, so the first call sees 0. It runs
        // in the middle of the page's loop, with the page's busy state in force.
        if (action)
            action(yields);
        ++yields;
        // Passed on last, so the action has looked at the page before the window does its own
        // yield.
        window_.Yield();
    }

private:
    WorkDisplay& window_;
    WorkDisplay* previous_ = nullptr;
};

class AnimBuilderTest : public EditorTest {
protected:
    AnimBuilderPage& a() { return f().animcr; }

    // Goes the way of a DIB, not of a raw buffer. The handle is freed here whether the page took
    // the frame or refused it, so the result is the only thing to look at.
    bool Add(const ImageBuf& picture, const std::string& name)
    {
        const HDIB dib = VXGF_Read_Buf(picture.Buf.data(), picture.Buf.size(), picture.Width, picture.Height);
        const bool added = a().AnimCR_AddFrameFromDIB(dib, name);
        VXGF_DIB_Free(dib);
        return added;
    }
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on with
    // fewer frames.
    void AddThree()
    {
        ASSERT_TRUE(Add(kF0, "f0"));
        ASSERT_TRUE(Add(kF1, "f1"));
        ASSERT_TRUE(Add(kF2, "f2"));
    }
    std::string Info() { return C<Label>("lblAnimCR_Info").Caption(); }
    std::string GenCaption() { return C<StyleButton>("cmdAnimCR_Gen").Caption(); }
    // A preview of one picture for the viewer's hand-offs.
    void GivePreview(HDIB dib, int32_t count = 1)
    {
        // Every index yields the same picture, and just the names differ: v_0, v_1 and so on. The
        // handle is captured, not copied, so the caller must keep the DIB until the last hand-off
        // and free it afterwards.
        a().handoffSource = {[] { return true; }, [count] { return count; }, [] { return 0; },
                             [dib](int32_t) { return dib; }, [] { return uint64_t{1}; },
                             [](int32_t i) { return "v_" + std::to_string(i); }};
    }
    // A file that cannot be read gives an empty ImageBuf, so the caller's comparison of size and
    // pixels fails instead of working on a null handle.
    static ImageBuf ReadPng(const std::string& path)
    {
        const HDIB dib = VXGF_Read_PNG_File(path.c_str());
        ImageBuf img = dib ? ImageBuf_FromDIB(dib) : ImageBuf{};
        if (dib)
            VXGF_DIB_Free(dib);
        return img;
    }
};

TEST_F(AnimBuilderTest, ThreeFramesBuildABlankFrameAndTheDeltasOfTheirPairs)
{
    Start();
    AddThree();
    EXPECT_EQ(C<Label>("lblAnimCR_Size").Caption(), "| 4 x 2");
    EXPECT_EQ(C<Label>("lblAnimCR_Frames").Caption(), "Кадры: 1 / 3");
    EXPECT_EQ(GenCaption(), "Выполнить");
    EXPECT_FALSE(Enabled("cmdAnimCR_AddGAI"));
    EXPECT_FALSE(Enabled("cmdAnimCR_SavePNG"));

    std::vector<std::string> seen;
    {
        // Three frames make two pairs, hence two yields and a progress text that counts to 2, not
        // 3.
        YieldHook hook(f());
        hook.action = [&](int32_t) {
            seen.push_back(Info() + "|" + GenCaption());
            // Everything of the page waits for the build.
            for (const char* name : {"cmdAnimCR_Clean", "cmdAnimCR_Gen", "cmdAnimCR_Add", "lstAnimCR_List"})
                EXPECT_FALSE(Enabled(name)) << name;
            // Calls the method directly, past the disabled button: the refusal has to sit in the
            // method as well.
            EXPECT_FALSE(a().AnimCR_Clear());
        };
        a().cmdAnimCR_Gen_Click();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"|  Создание фреймов: 1 / 2|Вернуть", "|  Создание фреймов: 2 / 2|Вернуть"}));
    EXPECT_EQ(Info(), "|");
    ASSERT_TRUE(a().m_bAnimGenerated);
    ASSERT_EQ(a().m_AnimGenFrames.size(), 3u);
    // 32 bytes are 4 x 2 pixels of 4 bytes. The first frame has no predecessor and stays blank,
    // which keeps both sets at three frames.
    EXPECT_EQ(a().m_AnimGenFrames[0].Buf, std::vector<uint8_t>(32, 0));
    EXPECT_EQ(a().m_AnimGenFrames[1].Buf, Delta(kF0, kF1));
    EXPECT_EQ(a().m_AnimGenFrames[2].Buf, Delta(kF1, kF2));
    for (const ImageBuf& fr : a().m_AnimGenFrames)
        EXPECT_EQ((std::pair{fr.Width, fr.Height}), (std::pair{4, 2}));
    EXPECT_TRUE(Enabled("cmdAnimCR_AddGAI"));
    EXPECT_TRUE(Enabled("cmdAnimCR_SavePNG"));
    EXPECT_FALSE(Enabled("cmdAnimCR_Add"));
    EXPECT_FALSE(Enabled("cmdAnimCR_Remove"));
    EXPECT_TRUE(Enabled("lstAnimCR_List"));

    // Back to the sources at the same slider position.
    C<XP_ListBox>("lstAnimCR_List").SetListIndex(2);
    // The same button works as a toggle: with the processed set shown, a click returns to the
    // sources.
    a().cmdAnimCR_Gen_Click();
    EXPECT_EQ(GenCaption(), "Выполнить");
    EXPECT_FALSE(a().m_bAnimGenerated);
    // The slider took 2 from the list selection above and keeps it across the switch of sets.
    EXPECT_EQ(C<XP_Slider>("sldAnimCR_Slider").Value(), 2);
    EXPECT_TRUE(Enabled("cmdAnimCR_Add"));
    // Clearing drops both sets.
    a().cmdAnimCR_Clean_Click();
    EXPECT_TRUE(a().m_AnimGenFrames.empty());
    EXPECT_EQ(C<Label>("lblAnimCR_Size").Caption(), "|");
    EXPECT_EQ(C<Label>("lblAnimCR_Frames").Caption(), "Кадры: 0");
}

TEST_F(AnimBuilderTest, SaveWritesNumberedFilesOfTheProcessedFramesAndNotTheChosenName)
{
    Start();
    AddThree();
    a().cmdAnimCR_Gen_Click();
    // An earlier run's file is replaced without a question.
    SaveBytes(root / "walk_001.png", Bytes{1, 2, 3});
    g_Options.OpenDir = root.path();
    // The answer supplies the folder and the stem: walk.png becomes walk_000.png to walk_002.png.
    dialogs.saveAnswer = root / "walk.png";
    std::vector<std::string> seen;
    {
        YieldHook hook(f());
        hook.action = [&](int32_t) {
            seen.push_back(Info());
            EXPECT_FALSE(Enabled("cmdAnimCR_Clean"));
            EXPECT_FALSE(Enabled("cmdAnimCR_Gen"));
        };
        a().cmdAnimCR_SavePNG_Click();
    }
    // One question covers all three files.
    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(dialogs.saved[0].filters.front().first, "PNG файлы (*.png)");
    EXPECT_EQ(seen, (std::vector<std::string>{"|  Сохранение в PNG: 1 / 3", "|  Сохранение в PNG: 2 / 3",
                                              "|  Сохранение в PNG: 3 / 3"}));
    EXPECT_EQ(Info(), "|");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(root / "walk.png"));
    for (int i = 0; i < 3; ++i) {
        const ImageBuf img = ReadPng(root / ("walk_00" + std::to_string(i) + ".png"));
        EXPECT_EQ((std::pair{img.Width, img.Height}), (std::pair{4, 2})) << i;
        // Compares every byte, so clear pixels must survive the PNG as four zeros too.
        EXPECT_EQ(img.Buf, a().m_AnimGenFrames[i].Buf) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(root / "walk_003.png"));
    EXPECT_EQ(g_Options.OpenDir, root.path());

    // A folder that is not there: one word after the loop, not one per frame.
    dialogs.saveAnswer = root / "gone/walk.png";
    a().cmdAnimCR_SavePNG_Click();
    // Three frames fail to save here, yet a single message is expected.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File access denied.");

    // No room: told as such, once.
    SmallDisk disk(16 << 10);
    // With the disk full before the save starts, the very first file already fails.
    disk.Fill();
    dialogs.saveAnswer = disk / "walk.png";
    a().cmdAnimCR_SavePNG_Click();
    // The total includes the message about the absent folder, so this save added exactly one.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Disk full.");
    // A failed write must not leave a truncated file behind.
    EXPECT_FALSE(std::filesystem::exists(disk / "walk_000.png"));
    EXPECT_EQ(Info(), "|");
    EXPECT_TRUE(Enabled("cmdAnimCR_SavePNG"));
    // A cancel changes nothing.
    dialogs.saveAnswer.reset();
    // An answer without a value stands for a cancelled dialog; the count below stays at 2.
    a().cmdAnimCR_SavePNG_Click();
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(AnimBuilderTest, SendGivesTheGaiEditorTheProcessedFramesOverABackground)
{
    Start();
    // A 2 x 2 frame already in the editor. The send replaces it, as the three rows and the size 4
    // x 2 further down show.
    ASSERT_TRUE(f().gaicr.GAICR_AddFrameFromBuf(PictureOf(2, 2, {R, R, R, R}), "old"));
    AddThree();
    a().cmdAnimCR_Gen_Click();
    std::vector<std::string> seen;
    {
        YieldHook hook(f());
        hook.action = [&](int32_t) {
            seen.push_back(C<Label>("lblGAICR_Info").Caption());
            // What the send reads stays put meanwhile.
            EXPECT_FALSE(Enabled("cmdAnimCR_Clean"));
            EXPECT_FALSE(Enabled("cmdAnimCR_Gen"));
            EXPECT_FALSE(a().AnimCR_Clear());
            // Outside a send this click would switch back to the sources. That m_bAnimGenerated is
            // still true afterwards shows it was ignored.
            a().cmdAnimCR_Gen_Click();
            EXPECT_FALSE(f().gaicr.GAICR_Clear());
        };
        a().cmdAnimCR_AddGAI_Click();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"|  Добавление фреймов: 1 / 3", "|  Добавление фреймов: 2 / 3",
                                              "|  Добавление фреймов: 3 / 3"}));
    EXPECT_EQ(f().CurrentPage(), kPageGAIEditor);
    auto& list = C<XP_ListBox>("lstGAICR_List");
    ASSERT_EQ(list.ListCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.List(i), "Buf_00" + std::to_string(i));
    EXPECT_EQ(C<TextBox>("txtGAICR_Width").Text(), "4");
    EXPECT_EQ(C<TextBox>("txtGAICR_Height").Text(), "2");
    // Deltas need the frame beneath them to make a full picture, so the send ticks the background
    // box itself; the saved file carries it as bg = 1.
    EXPECT_EQ(C<XP_CheckBox>("chkGAICR_HaveBg").Value(), 1);
    EXPECT_EQ(C<Label>("lblGAICR_Info").Caption(), "|");
    EXPECT_FALSE(f().gaicr.m_bGAIBusy);
    EXPECT_TRUE(a().m_bAnimGenerated);
    EXPECT_TRUE(Enabled("cmdAnimCR_Clean"));

    dialogs.saveAnswer = root / "walk.gai";
    f().gaicr.cmdGAICR_SaveGAI_Click();
    const Bytes file = FileBytes(root / "walk.gai");
    std::vector<ImageBuf> read;
    // The start values differ from the expected 0, 0, 4, 2, 1, so a value the reader never sets
    // would show up.
    int32_t sx = -1, sy = -1, w = 0, h = 0, bg = 0;
    ASSERT_EQ(GAI_ReadFrames(file, read, sx, sy, w, h, bg), 3);
    EXPECT_EQ((std::vector<int32_t>{sx, sy, w, h, bg}), (std::vector<int32_t>{0, 0, 4, 2, 1}));
    // A frame with nothing to show is written as an empty entry, read back as one of no pixels.
    for (int i = 0; i < 3; ++i) {
        const ImageBuf& sent = a().m_AnimGenFrames[i];
        // Frame 0 is all zero, its crop is empty and no pixels are expected back. Frames 1 and 2
        // must return whole, at full size and not cropped.
        EXPECT_EQ(read[i].Buf, ImageBuf_Crop(sent).Buf.empty() ? DibPixels{} : sent.Buf) << i;
    }
}

TEST_F(AnimBuilderTest, ASendPastTheFramesBudgetIsRefusedAndTheGaiProjectKept)
{
    Start();
    ASSERT_TRUE(f().gaicr.GAICR_AddFrameFromBuf(PictureOf(2, 2, {R, R, R, R}), "old"));
    AddThree();
    a().cmdAnimCR_Gen_Click();
    // Taken after the build, as the processed frames are what the send has to find room for.
    const int64_t sent = ImageBuf_Bytes(a().m_AnimGenFrames);
    // A data limit that leaves the frames nothing beyond what they hold.
    std::filesystem::create_directories(machine / "proc/self");
    std::ofstream(machine / "proc/self/limits") << "Max data size             1                    unlimited            bytes\n";
    std::ofstream(machine / "proc/self/status") << "VmData:\t       1 kB\n";
    // Guards the setup: even with the room of the GAI frames that a send would replace, the new
    // ones must not fit. Otherwise the refusal below would not be tested.
    ASSERT_LT(Memory_FramesRoom() + ImageBuf_Bytes(f().gaicr.m_GAIFrames), sent);
    const int32_t page = f().CurrentPage();
    a().cmdAnimCR_AddGAI_Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    // rfind from position 0 compared with 0 means "starts with". A few bytes are reported as 1 MB,
    // so the need is rounded up.
    EXPECT_EQ(messages.shown[0].text.rfind("Not enough memory: the frames need 1 MB, 0 MB", 0), 0u);
    EXPECT_EQ(f().gaicr.FrameCount(), 1);
    EXPECT_EQ(C<XP_ListBox>("lstGAICR_List").List(0), "old");
    EXPECT_EQ(f().CurrentPage(), page);
    // The refusal must release the busy flag too, or the page would stay locked.
    EXPECT_FALSE(a().m_bAnimBusy);
}

TEST_F(AnimBuilderTest, ASendIsRefusedWhileTheGaiEditorIsBusy)
{
    Start();
    ASSERT_TRUE(f().gaicr.GAICR_AddFrameFromBuf(PictureOf(2, 2, {R, R, R, R}), "old"));
    AddThree();
    a().cmdAnimCR_Gen_Click();
    // Set by hand in place of a running GAI job, and cleared before the checks so that it does not
    // outlast the click.
    f().gaicr.m_bGAIBusy = true;
    a().cmdAnimCR_AddGAI_Click();
    f().gaicr.m_bGAIBusy = false;
    EXPECT_EQ(f().gaicr.FrameCount(), 1);
    // Still unticked: the refusal comes before the send alters anything in the editor.
    EXPECT_EQ(C<XP_CheckBox>("chkGAICR_HaveBg").Value(), 0);
    EXPECT_FALSE(a().m_bAnimBusy);
}

TEST_F(AnimBuilderTest, NoSourceFrameArrivesWhileTheProcessedSetIsShownOrBuilt)
{
    const std::string png = Png("more.png", kF1);
    Start();
    AddThree();
    const HDIB dib = VXGF_Read_Buf(kF1.Buf.data(), kF1.Buf.size(), 4, 2);
    GivePreview(dib, 2);
    const DataObject drop{true, {png}};
    // Four ways in: a drop, one frame from the viewer, all its frames, and the direct call. The
    // first three report nothing back, so the frame count has to show that they were refused.
    auto tryAll = [&] {
        a().lstAnimCR_List_OLEDragDrop(drop);
        a().cmdCopyAnimCR_Click();
        a().cmdCopyAnimCRAll_Click();
        EXPECT_FALSE(Add(kF1, "x"));
    };
    {
        YieldHook hook(f());
        // Tries them during the build; the call after the block repeats them with the processed
        // set on show.
        hook.action = [&](int32_t) { tryAll(); };
        a().cmdAnimCR_Gen_Click();
    }
    tryAll();
    EXPECT_EQ(a().FrameCount(), 3);
    EXPECT_EQ(C<XP_ListBox>("lstAnimCR_List").ListCount(), 3);
    // These refusals are silent, unlike those for a wrong size.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(f().CurrentPage(), kPageAnimBuilder);
    // Back at the sources the same roads add again.
    a().cmdAnimCR_Gen_Click();
    a().lstAnimCR_List_OLEDragDrop(drop);
    a().cmdCopyAnimCR_Click();
    std::vector<std::string> seen;
    {
        YieldHook hook(f());
        hook.action = [&](int32_t) {
            seen.push_back(Info());
            EXPECT_FALSE(Enabled("cmdAnimCR_Clean"));
        };
        a().cmdCopyAnimCRAll_Click();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"|  Добавление кадров: 1 / 2", "|  Добавление кадров: 2 / 2"}));
    // 3 frames at the start, 1 dropped, 1 copied alone and 2 copied together make 7. The last row,
    // 6, is therefore the viewer's v_1.
    EXPECT_EQ(a().FrameCount(), 7);
    EXPECT_EQ(C<XP_ListBox>("lstAnimCR_List").List(6), "v_1");
    EXPECT_EQ(Info(), "|");
    VXGF_DIB_Free(dib);
}

TEST_F(AnimBuilderTest, TheFirstFrameFixesTheSizeUntilClear)
{
    Start();
    // Both pictures have 20000 pixels, so a check of the buffer length alone would let the second
    // one pass.
    const ImageBuf wide = PictureOf(200, 100, std::vector<uint32_t>(200 * 100, R));
    const ImageBuf tall = PictureOf(100, 200, std::vector<uint32_t>(200 * 100, G));
    // A null handle is refused and does not fix the size: the wide frame is accepted right after.
    EXPECT_FALSE(a().AnimCR_AddFrameFromDIB(0, "none"));
    ASSERT_TRUE(Add(wide, "wide"));
    EXPECT_FALSE(Add(tall, "tall"));
    EXPECT_EQ(a().FrameCount(), 1);
    EXPECT_EQ(C<Label>("lblAnimCR_Size").Caption(), "| 200 x 100");
    // A single frame has no pair to compare and nothing to play or slide through.
    EXPECT_FALSE(Enabled("cmdAnimCR_Gen"));
    EXPECT_FALSE(Enabled("cmdAnimCR_Play"));
    EXPECT_FALSE(Enabled("sldAnimCR_Slider"));
    a().cmdAnimCR_Clean_Click();
    ASSERT_TRUE(Add(tall, "tall"));
    EXPECT_EQ(C<Label>("lblAnimCR_Size").Caption(), "| 100 x 200");
    EXPECT_EQ(C<XP_ListBox>("lstAnimCR_List").List(0), "tall");
}

TEST_F(AnimBuilderTest, RefusedFilesAndFramesAreNamedOnceAfterTheLoop)
{
    const std::string good = Png("good.png", kF0);
    const std::string other = Png("other.png", PictureOf(2, 2, {R, R, R, R}));
    std::filesystem::create_directories(root / "folder");
    Start();
    // Fixes the size at 4 x 2, so of the two files chosen next good.png fits and other.png, 2 x 2,
    // does not.
    ASSERT_TRUE(Add(kF1, "first"));
    dialogs.openAnswer = {good, other};
    a().cmdAnimCR_Add_Click();
    EXPECT_EQ(a().FrameCount(), 2);
    EXPECT_EQ(dialogs.opened.back().filters.front().first, "PNG файлы (*.png)");
    EXPECT_EQ(Info(), "|  ");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Некоторые файлы не были добавлены, т.к. они отлючатся размером от главного кадра.");
    EXPECT_EQ(messages.shown[0].title, "Информация");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);

    a().lstAnimCR_List_OLEDragDrop(DataObject{true, {root / "folder", good, other}});
    EXPECT_EQ(a().FrameCount(), 3);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text,
              "Некоторые файлы не были добавлены, т.к. они отлючатся размером от главного кадра \r\n"
              "или не принадлежат к формату PNG.");
    // A folder on its own is passed over without a word; the count of messages stays at 2.
    a().lstAnimCR_List_OLEDragDrop(DataObject{true, {root / "folder"}});
    EXPECT_EQ(messages.shown.size(), 2u);

    // The viewer's frames of another size: the same word as for files, once for all of them.
    const ImageBuf small = PictureOf(2, 2, {R, R, R, R});
    const HDIB otherSize = VXGF_Read_Buf(small.Buf.data(), small.Buf.size(), 2, 2);
    const HDIB sameSize = VXGF_Read_Buf(kF2.Buf.data(), kF2.Buf.size(), kF2.Width, kF2.Height);
    // Three frames of 2 x 2 against a set of 4 x 2: all are refused, with one message for the lot.
    GivePreview(otherSize, 3);
    a().cmdCopyAnimCRAll_Click();
    EXPECT_EQ(a().FrameCount(), 3);
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].text, messages.shown[0].text);
    EXPECT_EQ(messages.shown[2].title, "Информация");
    EXPECT_EQ(messages.shown[2].icon, MsgIcon::Information);
    EXPECT_EQ(f().CurrentPage(), kPageAnimBuilder);
    a().cmdCopyAnimCR_Click();
    ASSERT_EQ(messages.shown.size(), 4u);
    EXPECT_EQ(messages.shown[3].text, messages.shown[0].text);
    GivePreview(sameSize, 2);
    a().cmdCopyAnimCRAll_Click();
    a().cmdCopyAnimCR_Click();
    // 3 frames before, 2 from copying all and 1 from copying one make 6.
    EXPECT_EQ(a().FrameCount(), 6);
    EXPECT_EQ(messages.shown.size(), 4u);
    VXGF_DIB_Free(otherSize);
    VXGF_DIB_Free(sameSize);
}

TEST_F(AnimBuilderTest, RemoveAndMoveKeepRowsAndFramesTogether)
{
    Start();
    AddThree();
    auto& list = C<XP_ListBox>("lstAnimCR_List");
    list.SetListIndex(2);
    // f2 is in the last row and cannot go further down, so this click changes nothing. The next
    // one moves it up to row 1 and gives f0, f2, f1.
    a().cmdAnimCR_MoveFrame_Click(1);
    a().cmdAnimCR_MoveFrame_Click(0);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(list.List(1), "f2");
    EXPECT_EQ(a().m_AnimFrames[1].Buf, kF2.Buf);
    a().cmdAnimCR_Remove_Click();
    // The selection stays on the row number, so the frame that followed, f1, is now the selected
    // one.
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(list.List(1), "f1");
    EXPECT_EQ(a().m_AnimFrames[1].Buf, kF1.Buf);
    // Takes f1 from the last row; the selection has to fall back to row 0 for the next click to
    // remove f0.
    a().cmdAnimCR_Remove_Click();
    a().cmdAnimCR_Remove_Click();
    EXPECT_EQ(a().FrameCount(), 0);
    EXPECT_EQ(C<Label>("lblAnimCR_Size").Caption(), "|");
    EXPECT_EQ(C<Label>("lblAnimCR_Frames").Caption(), "Кадры: 0");
    // Emptying the set by removal frees the size just as clearing does, so a 1 x 1 frame is taken.
    EXPECT_TRUE(Add(PictureOf(1, 1, {B}), "any"));
}

TEST_F(AnimBuilderTest, ScreenshotWithFrames)
{
    Start();
    f().SelectPage(kPageAnimBuilder);
    // The second frame differs from the first by a 60 x 60 square, x from 40 to 99 and y from 30
    // to 89.
    std::vector<uint32_t> a0(160 * 120, 0xFF3C78C8), a1 = a0;
    for (int y = 30; y < 90; ++y)
        for (int x = 40; x < 100; ++x)
            a1[static_cast<size_t>(y) * 160 + x] = 0xFFE0A030;
    ASSERT_TRUE(Add(PictureOf(160, 120, a0), "walk_000.png"));
    ASSERT_TRUE(Add(PictureOf(160, 120, a1), "walk_001.png"));
    ASSERT_TRUE(Add(PictureOf(160, 120, a0), "walk_002.png"));
    C<XP_ListBox>("lstAnimCR_List").SetListIndex(1);
    // Lets pending Qt events, repaints among them, run before the picture is taken.
    QApplication::processEvents();
    Snapshot(f(), "anim_builder");
    auto& pic = C<PictureBox>("picAnimCR_Picture");
    // The corner of a picture drawn centred in its box. The offset (50, 40) used below lies inside
    // the square.
    const int cx = (pic.width() - 160) / 2, cy = (pic.height() - 120) / 2;
    // Point returns the colour with red in the low byte, so 0xE0A030 reads as 0x30A0E0.
    EXPECT_EQ(static_cast<uint32_t>(pic.Point(cx + 50, cy + 40)), 0x30A0E0u);
    a().cmdAnimCR_Gen_Click();
    QApplication::processEvents();
    Snapshot(f(), "anim_builder_processed");
    // The build keeps the position chosen in the list, the second of three frames.
    EXPECT_EQ(C<Label>("lblAnimCR_Frames").Caption(), "Кадры: 2 / 3");
}

} // namespace

namespace {

TEST_F(AnimBuilderTest, BuildingStopsPlaybackReturningDoesNot)
{
    Start();
    AddThree();
    auto& slider = C<XP_Slider>("sldAnimCR_Slider");
    a().cmdAnimCR_Play_Click();
    EXPECT_FALSE(Enabled("sldAnimCR_Slider"));
    // One step of playback: the slider goes from 0 to 1.
    Advance(50);
    EXPECT_EQ(slider.Value(), 1);
    EXPECT_EQ(C<Label>("lblAnimCR_Frames").Caption(), "Кадры: 2 / 3");
    a().cmdAnimCR_Gen_Click();
    EXPECT_FALSE(a().frames.Playing());
    EXPECT_TRUE(Enabled("sldAnimCR_Slider"));
    // Playback over the processed set goes on through the return.
    a().cmdAnimCR_Play_Click();
    a().cmdAnimCR_Gen_Click();
    EXPECT_TRUE(a().frames.Playing());
    EXPECT_FALSE(a().m_bAnimGenerated);
    // Another step from 1 to 2, now over the source frames, proves that the timer still runs and
    // that the position was kept.
    Advance(50);
    EXPECT_EQ(slider.Value(), 2);
    a().cmdAnimCR_Clean_Click();
    EXPECT_FALSE(a().frames.Playing());
}

TEST_F(AnimBuilderTest, APictureTooLargeForTheRoomLeftIsToldAloneNotAsAnotherSize)
{
    const std::string good = Png("good.png", kF0);
    // 8192 x 8192 pixels of 4 bytes are 256 MB, the need named in the message.
    SaveBytes(root / "declares.png", PngDeclaring(8192, 8192));
    Start();
    // The 32 MB given here appear in the message as 16 MB left for frames, so half of them is held
    // back.
    WriteMemInfo(8ull << 30, 32ull << 20);
    dialogs.openAnswer = {root / "declares.png", good};
    a().cmdAnimCR_Add_Click();
    // The refusal of the first file does not end the loop: good.png is still added.
    EXPECT_EQ(a().FrameCount(), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Not enough memory: the frames need 256 MB, 16 MB are left for frames.");
}

} // namespace
