// The settings page through the real window: first start, the check boxes and their
// fields, the colour swatches and dialog, the sliders, the associations, a restart.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QMouseEvent>

#include "controls/check_box.h"
#include "controls/xp_slider.h"
#include "main_window_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "services/files.h"
#include "services/ui/view_window.h"
#include "support/fifo.h"
#include "support/render_png.h"

namespace {

// Every check box of the page with the field it mirrors.
struct BoxField {
    const char* name;
    // A pointer to a member, so one loop can read or set the matching field of whichever
    // OptionsData it holds, as in g_Options.*b.field.
    bool OptionsData::*field;
};
// The tests that cover every check box loop over this table, so a box without a row here is not
// checked by them.
constexpr BoxField kBoxes[] = {
    {"chkAutoPlayAnim", &OptionsData::AutoPlayAnim}, {"chkAutoPlaySound", &OptionsData::AutoPlaySound},
    {"chkAltGAIMethod", &OptionsData::AltGAIMethod}, {"chkViewOnTop", &OptionsData::ViewOnTop},
    {"chkViewDrawOnly", &OptionsData::ViewDrawOnly}, {"chkDrawStretch", &OptionsData::DrawStretch},
    {"chkPKG", &OptionsData::AssocPKG},              {"chkGI", &OptionsData::AssocGI},
    {"chkGAI", &OptionsData::AssocGAI},              {"chkHAI", &OptionsData::AssocHAI},
    {"chkAFT", &OptionsData::AssocAFT},
};

class SettingsTest : public MainWindowTest {
protected:
    SettingsPage& s() { return f().settings; }

    // A left click in the middle of the control, through the pointer.
    void ClickOn(QWidget& w)
    {
        // Pending layout and show events are handled first, otherwise the position mapped below
        // could be out of date.
        QApplication::processEvents();
        // The press goes to whatever lies at this point of the screen, so the page must be showing
        // and the control uncovered.
        Pointer_Move(w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2)));
        Pointer_Press(1);
        Pointer_Release(1);
        QApplication::processEvents();
    }
    // A windowless label takes its clicks through its container's mouse events.
    void ClickOn(Label& label)
    {
        // The label's geometry is already in its parent's coordinates, so its centre can be used
        // in the parent's events as it is.
        QWidget* page = label.parentWidget();
        const QPointF at = label.geometry().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, page->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // The button state of a release event is the state after it, hence NoButton here where the
        // press has LeftButton.
        QMouseEvent release(QEvent::MouseButtonRelease, at, page->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent delivers before it returns, so events that live on the stack are enough.
        QApplication::sendEvent(page, &press);
        QApplication::sendEvent(page, &release);
        QApplication::processEvents();
    }
    // Needed before ClickOn, whose clicks go to what is visible. The events are processed so that
    // the page is really up.
    void ShowSettings()
    {
        f().SelectPage(kPageSettings);
        QApplication::processEvents();
    }
    std::string Data(const std::string& name) { return root / ("data/" + name); }
};

TEST_F(SettingsTest, FirstStartGivesTheDefaultsAndWritesThem)
{
    Start();
    for (const BoxField& b : kBoxes)
        EXPECT_EQ(C<XP_CheckBox>(b.name).Value(), 0) << b.name;
    EXPECT_EQ(C<XP_Slider>("sldVolume").Value(), 100);
    EXPECT_EQ(C<XP_Slider>("sldJPEGQuality").Value(), 0);
    EXPECT_EQ(C<Label>("lblSoundVolume").Caption(), "100");
    EXPECT_EQ(C<Label>("lblJPEGQuality").Caption(), "0");
    EXPECT_EQ(C<PictureBox>("picBackColor1").BackColor(), 0xEDE9EBu);
    EXPECT_EQ(C<PictureBox>("picBackColor2").BackColor(), 0u);
    EXPECT_EQ(C<PictureBox>("picPicture").BackColor(), 0xEDE9EBu);
    EXPECT_EQ(C<ShapeControl>("shpAFTColor").BackColor(), 0u);
    // The window is still open here, so the first start itself writes the file and does not wait
    // for the exit.
    ASSERT_TRUE(FileExists(optionsPath()));
    OptionsData expected;
    // Two values are set by hand; the other fields keep what a new OptionsData holds, and the
    // comparison covers the whole record.
    expected.BackColor1 = 0xEDE9EB;
    expected.SoundVolume = 100;
    EXPECT_EQ(Options_Load(optionsPath()), expected);
    EXPECT_EQ(g_Options, expected);
}

