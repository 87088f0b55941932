// Playback, the frame slider and its deferred draw, abort and the floating preview
// switch, through the real window on the manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QApplication>

#include "controls/style_button.h"
#include "controls/xp_slider.h"
#include "formats/gai.h"
#include "main_window_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/timers.h"
#include "resources/frm_res.h"
#include "services/files.h"
#include "services/sound.h"
#include "services/ui/view_window.h"
#include "services/work.h"
#include "support/sound_files.h"

namespace {

// Drives playback through the viewer's timers, which move only when a test calls Advance. Real
// time passes unnoticed by them.
class PlaybackTest : public MainWindowTest {
protected:
    PlaybackTest() { g_bAbort = false; }
    ViewerPage& v() { return f().viewer; }

    std::string Gai(const std::string& name, int n, int w = 8, int h = 8)
    {
        std::vector<ImageBuf> frames;
        for (int i = 0; i < n; ++i) {
            ImageBuf img;
            img.Width = w;
            img.Height = h;
            // Each frame is filled with a single byte value, 40 for the first, 41 for the second
            // and so on, so the frames differ without any drawing.
            img.Buf.assign(static_cast<size_t>(w) * h * 4, static_cast<uint8_t>(40 + i));
            img.TransType = 1;
            frames.push_back(img);
        }
        ByteBuf out;
        EXPECT_TRUE(GAI_Write(out, 0, 0, w, h, frames, n, false, false, false));
        const std::string path = root / name;
        EXPECT_TRUE(File_SaveBuf(path, out));
        return path;
    }
    std::string Frames() { return C<Label>("lblFrames").Caption(); }
};

TEST_F(PlaybackTest, PlayOnATwoFrameGaiLoopsAtFiftyMilliseconds)
{
    Start();
    // Nothing loaded, then a single picture: nothing starts.
    v().cmdPlay_Click();
    EXPECT_FALSE(v().tmrAnim->Enabled());
    v().View_OpenFile(Gai("one.gai", 1));
    v().cmdPlay_Click();
    EXPECT_FALSE(v().tmrAnim->Enabled());

    v().View_OpenFile(Gai("two.gai", 2));
    EXPECT_EQ(v().cmdPlay->Picture(), frmRes.imgPlay);
    v().cmdPlay_Click();
    EXPECT_TRUE(v().tmrAnim->Enabled());
    EXPECT_EQ(v().cmdPlay->Picture(), frmRes.imgStop);
    // While playback moves the frame itself, the slider is locked so that the user cannot move it
    // at the same time.
    EXPECT_FALSE(v().sldFrame->isEnabled());
    std::vector<int32_t> frames;
    std::vector<std::string> captions;
    for (int i = 0; i < 4; ++i) {
        // One step of 50 ms is one tick. Starting from frame 0, the ticks give 1, then 0 again
        // because the last frame wraps to the first.
        Advance(50);
        frames.push_back(v().m_lCurFrame);
        captions.push_back(Frames());
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 0, 1, 0}));
    EXPECT_EQ(captions[0], "|  Кадр: 2 / 2");
    EXPECT_EQ(captions[1], "|  Кадр: 1 / 2");
    // Stopped: the play picture and the slider back.
    v().cmdPlay_Click();
    EXPECT_FALSE(v().tmrAnim->Enabled());
    EXPECT_EQ(v().cmdPlay->Picture(), frmRes.imgPlay);
    EXPECT_TRUE(v().sldFrame->isEnabled());
    Advance(200);
    EXPECT_EQ(v().m_lCurFrame, 0);
}

TEST_F(PlaybackTest, ABurstOfSliderChangesBeforeTheDrawTimerGivesOneDraw)
{
    Start();
    v().View_OpenFile(Gai("walk.gai", 20));
    // The deferred draws: each firing of tmrDraw is one View_DrawCurFrame.
    int draws = 0;
    // The window is the context object, so the connection ends with it at the latest. The counter
    // sees firings of the timer, not calls to the draw itself.
    QObject::connect(v().tmrDraw, &IntervalTimer::Timer, &f(), [&] { ++draws; });
    for (int i = 1; i <= 10; ++i)
        C<XP_Slider>("sldFrame").SetValue(i);
    // The caption and the timer react to a change at once, but the picture waits. Ten changes thus
    // cost one draw, of the last value: 10, shown as 11 / 20.
    EXPECT_EQ(draws, 0);
    EXPECT_TRUE(v().tmrDraw->Enabled());
    EXPECT_EQ(Frames(), "|  Кадр: 11 / 20");
    Advance(1);
    EXPECT_EQ(draws, 1);
    EXPECT_FALSE(v().tmrDraw->Enabled());
    EXPECT_EQ(v().m_lCurFrame, 10);
    // The timer turned itself off after firing, so more time brings no second draw.
    Advance(50);
    EXPECT_EQ(draws, 1);
}

