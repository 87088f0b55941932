/*
 * Keeps the settings page, the global options record g_Options and the options file in agreement.
 * Settings_Load fills the record from the file or from defaults, then pushes it into the controls,
 * so Bind must have run first. After that a check box or a chosen colour goes through
 * Settings_Apply, which reads the controls back into the record, while the sliders write their own
 * fields directly. Those changes stay in memory until Settings_Save writes the file. The flag
 * m_bLoadingSettings keeps the events raised by loading from overwriting the record halfway.
 */
#include "mainwindow/settings_page.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "controls/check_box.h"
#include "controls/color_dialog.h"
#include "controls/file_list.h"
#include "controls/xp_slider.h"
#include "mainwindow/frm_main.h"
#include "platform/fileio/save.h"
#include "platform/ui/controls.h"
#include "platform/ui/vxgf_draw.h"
#include "services/assoc.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/options.h"
#include "services/ui/ddraw.h"
#include "services/ui/res_icons.h"
#include "services/ui/view_window.h"
#include "services/ui/window_topmost.h"

namespace {

// The swatches write their colour in yellow on a black box.
constexpr uint32_t kSwatchText = 0x00FFFF;
// The theme's grey of disabled borders (0x00BBGGRR).
constexpr uint32_t kSwatchEdge = 0xAAA6A7;
// The viewer picture's design background, the first-start BackColor1.
constexpr int32_t kDefaultBackColor1 = 0xEDE9EB;

// The picture boxes whose background is BackColor1.
constexpr const char* kBackColor1Boxes[] = {"picPicture",       "picGICR_Picture",   "picGAICR_Picture",
                                            "picHAICR_Picture", "picHAICR_Picture2", "picAnimCR_Picture"};

// A path that names something we cannot read as a settings file (no read permission,
// a folder, a pipe) is the user's: it is never replaced.
bool ExistsUnreadable(const std::string& path)
{
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing. The next test follows the link, finds no regular file and reports it unreadable,
    // which keeps it from being replaced.
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return false;
    return !std::filesystem::is_regular_file(path, ec) || ::access(path.c_str(), R_OK) != 0;
}

}  // namespace

std::string ColorToHex(int32_t color) { return Ini_ColorHex(color); }

// Draws a rectangle given by its corner and size, as an outline or filled; a width or height of
// zero or less draws nothing.
void DrawFrameRect(PictureBox& target, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, bool filled)
{
    if (w <= 0 || h <= 0)
        return;
    // The last column and row inside the rectangle: x = 10 with w = 5 gives r = 14.
    const int32_t r = x + w - 1, b = y + h - 1;
    if (filled) {
        target.Box(x, y, r, b, color, true);
        return;
    }
    // Line leaves its end point out: each side runs one pixel on.
    target.Line(x, y, r + 1, y, color);
    target.Line(x, b, r + 1, b, color);
    target.Line(x, y, x, b + 1, color);
    target.Line(r, y, r, b + 1, color);
}