TEST_F(SettingsTest, EachBoxChangesItsOwnFieldAndNothingIsWrittenBeforeExit)
{
    Start();
    ShowSettings();
    const OptionsData before = g_Options;
    for (const BoxField& b : kBoxes) {
        SCOPED_TRACE(b.name);
        // Built from the current options with a single field changed, so a box wired to the wrong
        // field, or to two, fails. The boxes stay ticked as the loop goes on.
        OptionsData expected = g_Options;
        expected.*b.field = true;
        ClickOn(C<XP_CheckBox>(b.name));
        EXPECT_EQ(C<XP_CheckBox>(b.name).Value(), 1);
        EXPECT_EQ(g_Options, expected);
    }
    // Every box has been clicked by now, yet the file still holds the values from before the first
    // click.
    EXPECT_EQ(Options_Load(optionsPath()), before);
    // A second click on each box clears its field again.
    for (const BoxField& b : kBoxes) {
        ClickOn(C<XP_CheckBox>(b.name));
        EXPECT_FALSE(g_Options.*b.field) << b.name;
    }
}

TEST_F(SettingsTest, TheLoadingPushChangesNothing)
{
    // Most values differ from those of a first start. While the window loads it sets the controls,
    // and a change handler that wrote a wrong value back would show up in the comparison.
    OptionsData saved;
    saved.AutoPlaySound = true;
    saved.ViewOnTop = true;
    saved.DrawStretch = true;
    saved.BackColor1 = 0x123456;
    saved.BackColor2 = 0x00FF00;
    saved.AFTColor = 0x0000FF;
    saved.SoundVolume = 37;
    saved.JPEGQuality = 100;  // the sliders' design value: no Change is raised
    saved.Pack_Folder = "/tmp/in";
    saved.Pack_FileName = "/tmp/out.pkg";
    saved.UnPack_FileName = "/tmp/a.pkg";
    saved.UnPack_Folder = "/tmp/out";
    // Has to come before Start, which is where the file is read.
    ASSERT_TRUE(Options_Save(optionsPath(), saved));
    Start();
    EXPECT_EQ(g_Options, saved);
    EXPECT_EQ(C<XP_CheckBox>("chkAutoPlaySound").Value(), 1);
    EXPECT_EQ(C<XP_CheckBox>("chkAutoPlayAnim").Value(), 0);
    EXPECT_EQ(C<Label>("lblSoundVolume").Caption(), "37");
    EXPECT_EQ(C<Label>("lblJPEGQuality").Caption(), "100");
    EXPECT_EQ(C<PictureBox>("picPicture").BackColor(), 0x123456u);
    EXPECT_EQ(C<ShapeControl>("shpAFTColor").BackColor(), 0x0000FFu);
    EXPECT_EQ(C<TextBox>("txtPack_Folder").Text(), "/tmp/in");
    EXPECT_EQ(C<TextBox>("txtUnPack_Folder").Text(), "/tmp/out");
}

