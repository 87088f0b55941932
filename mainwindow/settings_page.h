// The settings page: g_Options shown as check boxes, colour swatches and sliders,
// every change applied at once (the record, the associations, the picture boxes).
// The record is written at exit only.
#pragma once

#include <cstdint>
#include <string>

#include "mainwindow/page.h"

class Label;
class PictureBox;
class ShapeControl;
class XP_CheckBox;
class XP_Slider;

// Six upper-case hex digits, red first (0x00EDE9EB gives "EBE9ED").
std::string ColorToHex(int32_t color);
// A box from (x, y) to (x + w - 1, y + h - 1): filled, or its outline as four lines.
void DrawFrameRect(PictureBox& target, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, bool filled);

class SettingsPage : public Page {
public:
    explicit SettingsPage(frmMain& form) : Page(form, 8) {}

    void Design(DesignTable& table) override;
    void Bind() override;

    // Start-up: Options.ini (created with the defaults when missing) into g_Options
    // and into every control that mirrors it; the associations applied; the browser
    // opens the folder Dir.
    void Settings_Load();
    // The page's controls into g_Options, the associations and the floating preview.
    void Settings_Apply();
    void Swatch_Draw1();
    void Swatch_Draw2();

    void picBackColor1_Click();
    void picBackColor2_Click();
    void lblAFTColor_Click();
    void sldVolume_Scroll();
    void sldJPEGQuality_Scroll();

    // g_Options into Options.ini, at exit. A failure is told, on standard error when quiet
    // (no one may be there to answer). An Options.ini that was there but could not be read
    // stays as it is: the defaults must not replace the user's file.
    void Settings_Save(bool quiet) const;
    // Said once, at start: a settings file that cannot be written would lose every change, and
    // the first one, made with the defaults, that could not be written.
    void Settings_CheckWritable() const;

    bool m_bLoadingSettings = false;

    XP_CheckBox* chkAutoPlayAnim = nullptr;
    XP_CheckBox* chkAutoPlaySound = nullptr;
    XP_CheckBox* chkAltGAIMethod = nullptr;
    XP_CheckBox* chkViewOnTop = nullptr;
    XP_CheckBox* chkViewDrawOnly = nullptr;
    XP_CheckBox* chkDrawStretch = nullptr;
    XP_CheckBox* chkPKG = nullptr;
    XP_CheckBox* chkGI = nullptr;
    XP_CheckBox* chkGAI = nullptr;
    XP_CheckBox* chkHAI = nullptr;
    XP_CheckBox* chkAFT = nullptr;
    PictureBox* picBackColor1 = nullptr;
    PictureBox* picBackColor2 = nullptr;
    Label* lblAFTColor = nullptr;
    ShapeControl* shpAFTColor = nullptr;
    XP_Slider* sldVolume = nullptr;
    XP_Slider* sldJPEGQuality = nullptr;
    Label* lblSoundVolume = nullptr;
    Label* lblJPEGQuality = nullptr;

private:
    void DrawSwatch(PictureBox& swatch, int32_t textY, bool logo);
    // The picture boxes that take BackColor1 as their background.
    void ApplyBackColor1();

    // The reason of errno err and the file's path.
    void TellNotSaved(bool quiet, int err) const;

    std::string optionsPath_;  // known from Settings_Load on
    // False when Options.ini is there but could not be read.
    bool optionsWritable_ = true;
    // errno of the defaults' first save when it failed, else 0.
    int firstSaveError_ = 0;
};