void SettingsPage::Bind()
{
    // Pairs a member pointer with its control name, so that one loop can both fill and connect the
    // eleven check boxes.
    struct Box {
        XP_CheckBox** field;
        const char* name;
    };
    const Box boxes[] = {{&chkAutoPlayAnim, "chkAutoPlayAnim"}, {&chkAutoPlaySound, "chkAutoPlaySound"},
                         {&chkAltGAIMethod, "chkAltGAIMethod"}, {&chkViewOnTop, "chkViewOnTop"},
                         {&chkViewDrawOnly, "chkViewDrawOnly"}, {&chkDrawStretch, "chkDrawStretch"},
                         {&chkPKG, "chkPKG"},                   {&chkGI, "chkGI"},
                         {&chkGAI, "chkGAI"},                   {&chkHAI, "chkHAI"},
                         {&chkAFT, "chkAFT"}};
    for (const Box& b : boxes) {
        *b.field = &f.Ctl<XP_CheckBox>(b.name);
        // One handler serves them all, because Settings_Apply reads every box again and need not
        // know which was clicked.
        QObject::connect(*b.field, &XP_CheckBox::Click, &f, [this] { Settings_Apply(); });
    }
    picBackColor1 = &f.Ctl<PictureBox>("picBackColor1");
    picBackColor2 = &f.Ctl<PictureBox>("picBackColor2");
    lblAFTColor = &f.Ctl<Label>("lblAFTColor");
    shpAFTColor = &f.Ctl<ShapeControl>("shpAFTColor");
    sldVolume = &f.Ctl<XP_Slider>("sldVolume");
    sldJPEGQuality = &f.Ctl<XP_Slider>("sldJPEGQuality");
    lblSoundVolume = &f.Ctl<Label>("lblSoundVolume");
    lblJPEGQuality = &f.Ctl<Label>("lblJPEGQuality");

    for (PictureBox* swatch : {picBackColor1, picBackColor2})
        swatch->SetForeColor(kSwatchText);
    // Both sliders run up to 100, with a tick at every tenth step.
    for (XP_Slider* slider : {sldVolume, sldJPEGQuality}) {
        slider->SetMax(100);
        slider->SetTickFrequency(10);
    }

    QObject::connect(picBackColor1, &SurfaceWidget::Click, &f, [this] { picBackColor1_Click(); });
    QObject::connect(picBackColor2, &SurfaceWidget::Click, &f, [this] { picBackColor2_Click(); });
    QObject::connect(lblAFTColor, &Label::Click, &f, [this] { lblAFTColor_Click(); });
    // Change and Scroll lead to the same handler, so the label follows whichever the slider
    // raises. Getting both does no harm, since the handler only copies the present value.
    QObject::connect(sldVolume, &XP_Slider::Change, &f, [this] { sldVolume_Scroll(); });
    QObject::connect(sldVolume, &XP_Slider::Scroll, &f, [this] { sldVolume_Scroll(); });
    QObject::connect(sldJPEGQuality, &XP_Slider::Change, &f, [this] { sldJPEGQuality_Scroll(); });
    QObject::connect(sldJPEGQuality, &XP_Slider::Scroll, &f, [this] { sldJPEGQuality_Scroll(); });
}

void SettingsPage::Settings_Load()
{
    // Without this, ticking the first box would run Settings_Apply, which would store the state of
    // boxes and colours not yet filled in.
    m_bLoadingSettings = true;
    optionsPath_ = Options_Path(f.Start().programDir);
    const std::string& path = optionsPath_;
    optionsWritable_ = true;
    firstSaveError_ = 0;
    // Three cases: a readable file is loaded; with no file the defaults are used and written at
    // once; a path that exists but cannot be read gives the defaults and turns saving off, so that
    // it is left as it is.
    if (FileExists(path) && !ExistsUnreadable(path)) {
        g_Options = Options_Load(path);
    } else {
        // Fields not set here keep the initial values of OptionsData.
        g_Options = OptionsData{};
        g_Options.BackColor1 = kDefaultBackColor1;
        g_Options.SoundVolume = 100;
        if (ExistsUnreadable(path))
            optionsWritable_ = false;
        else if (!Options_Save(path, g_Options))
            firstSaveError_ = errno;  // told once the window is there
    }

    // Into the page. The push raises the controls' events; Settings_Apply skips them
    // and the sliders write back the value they were given.
    const OptionsData o = g_Options;
    const std::pair<XP_CheckBox*, bool> ticks[] = {
        {chkAutoPlayAnim, o.AutoPlayAnim}, {chkAutoPlaySound, o.AutoPlaySound}, {chkAltGAIMethod, o.AltGAIMethod},
        {chkViewOnTop, o.ViewOnTop},       {chkViewDrawOnly, o.ViewDrawOnly},   {chkDrawStretch, o.DrawStretch},
        {chkPKG, o.AssocPKG},              {chkGI, o.AssocGI},                  {chkGAI, o.AssocGAI},
        {chkHAI, o.AssocHAI},              {chkAFT, o.AssocAFT}};
    // Only ticks are pushed, so this relies on the boxes still being unticked when the load runs.
    for (const auto& [box, ticked] : ticks)
        if (box && ticked)
            box->SetValue(1);
    if (shpAFTColor)
        shpAFTColor->SetBackColor(static_cast<uint32_t>(o.AFTColor));
    // Bind sets both swatches together, so testing one stands for the pair. The backgrounds go in
    // before the drawing, which prints the colour it finds there.
    if (picBackColor1) {
        picBackColor1->SetBackColor(static_cast<uint32_t>(o.BackColor1));
        picBackColor2->SetBackColor(static_cast<uint32_t>(o.BackColor2));
        Swatch_Draw1();
        Swatch_Draw2();
    }
    if (sldVolume) {
        sldVolume->SetValue(o.SoundVolume);
        sldJPEGQuality->SetValue(o.JPEGQuality);
        // A value equal to the design's raises nothing: the labels are set all the same.
        sldVolume_Scroll();
        sldJPEGQuality_Scroll();
    }
    // The slider handlers have just written into the record; the copy taken before the push is put
    // back over it.
    g_Options = o;

    // Into the archive pages' path boxes.
    const std::pair<const char*, std::string> paths[] = {{"txtPack_Folder", o.Pack_Folder},
                                                         {"txtPack_FileName", o.Pack_FileName},
                                                         {"txtUnPack_FileName", o.UnPack_FileName},
                                                         {"txtUnPack_Folder", o.UnPack_Folder}};
    // These boxes belong to other pages, so they are looked up with Find, and one that is absent
    // is passed over.
    for (const auto& [name, text] : paths)
        if (auto* box = f.Find<TextBox>(name))
            box->SetText(text);
    // A path box's Change may write its field back: the loaded record stands.
    g_Options = o;

    // The steps from here on work from g_Options, so they wait until the loaded record is back in
    // place.
    Assoc_Apply();
    ApplyBackColor1();
    if (f.lstFiles)
        f.lstFiles->SetPath(g_Options.Dir);
    // Cleared last: from now on a click on a check box counts as the user's.
    m_bLoadingSettings = false;
}