TEST_F(PlaybackTest, MoreThan32768FramesKeepTheirNumbers)
{
    Start();
    v().View_OpenFile(Gai("two.gai", 2));
    // The slider and the playback arithmetic are 32-bit: past frame 32767 and the wrap.
    XP_Slider& slider = C<XP_Slider>("sldFrame");
    // The file has two frames; the range is widened by hand, which avoids building a file with
    // 40001 of them.
    slider.SetMax(40000);
    slider.SetValue(39999);
    EXPECT_EQ(v().m_lCurFrame, 39999);
    // The handler is called directly for one step without the clock: 39999 goes to 40000, the
    // slider's maximum. The next step goes past the maximum and wraps to 0.
    v().tmrAnim_Timer();
    EXPECT_EQ(slider.Value(), 40000);
    EXPECT_EQ(v().m_lCurFrame, 40000);
    EXPECT_EQ(Frames(), "|  Кадр: 40001 / 40001");
    v().tmrAnim_Timer();
    EXPECT_EQ(v().m_lCurFrame, 0);
    // A frame past the record draws nothing and fails nothing.
    Advance(5);
    EXPECT_EQ(v().DrawFailures(), 0);
}

TEST_F(PlaybackTest, ASoundsEndBringsThePlayPictureBackWithinOneTick)
{
    // A mono tone of 0.05 seconds, short enough to wait for its real end.
    const auto wav = MakeSound(kWavFormat, 44100, 1, 0.05);
    ASSERT_FALSE(wav.empty());
    const std::string path = root / "tone.wav";
    ASSERT_TRUE(File_SaveBuf(path, ByteBuf(wav.begin(), wav.end())));
    StartInfo info;
    info.programDir = programDir();
    info.workingDir = root.path();
    info.sound = true;  // SDL's dummy driver in the tests
    // The window is built by hand here because the sound setting has to be in the start
    // information before the constructor takes it.
    window = std::make_unique<frmMain>(info);
    Memory_SetRoot(machine.path());
    window->SetActiveOverride(true);
    window->Form_Load();
    g_Options.SoundVolume = 30;
    v().View_OpenFile(path);
    ASSERT_EQ(v().m_File.Kind, PluginKind::Sound);
    v().cmdPlay_Click();
    ASSERT_TRUE(v().tmrAnim->Enabled());
    EXPECT_EQ(v().cmdPlay->Picture(), frmRes.imgStop);
    // For a sound the first handle is the stream, not a bitmap.
    const HSTREAM stream = v().m_File.Handles[0];
    if (!Sound_IsPlaying(stream))
        GTEST_SKIP() << "no audio device";
    // The stream plays in real time and the manual clock does not move it, so the test sleeps in
    // short steps. The deadline of five seconds keeps a stream that never ends from hanging the
    // run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Sound_IsPlaying(stream) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(Sound_IsPlaying(stream));
    // The sound is over, but no tick has passed on the manual clock, so the viewer cannot have
    // noticed. One tick of 50 ms is enough for it to stop.
    EXPECT_TRUE(v().tmrAnim->Enabled());
    Advance(50);
    EXPECT_FALSE(v().tmrAnim->Enabled());
    EXPECT_EQ(v().cmdPlay->Picture(), frmRes.imgPlay);
}

TEST_F(PlaybackTest, AbortRaisesTheFlagAndAlphaViewFollowsTheButton)
{
    Start();
    v().cmdAbort_Click();
    EXPECT_TRUE(g_bAbort);
    // No job was running that could take the request back, so it is cleared by hand before the
    // file is opened.
    g_bAbort = false;
    v().View_OpenFile(Gai("two.gai", 2));
    ASSERT_TRUE(v().cmdAlphaView->isEnabled());
    // The handler is called directly, which does not toggle the button, so the button's value has
    // to be set first for the handler to follow.
    v().cmdAlphaView->SetValue(true);
    v().cmdAlphaView_Click();
    EXPECT_TRUE(g_bAlphaView);
    v().cmdAlphaView->SetValue(false);
    v().cmdAlphaView_Click();
    EXPECT_FALSE(g_bAlphaView);
}

}  // namespace
