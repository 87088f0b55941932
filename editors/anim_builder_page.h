// The animation builder page: same-size source frames (PNG files, the viewer's
// frames) and the processed set built from their consecutive pairs, which replaces
// the sources on the page and goes to the GAI editor or to numbered PNG files.
//
// The two sets stay in step: no source frame is added, removed or moved while the
// processed set is shown or being built, whichever road it comes by. The page's long
// loops (adds, save, send) hold m_bAnimBusy, the build m_bAnimBuilding; both disable
// every command of the page, so nothing frees what a loop reads while it yields.
#pragma once

#include <cstdint>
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
class XP_ListBox;
class XP_Slider;
struct DataObject;

class AnimBuilderPage : public HostedPage {
public:
    explicit AnimBuilderPage(PageHost& host) : HostedPage(host, 4) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    void Layout() override { AnimCR_Layout(); }
    void Redraw() override { AnimCR_Redraw(); }
    void Resized() override;
    void UpdateEnabling() override { AnimCR_UpdateControls(); }
    bool Busy() const override { return m_bAnimBusy || m_bAnimBuilding; }
    void Abort() override { frames.StopPlay(); }

    // --- Entry points ---------------------------------------------------------------------
    void AnimCR_Layout();
    // Appends a picture under the row text name; false when refused: a zero handle, a
    // first frame of no area, another size than the first frame's, or the processed set
    // shown or being built. The DIB stays the caller's.
    bool AnimCR_AddFrameFromDIB(HDIB dib, const std::string& name);
    // A PNG file as a frame; told true when it was refused with a message of its own (memory).
    bool AnimCR_AddPNG(const std::string& path, bool& told);
    // Empties the page; refused (false) while a loop of the page runs.
    bool AnimCR_Clear();
    void AnimCR_DrawFrame(int32_t index);
    void AnimCR_Redraw();
    void AnimCR_ShowFrameCount();
    void AnimCR_ShowSize();
    void AnimCR_UpdateControls();
    void AnimCR_StopPlay() { frames.StopPlay(); }
    // Builds the processed set from the sources: frame 0 blank, frame i the pixels of
    // source i that differ from source i - 1.
    void AnimCR_BuildFrames();
    // The page as the viewer's hand-offs see it; refused counts the frames of another size.
    HandoffTarget AnimCR_HandoffTarget(int32_t& refused);

    // --- Handlers --------------------------------------------------------------------------------
    void cmdAnimCR_Add_Click();
    void lstAnimCR_List_OLEDragDrop(const DataObject& data);
    void cmdAnimCR_Remove_Click();
    void cmdAnimCR_MoveFrame_Click(int32_t index);
    void cmdAnimCR_Clean_Click() { AnimCR_Clear(); }
    void cmdAnimCR_Play_Click() { frames.Play_Click(); }
    void cmdAnimCR_Gen_Click();
    void cmdAnimCR_AddGAI_Click();
    void cmdAnimCR_SavePNG_Click();
    void picAnimCR_Picture_MouseDown(int16_t button, int16_t shift, float x, float y);
    void picAnimCR_Picture_MouseMove(int16_t button, int16_t shift, float x, float y);
    void picAnimCR_Picture_MouseUp(int16_t button, int16_t shift, float x, float y);
    // The viewer's buttons: the shown frame, every frame.
    void cmdCopyAnimCR_Click();
    void cmdCopyAnimCRAll_Click();
    // Where the hand-offs read the preview: the viewer's (tests give their own).
    HandoffSource handoffSource;

    // --- The frames --------------------------------------------------------------------------------
    std::vector<ImageBuf> m_AnimFrames;
    std::vector<ImageBuf> m_AnimGenFrames;
    int32_t FrameCount() const { return static_cast<int32_t>(m_AnimFrames.size()); }
    int32_t m_lAnimWidth = 0, m_lAnimHeight = 0;
    bool m_bAnimGenerated = false;
    bool m_bAnimBuilding = false;
    bool m_bAnimBusy = false;
    DragPoint m_AnimCRDrag;

    FrameList frames;

    XP_ListBox* lstAnimCR_List = nullptr;
    XP_Slider* sldAnimCR_Slider = nullptr;
    IntervalTimer* tmrAnimCR_Anim = nullptr;
    PictureBox* picAnimCR_Picture = nullptr;
    PictureBox* picAnimCR_PictureBorder = nullptr;
    Label* lblAnimCR_Frames = nullptr;
    Label* lblAnimCR_Size = nullptr;
    Label* lblAnimCR_Info = nullptr;

private:
    // The sources may change: neither shown as the processed set nor read by a loop.
    bool SourcesFree() const { return !m_bAnimGenerated && !m_bAnimBuilding; }
    bool Idle() const { return !m_bAnimBusy && !m_bAnimBuilding; }
    void SetInfo(const std::string& text);
    // The information box of pictures not added for their size, when there were any.
    void TellRefused(bool refused, const char* text);
    AddFilesLoop AddLoop(bool drop);
    StyleButton& Button(const char* name, int index = -1) const;
    bool bound_ = false;
    FramesAccount account_{[this] { return ImageBuf_Bytes(m_AnimFrames) + ImageBuf_Bytes(m_AnimGenFrames); }};
};