// Does nothing when the load found the path unreadable. The error number is picked up straight
// after the failed save, before another call can change it.
void SettingsPage::Settings_Save(bool quiet) const
{
    if (optionsWritable_ && !Options_Save(optionsPath_, g_Options))
        TellNotSaved(quiet, errno);
}

// Reports a first save that failed during the load, with the error kept from then. Otherwise it
// asks whether a save would be possible, without writing, and words a refusal as a permission
// error.
void SettingsPage::Settings_CheckWritable() const
{
    if (firstSaveError_ != 0)
        TellNotSaved(false, firstSaveError_);
    else if (optionsWritable_ && !FileIO_MaySave(optionsPath_))
        TellNotSaved(false, EACCES);
}

// With quiet the message goes to the error stream rather than a message box, so nothing waits for
// an answer.
void SettingsPage::TellNotSaved(bool quiet, int err) const
{
    const std::string text = WriteErrorText(err) + "\n" + optionsPath_;
    if (quiet)
        std::fprintf(stderr, "Error: %s\n", text.c_str());
    else
        Msg_Error(text);
}

// Copies the check boxes and colours into the record, then carries out what depends on them. It
// writes no file.
void SettingsPage::Settings_Apply()
{
    if (m_bLoadingSettings)
        return;
    // A control that is not there counts as unticked.
    auto ticked = [](const XP_CheckBox* box) { return box && box->Value() == 1; };
    OptionsData& o = g_Options;
    o.AutoPlayAnim = ticked(chkAutoPlayAnim);
    o.AutoPlaySound = ticked(chkAutoPlaySound);
    o.AltGAIMethod = ticked(chkAltGAIMethod);
    o.ViewOnTop = ticked(chkViewOnTop);
    o.ViewDrawOnly = ticked(chkViewDrawOnly);
    o.DrawStretch = ticked(chkDrawStretch);
    o.AssocPKG = ticked(chkPKG);
    o.AssocGI = ticked(chkGI);
    o.AssocGAI = ticked(chkGAI);
    o.AssocHAI = ticked(chkHAI);
    o.AssocAFT = ticked(chkAFT);
    // The colours come from the controls' backgrounds, so a click handler must set the background
    // before calling this, or the old colour would return to the record.
    o.AFTColor = static_cast<int32_t>(shpAFTColor->BackColor());
    o.BackColor1 = static_cast<int32_t>(picBackColor1->BackColor());
    o.BackColor2 = static_cast<int32_t>(picBackColor2->BackColor());
    // The layer works by difference: only what changed is written or removed.
    Assoc_Apply();
    // The && binds before the ?:, so -1 is passed only with the option ticked and m_bActive set,
    // otherwise 0.
    if (g_bAlphaView)
        SetWindowTopMost(&frmView_Get(), o.ViewOnTop && f.m_bActive ? -1 : 0);
}

// Sets backgrounds only and passes over a box that does not exist; redrawing the pictures is left
// to the caller.
void SettingsPage::ApplyBackColor1()
{
    for (const char* name : kBackColor1Boxes)
        if (auto* box = f.Find<PictureBox>(name))
            box->SetBackColor(static_cast<uint32_t>(g_Options.BackColor1));
}