TEST_F(SettingsTest, APickedColourShowsItsHexAndRecoloursTheBoxes)
{
    Start();
    ShowSettings();
    PictureBox& swatch = C<PictureBox>("picBackColor1");
    dialogs.colourAnswer = 0x0000FF;  // pure red
    ClickOn(swatch);
    ASSERT_EQ(dialogs.colourRequests.size(), 1u);
    // The dialog opens on the colour in use, so it is asked with the old value.
    EXPECT_EQ(dialogs.colourRequests[0], 0xEDE9EBu);
    EXPECT_EQ(g_Options.BackColor1, 0x0000FF);
    EXPECT_EQ(swatch.BackColor(), 0x0000FFu);
    // Boxes that the window does not have are passed over, because Find gives a pointer that is
    // tested first.
    for (const char* name : {"picPicture", "picGICR_Picture", "picGAICR_Picture", "picHAICR_Picture",
                             "picHAICR_Picture2", "picAnimCR_Picture"})
        if (auto* box = f().Find<PictureBox>(name)) {
            EXPECT_EQ(box->BackColor(), 0x0000FFu) << name;
        }
    // "#FF0000": yellow text on a black box at y 115, the rest the colour itself.
    const QImage img = swatch.Image();
    // Image pixels have red in the high byte, while the options keep it in the low one, so
    // 0x0000FF there is 0xFF0000 here. The mask removes the alpha byte.
    EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    // Its thin grey edge.
    EXPECT_EQ(img.pixel(0, 70) & 0xFFFFFF, 0xA7A6AAu);
    EXPECT_EQ(img.pixel(swatch.ScaleWidth() - 1, 70) & 0xFFFFFF, 0xA7A6AAu);
    const int tw = swatch.TextWidth("#FF0000");
    const int x = (swatch.ScaleWidth() - tw) / 2;
    // Two pixels left of the centred text: still inside the black box but clear of the letters.
    EXPECT_EQ(img.pixel(x - 2, 116) & 0xFFFFFF, 0u);
    // Which pixels a letter covers depends on the font, so one pure yellow pixel anywhere in the
    // text's area is enough.
    bool yellow = false;
    for (int px = x; px < x + tw; ++px)
        for (int py = 115; py < 115 + swatch.TextHeight("#"); ++py)
            yellow |= (img.pixel(px, py) & 0xFFFFFF) == 0xFFFF00u;
    EXPECT_TRUE(yellow);
    // The bytes are swapped for the text: 0xEDE9EB has red EB in its low byte and reads EBE9ED.
    EXPECT_EQ(ColorToHex(0x0000FF), "FF0000");
    EXPECT_EQ(ColorToHex(0xEDE9EB), "EBE9ED");

    // Cancelled: nothing changes.
    dialogs.colourAnswer.reset();
    const OptionsData before = g_Options;
    ClickOn(swatch);
    ClickOn(C<PictureBox>("picBackColor2"));
    ClickOn(C<Label>("lblAFTColor"));
    // One request from the pick above and three cancelled ones, so the dialog did open each time
    // and the unchanged options come from the cancelling.
    EXPECT_EQ(dialogs.colourRequests.size(), 4u);
    EXPECT_EQ(g_Options, before);
    EXPECT_EQ(C<PictureBox>("picBackColor2").BackColor(), 0u);

    dialogs.colourAnswer = 0x336699;
    ClickOn(C<PictureBox>("picBackColor2"));
    EXPECT_EQ(g_Options.BackColor2, 0x336699);
    dialogs.colourAnswer = 0x00AA00;
    ClickOn(C<Label>("lblAFTColor"));
    EXPECT_EQ(g_Options.AFTColor, 0x00AA00);
    // The label takes the click, but the colour appears on the shape beside it.
    EXPECT_EQ(C<ShapeControl>("shpAFTColor").BackColor(), 0x00AA00u);
    Snapshot(f().Ctl<PictureBox>("picPage", kPageSettings), "settings_page");
}

TEST_F(SettingsTest, TickingAnAssociationWritesTheDesktopFilesAndUntickingRemovesThem)
{
    Start();
    ShowSettings();
    EXPECT_FALSE(FileExists(Data("mime/packages/tarnwick-gai.xml")));
    // The files are written by the click itself, without waiting for the exit that saves the
    // options.
    ClickOn(C<XP_CheckBox>("chkGAI"));
    EXPECT_TRUE(FileExists(Data("mime/packages/tarnwick-gai.xml")));
    EXPECT_TRUE(FileExists(Data("applications/tarnwick.desktop")));
    ClickOn(C<XP_CheckBox>("chkGAI"));
    EXPECT_FALSE(FileExists(Data("mime/packages/tarnwick-gai.xml")));
    // This was the one association ticked, so none is left and the .desktop file goes together
    // with the type's own XML.
    EXPECT_FALSE(FileExists(Data("applications/tarnwick.desktop")));
}

