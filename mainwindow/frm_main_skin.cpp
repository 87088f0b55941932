// The shell's skin: the caption bar and frame (Skin_Draw), the button skins and
// pictures of the layout pass, the caption buttons' two looks, the strips' separator
// lines, and the active look that follows the window's activation.
#include "controls/flat_progress_bar.h"
#include "controls/style_button.h"
#include "mainwindow/frm_main.h"
#include "platform/ui/controls.h"
#include "resources/frm_res.h"
#include "resources/resources.h"
#include "services/options.h"
#include "platform/ui/timers.h"
#include "services/ui/view_window.h"
#include "services/ui/window_topmost.h"

namespace {

// The separator lines of the strips: strip, y, colour.
struct SeparatorLine {
    const char* strip;
    int y;
    uint32_t colour;
};
constexpr SeparatorLine kSeparators[] = {
    {"picToolBar", 60, 0xE4DFDC},     {"picToolBar", 29, 0xAAA6A7},   {"picToolBar", 30, 0xFFFFFF},
    {"picInfo", 0, 0xE4DFDC},         {"picPackInfo", 0, 0xE4DFDC},   {"picUnPack_Info", 0, 0xE4DFDC},
    {"picDAT_ToolBar", 29, 0xE4DFDC}, {"picDAT_Info", 0, 0xE4DFDC},
    // The editor pages' strips, redrawn on every resize as the others are.
    {"picGICR_ToolBar", 29, 0xE4DFDC},  {"picGICR_Info", 0, 0xE4DFDC},   {"picGAICR_ToolBar", 29, 0xE4DFDC},
    {"picGAICR_Info", 0, 0xE4DFDC},     {"picHAICR_ToolBar", 29, 0xE4DFDC}, {"picHAICR_Info", 0, 0xE4DFDC},
    {"picAnimCR_ToolBar", 29, 0xE4DFDC}, {"picAnimCR_Info", 0, 0xE4DFDC},
};

} // namespace

void frmMain::SetBtnSkin(StyleButton& button) { button.SetButtonPicture(frmRes.imgToolButton, 3, 3, 3, 3, 4); }

void frmMain::SetCaptionButtonPictures(bool active)
{
    cmdMinT->SetButtonPicture(active ? frmRes.imgMinT1 : frmRes.imgMinT2, 0, 0, 0, 0, 4);
    cmdMin->SetButtonPicture(active ? frmRes.imgMin1 : frmRes.imgMin2, 0, 0, 0, 0, 4);
    cmdClose->SetButtonPicture(active ? frmRes.imgClose1 : frmRes.imgClose2, 0, 0, 0, 0, 4);
}

// Every button gets the skin its design row names; the tabs change their page or view on the press.
void frmMain::SkinButtons()
{
    for (const DesignRow& row : design_) {
        StyleButton* button = row.skin == CtlSkin::None ? nullptr : Find<StyleButton>(row.name, row.index);
        if (!button)
            continue;
        if (row.skin == CtlSkin::Tool) {
            SetBtnSkin(*button);
        } else if (row.skin == CtlSkin::Tab) {
            button->SetButtonPicture(frmRes.imgTab, 2, 2, 2, 1, 4);
            button->SetContentMargins(-1, -1, -1, 0);
            button->SetValueMouseDown(true);
        }
    }
    SetCaptionButtonPictures(m_bActive);
    if (auto* play = Find<StyleButton>("cmdPlay"))
        play->SetPicture(frmRes.imgPlay);
    if (auto* up = Find<StyleButton>("cmdSub"))
        up->SetPicture(LoadResPicture("FOLDERUP"));
    if (auto* root = Find<StyleButton>("cmdRoot"))
        root->SetPicture(LoadResPicture("DRIVE_T3"));
}

void frmMain::SkinMemoryGauge()
{
    prgMem->SetBackColor(0xFFFFFF);
    prgMem->SetForeColor(0);
    prgMem->SetBorderColor(0x404040);
    prgMem->SetBorderShadowColor(0x404040);
    prgMem->SetProgColor(kMemoryGaugeColour);
    prgMem->SetShowPercent(true);
}

void frmMain::DrawSeparators()
{
    for (const SeparatorLine& line : kSeparators)
        if (auto* strip = Find<PictureBox>(line.strip))
            strip->Line(0, line.y, strip->ScaleWidth(), line.y, line.colour);
}

void frmMain::DrawSkin(bool active)
{
    ++skinDraws_;
    lastSkinActive_ = active;
    Skin_Draw(*this, SkinPictures_FromRes(), active);
}

SurfaceWidget& frmMain::SkinCaptionBar() { return *picCaption; }

int32_t frmMain::SkinMemoryGaugeLeft() { return prgMem ? prgMem->x() : 0; }

void frmMain::tmrFocusChecker_Timer()
{
    const bool active = IsActive();
    // Under X the window manager activates a window a moment after it is shown: until it has (or
    // for half a second), the active look of the start stands instead of flickering.
    if (awaitingActivation_ && static_cast<int32_t>(activationWaitEnd_ - timeGetTime()) > 0)
        return;
    awaitingActivation_ = false;
    // Settled: nothing to check until the next activation change.
    if (active == m_bActive) {
        tmrFocusChecker->SetEnabled(false);
        return;
    }
    m_bActive = active;
    DrawSkin(active);
    SetCaptionButtonPictures(active);
    if (g_bAlphaView)
        SetWindowTopMost(&frmView_Get(), g_Options.ViewOnTop && active ? -1 : 0);
}
