// The HAI editor page: a HAI ship animation (the main list) built from PNG files,
// an opened HAI file and the viewer's frames, with an exchange list to put frames
// aside and take them back.
//
// Every frame the page adds is brought into the writer's form (editors/hai_frames.h): 128 x 128, one index
// a pixel, a 1024-byte palette. An opened file's frames keep their own form; save
// writes a list of one form as it is and normalises a mixed one. Long operations
// (open, save, the adds, the drops, copy all) hold the busy flag while they yield;
// then drops and hand-offs are refused. The append entry points do not look at the
// flag, so the page's own loops and the hand-off core can use them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editors/frame_list.h"
#include "editors/handoff.h"
#include "formats/imagebuf.h"
#include "mainwindow/page_host.h"
#include "services/work.h"

class IntervalTimer;
class Label;
class PictureBox;
class StyleButton;
class XP_ListBox;
class XP_Slider;
struct DataObject;

class HaiEditorPage : public HostedPage {
public:
    explicit HaiEditorPage(PageHost& host) : HostedPage(host, 3) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    void Layout() override { HAICR_Layout(); }
    void Redraw() override
    {
        HAICR_Redraw();
        HAICR_Redraw2();
    }
    void UpdateEnabling() override { HAICR_UpdateControls(); }
    bool Busy() const override { return m_bHAIBusy; }
    void Abort() override { frames.StopPlay(); }

    // --- Entry points (list 1 the exchange list, any other the main list) -----------------
    void HAICR_Layout();
    bool HAICR_AddFrameFromDIB(HDIB dib, const std::string& name, int32_t list);
    bool HAICR_AddFrameFromBuf(const ImageBuf& frame, const std::string& caption, int32_t list);
    bool HAICR_AddPNG(const std::string& path, int32_t list);
    void HAICR_Clear();
    void HAICR_Clear2();
    void HAICR_StopPlay() { frames.StopPlay(); }
    void HAICR_UpdateControls();
    HandoffTarget HAICR_HandoffTarget();

    // --- Drawing --------------------------------------------------------------------------
    void HAICR_Redraw();
    void HAICR_Redraw2();
    void HAICR_DrawFrame(int32_t i);
    void HAICR_DrawFrame2(int32_t i);
    static void HAICR_DrawIndexed(PictureBox& picture, const ImageBuf& frame);
    void HAICR_ShowFrameCount();
    void HAICR_ShowSize();

    // --- Handlers -------------------------------------------------------------------------
    void cmdHAICR_OpenHAI_Click();
    void cmdHAICR_SaveHAI_Click();
    void cmdHAICR_Add_Click(int32_t index);
    void cmdHAICR_Remove_Click() { frames.Remove(); }
    void cmdHAICR_Remove2_Click();
    void cmdHAICR_Copy_Click();
    void cmdHAICR_Copy2_Click();
    void cmdHAICR_CopyAll_Click();
    void cmdHAICR_CopyAll2_Click();
    void cmdHAICR_MoveFrame_Click(int32_t index) { frames.MoveFrame(index); }
    void cmdHAICR_Play_Click() { frames.Play_Click(); }
    void cmdHAICR_Clean_Click() { HAICR_Clear(); }
    void cmdHAICR_Clean2_Click() { HAICR_Clear2(); }
    void lstHAICR_List2_Click();
    // index 0 the main list, 1 the exchange list.
    void lstHAICR_OLEDragDrop(const DataObject& data, int32_t list);
    void cmdCopyHAICR_Click();
    void cmdCopyHAICRAll_Click();

    // --- State ----------------------------------------------------------------------------
    int32_t FrameCount() const { return static_cast<int32_t>(m_HAIFrames.size()); }
    int32_t FrameCount2() const { return static_cast<int32_t>(m_HAIFrames2.size()); }
    std::vector<ImageBuf> m_HAIFrames;
    std::vector<ImageBuf> m_HAIFrames2;
    std::string m_sHAIFile;
    bool m_bHAIBusy = false;
    FrameList frames;
    HandoffSource handoffSource;

    XP_ListBox* lstHAICR_List = nullptr;
    XP_ListBox* lstHAICR_List2 = nullptr;
    XP_Slider* sldHAICR_Slider = nullptr;
    IntervalTimer* tmrHAICR_Anim = nullptr;
    PictureBox* picHAICR_Picture = nullptr;
    PictureBox* picHAICR_Picture2 = nullptr;
    Label* lblHAICR_Info = nullptr;
    Label* lblHAICR_Frames = nullptr;
    Label* lblHAICR_Size = nullptr;

private:
    StyleButton& Button(const char* name, int index = -1) const;
    void SetInfo(const std::string& text);
    // Copies every frame of one list into the other, busy, yielding per frame.
    void CopyAll(int32_t target);
    bool bound_ = false;
    FramesAccount account_{[this] { return ImageBuf_Bytes(m_HAIFrames) + ImageBuf_Bytes(m_HAIFrames2); }};
};