TEST_F(SettingsTest, ARestartKeepsEveryValue)
{
    Start();
    ShowSettings();
    for (const char* name : {"chkAutoPlayAnim", "chkViewDrawOnly", "chkHAI"})
        ClickOn(C<XP_CheckBox>(name));
    // Set from code and not with the pointer; the slider still reports the change, as the volume
    // of 42 in g_Options shows further down.
    C<XP_Slider>("sldVolume").SetValue(42);
    C<XP_Slider>("sldJPEGQuality").SetValue(75);
    dialogs.colourAnswer = 0x102030;
    ClickOn(C<PictureBox>("picBackColor1"));
    // The archive pages' path fields, as their boxes leave them.
    g_Options.Pack_Folder = "/srv/pack in";
    g_Options.Pack_FileName = "/srv/out.pkg";
    g_Options.UnPack_FileName = "/srv/in.pkg";
    g_Options.UnPack_Folder = "/srv/unpacked";
    EXPECT_EQ(C<Label>("lblJPEGQuality").Caption(), "75");
    const OptionsData before = g_Options;
    EXPECT_EQ(before.SoundVolume, 42);
    // Closing is what writes the options to the file.
    ASSERT_TRUE(Close());
    // Wiped so that the values found after the second Start can come only from the file, not from
    // memory left over in the same process.
    g_Options = OptionsData{};
    Start();
    EXPECT_EQ(g_Options, before);
    for (const char* name : {"chkAutoPlayAnim", "chkViewDrawOnly", "chkHAI"})
        EXPECT_EQ(C<XP_CheckBox>(name).Value(), 1) << name;
    EXPECT_EQ(C<XP_Slider>("sldVolume").Value(), 42);
    EXPECT_EQ(C<XP_Slider>("sldJPEGQuality").Value(), 75);
    EXPECT_EQ(C<PictureBox>("picBackColor1").BackColor(), 0x102030u);
    EXPECT_EQ(C<TextBox>("txtPack_Folder").Text(), "/srv/pack in");
    EXPECT_EQ(C<TextBox>("txtUnPack_FileName").Text(), "/srv/in.pkg");
}

TEST_F(SettingsTest, TheOnTopBoxMovesTheFloatingPreviewInAndOutOfTheTopBand)
{
    Start();
    ShowSettings();
    // Asks for the window and its flags afresh at each call, since the state changes between the
    // checks.
    auto onTop = [] { return frmView_Get().windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    // Without the floating preview in use the box only stores its flag.
    ClickOn(C<XP_CheckBox>("chkViewOnTop"));
    EXPECT_TRUE(g_Options.ViewOnTop);
    EXPECT_FALSE(onTop());
    g_bAlphaView = true;
    // The box is already ticked from the step above, so this click clears it and the preview stays
    // out of the top band. The next click ticks it again, now with the preview in use.
    ClickOn(C<XP_CheckBox>("chkViewOnTop"));
    EXPECT_FALSE(onTop());
    ClickOn(C<XP_CheckBox>("chkViewOnTop"));
    EXPECT_TRUE(onTop());
    // The window in the background: the preview leaves the top band.
    f().SetActiveOverride(false);
    // The change of the active state is noticed as clock time passes, not at the call that sets
    // it, so the clock has to move before the check.
    Advance(20);
    EXPECT_FALSE(onTop());
    f().SetActiveOverride(true);
    Advance(20);
    EXPECT_TRUE(onTop());
    ClickOn(C<XP_CheckBox>("chkViewOnTop"));
    EXPECT_FALSE(onTop());
    // A global that would outlive this test, so it is put back for the next one in the process.
    g_bAlphaView = false;
}

TEST_F(SettingsTest, AnOptionsFileThatCannotBeReadIsNotReplacedAtExit)
{
    // A pipe in its place: nothing is read from it, and the exit leaves it alone.
    ASSERT_TRUE(MakeFifo(optionsPath()));
    // Opening a pipe for reading normally blocks until someone opens it for writing, so the fact
    // that Start returns is part of the test.
    Start();
    // With nothing read, the volume has the value of a first start.
    EXPECT_EQ(g_Options.SoundVolume, 100);
    ASSERT_TRUE(Close());
    struct stat st {};
    // lstat looks at the entry itself without opening it. Had the exit saved by putting a new file
    // in this place, the type would no longer be a pipe.
    ASSERT_EQ(::lstat(optionsPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