// --- Swatches ------------------------------------------------------------------------------

void SettingsPage::Swatch_Draw1() { DrawSwatch(*picBackColor1, 115, false); }

// The text sits higher here than on the first swatch, at 79 instead of 115, and the logo is drawn.
void SettingsPage::Swatch_Draw2() { DrawSwatch(*picBackColor2, 79, true); }

// Paints from the bottom up: logo, edge, black box, text. Another order would let a later layer
// cover an earlier one.
void SettingsPage::DrawSwatch(PictureBox& swatch, int32_t textY, bool logo)
{
    swatch.Cls();
    // The logo's transparent parts show the colour under pictures.
    if (logo && g_dibIcons[kIconLOGO])
        VXGF_DIB_Draw(swatch.hDC(), 0, 0, g_dibIcons[kIconLOGO]);
    // A light colour would melt into the page: the swatch keeps a thin grey edge.
    DrawFrameRect(swatch, 0, 0, swatch.ScaleWidth(), swatch.ScaleHeight(), kSwatchEdge, false);
    const std::string text = "#" + ColorToHex(static_cast<int32_t>(swatch.BackColor()));
    const int32_t tw = swatch.TextWidth(text), th = swatch.TextHeight(text);
    // The text is centred and its box is two pixels wider on either side: in a width of 150, a
    // text 60 wide starts at 45 and its box covers 43 to 106.
    const int32_t x = (swatch.ScaleWidth() - tw) / 2;
    DrawFrameRect(swatch, x - 2, textY, tw + 4, th, 0, true);
    swatch.hDC()->SetTextColor(swatch.ForeColor());
    DrawTextBox(swatch.hDC(), x, textY, tw, 20, text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    swatch.Refresh();
}

void SettingsPage::picBackColor1_Click()
{
    f.dlgColor->SetFlags(3);
    f.dlgColor->SetColor(static_cast<uint32_t>(g_Options.BackColor1));
    // Leaving the dialog without a choice changes nothing.
    if (!f.dlgColor->Show())
        return;
    g_Options.BackColor1 = static_cast<int32_t>(f.dlgColor->Color());
    // Must come before Settings_Apply, which takes the colour from this background.
    picBackColor1->SetBackColor(f.dlgColor->Color());
    Swatch_Draw1();
    Settings_Apply();
    // Every box that takes the colour, redrawn now rather than at the next start.
    ApplyBackColor1();
    // Goes through pages 0 to 4 and skips an index with no page behind it.
    for (int32_t page = kPageViewer; page <= kPageAnimBuilder; ++page)
        if (PagePart* p = f.PageAt(page))
            p->Redraw();
}

// Runs as the first swatch does, but this colour is no box's background, so a redraw through
// GlobalDraw replaces ApplyBackColor1.
void SettingsPage::picBackColor2_Click()
{
    f.dlgColor->SetFlags(3);
    f.dlgColor->SetColor(static_cast<uint32_t>(g_Options.BackColor2));
    if (!f.dlgColor->Show())
        return;
    g_Options.BackColor2 = static_cast<int32_t>(f.dlgColor->Color());
    picBackColor2->SetBackColor(f.dlgColor->Color());
    Swatch_Draw2();
    Settings_Apply();
    f.GlobalDraw();
}

void SettingsPage::lblAFTColor_Click()
{
    f.dlgColor->SetFlags(3);
    f.dlgColor->SetColor(static_cast<uint32_t>(g_Options.AFTColor));
    if (!f.dlgColor->Show())
        return;
    // Used by the next AFT file opened.
    shpAFTColor->SetBackColor(f.dlgColor->Color());
    // The record is not set here directly: Settings_Apply copies the colour from the shape.
    Settings_Apply();
}

// --- Sliders --------------------------------------------------------------------------------

void SettingsPage::sldVolume_Scroll()
{
    lblSoundVolume->SetCaption(std::to_string(sldVolume->Value()));
    g_Options.SoundVolume = sldVolume->Value();
}

// Works as the volume handler does, for the JPEG quality field; the value is kept in memory until
// the next save.
void SettingsPage::sldJPEGQuality_Scroll()
{
    lblJPEGQuality->SetCaption(std::to_string(sldJPEGQuality->Value()));
    g_Options.JPEGQuality = sldJPEGQuality->Value();
}
