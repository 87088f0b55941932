// The GAI editor page: a GAI animation assembled from frames (PNG and GI files, the
// viewer's frames, the animation builder's) and written as a GAI file.
//
// The project lives here: the frames in list order, the animation's start and size,
// the proposed file name and the busy flag. Long operations (open, save, the check,
// the adds) hold the busy flag while they yield; then every mutation from outside
// (a drop, a hand-off, the builder's clear) is refused. The append entry points do
// not look at the flag, so the page's own loops and the hand-off core can use them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "controls/drag_scroll.h"
#include "editors/editor_kit.h"
#include "editors/frame_list.h"
#include "editors/handoff.h"
#include "formats/imagebuf.h"
#include "mainwindow/page_host.h"
#include "services/work.h"

class IntervalTimer;
class Label;
class PictureBox;
class StyleButton;
class TextBox;
class XP_CheckBox;
class XP_ListBox;
class XP_OptionButton;
class XP_Slider;
struct DataObject;

class GaiEditorPage : public HostedPage {
public:
    explicit GaiEditorPage(PageHost& host) : HostedPage(host, 2) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    void Layout() override { GAICR_Layout(); }
    void Redraw() override { GAICR_Redraw(); }
    // The border follows the window: the picture follows the border.
    void Resized() override;
    void UpdateEnabling() override { GAICR_UpdateControls(); }
    bool Busy() const override { return m_bGAIBusy; }
    void Abort() override;

    // --- Entry points ---------------------------------------------------------------------
    void GAICR_Layout();
    // Empties the project; refused (false) while the page is busy. The animation
    // builder's send clears first, then holds m_bGAIBusy around its
    // GAICR_AddFrameFromBuf loop.
    bool GAICR_Clear();
    // Append one frame; false, nothing changed, when refused.
    bool GAICR_AddFrameFromDIB(HDIB dib, const std::string& name);
    bool GAICR_AddFrameFromBuf(const ImageBuf& frame, const std::string& name);
    bool GAICR_AddPNG(const std::string& path);
    bool GAICR_AddGI(const std::string& path);
    void GAICR_StopPlay() { frames.StopPlay(); }
    // The check of every frame against the animation's box, into the log window.
    bool GAICR_Validate();
    // Whether the reader takes the animation's box back (GAI_BoxReadable), and the box as told.
    bool BoxReadable() const;
    std::string BoxText() const;
    void GAICR_UpdateControls();
    // The page as the viewer's hand-offs see it.
    HandoffTarget GAICR_HandoffTarget();

    // --- Showing the current frame ------------------------------------------------------------
    void GAICR_DrawFrame(int32_t i);
    void GAICR_Redraw();
    void GAICR_ShowFrameCount();
    void GAICR_ShowSize();
    void GAICR_ShowFrameFields();
    static int32_t GAICR_DetectTransType(std::span<const uint8_t> pixels, int32_t width, int32_t height);

    // --- Handlers --------------------------------------------------------------------------------
    void cmdGAICR_OpenGAI_Click();
    void cmdGAICR_SaveGAI_Click();
    void cmdGAICR_Compile_Click();
    void cmdGAICR_Add_Click();
    void cmdGAICR_Remove_Click() { frames.Remove(); }
    void cmdGAICR_MoveFrame_Click(int32_t index) { frames.MoveFrame(index); }
    void cmdGAICR_Clean_Click() { GAICR_Clear(); }
    void cmdGAICR_Play_Click() { frames.Play_Click(); }
    // The animation's fields (0 start X, 1 start Y, 2 width, 3 height) and their spins.
    void txtGAICR_XY_Change(int32_t field);
    void cmdGAICR_XY_Click(int32_t field, int32_t index);
    // The frame's fields (0 start X, 1 start Y, 2 delay) and their buttons (2 copy to all).
    void txtGAICR_GI_Change(int32_t field);
    void cmdGAICR_GI_Click(int32_t field, int32_t index);
    void optGAICR_GIType_Change(int32_t index);
    void cmdGAICR_GIType_Click();
    void lstGAICR_List_OLEDragDrop(const DataObject& data);
    // Drag-scrolling of a picture larger than its border.
    void picGAICR_Picture_MouseDown(int16_t button, int16_t shift, float x, float y);
    void picGAICR_Picture_MouseMove(int16_t button, int16_t shift, float x, float y);
    void picGAICR_Picture_MouseUp(int16_t button, int16_t shift, float x, float y);
    // The viewer's buttons: the shown frame, every frame.
    void cmdCopyGAICR_Click();
    void cmdCopyGAICRAll_Click();
    // Where the hand-offs read the preview: the viewer's (tests give their own).
    HandoffSource handoffSource;

    // --- The project --------------------------------------------------------------------------------
    std::vector<ImageBuf> m_GAIFrames;
    int32_t FrameCount() const { return static_cast<int32_t>(m_GAIFrames.size()); }
    int32_t m_lGAIStartX = 0, m_lGAIStartY = 0;
    int32_t m_lGAIWidth = 300, m_lGAIHeight = 300;
    std::string m_sGAIFile;
    bool m_bGAIBusy = false;
    // Where the left button grabbed the picture (0, 0 between drags).
    DragPoint m_GAIDrag;

    FrameList frames;

    // The controls.
    XP_ListBox* lstGAICR_List = nullptr;
    XP_Slider* sldGAICR_Slider = nullptr;
    IntervalTimer* tmrGAICR_Anim = nullptr;
    PictureBox* picGAICR_Picture = nullptr;
    PictureBox* picGAICR_PictureBorder = nullptr;
    Label* lblGAICR_Frames = nullptr;
    Label* lblGAICR_Size = nullptr;
    Label* lblGAICR_Info = nullptr;
    XP_CheckBox* chkGAICR_HaveBg = nullptr;
    XP_CheckBox* chkGAICR_Packed = nullptr;
    XP_CheckBox* chkGAICR_CropNull = nullptr;
    TextBox* txtXY[4] = {};
    TextBox* txtGI[3] = {};
    XP_OptionButton* optGAICR_GIType[5] = {};

private:
    void ClearProject();
    bool Append(ImageBuf frame, const std::string& name);
    void SetInfo(const std::string& text);
    AddFilesLoop AddLoop(bool drop);
    StyleButton& Button(const char* name, int index = -1) const;
    int32_t& XYValue(int32_t field);
    bool bound_ = false;
    FramesAccount account_{[this] { return ImageBuf_Bytes(m_GAIFrames); }};
};
