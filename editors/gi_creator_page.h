// The GI creator page: one GI file made from one picture (a PNG file or the viewer's
// frame), or an existing GI file saved again at new start coordinates.
//
// The page holds one source at a time: a picture with pixels (m_bGICRImage) or a
// GI file's bytes (m_bGICRGIFile); every way of taking a source cleans the page
// first. While a picture is encoded (the writer yields once per layer) the page is
// busy: the opens, the clean, the viewer's hand-off and every option are refused,
// so the picture the writer reads stays as it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "controls/drag_scroll.h"
#include "editors/handoff.h"
#include "formats/imagebuf.h"
#include "mainwindow/page_host.h"
#include "services/buffers.h"
#include "services/work.h"

class Label;
class PictureBox;
class StyleButton;
class TextBox;
class XP_CheckBox;
class XP_OptionButton;

class GICreatorPage : public HostedPage {
public:
    explicit GICreatorPage(PageHost& host) : HostedPage(host, 1) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    // The spin buttons' pictures, then GICR_Layout.
    void Layout() override;
    void Redraw() override { GICR_Redraw(); }
    // The border follows the window: the picture follows the border.
    void Resized() override;
    void UpdateEnabling() override { GICR_UpdateOptions(); }
    bool Busy() const override { return m_bGICRBusy; }

    // --- Entry points ---------------------------------------------------------------------
    void GICR_Layout();
    // Empties the page; refused (false) while a picture is encoded.
    bool GICR_Clean();
    // The viewer's frame as the new source; false, and nothing changed, for a handle
    // without pixels or while busy. The caller keeps the handle.
    bool GICR_LoadFromView(HDIB dib, const std::string& name);
    // The steps of taking a source on a clean page; false when the source gives nothing
    // (told true when the user was told why).
    bool GICR_LoadPNG(const std::string& path, bool& told);
    // A GI file's bytes (kept for the re-save); false without the GI tag and header.
    bool GICR_LoadGI(ByteBuf bytes);
    bool GICR_SetImage(HDIB dib);
    // Encodes layer 0 at the start coordinates; false when the writer gives nothing.
    bool GICR_Encode(ByteBuf& out, int32_t type, int32_t transType, bool crop);
    // Moves the GI stream's header box and every layer rectangle so that the box
    // starts at (startX, startY); false, nothing changed, when the stream has no GI
    // header or a moved value would leave 32 bits.
    static bool GICR_MoveGI(ByteBuf& gi, int32_t startX, int32_t startY);
    // The message of a GI the reader would refuse at the typed place.
    std::string BoxRefusedText() const;
    void GICR_UpdateOptions();
    // The page as the viewer's hand-off sees it.
    HandoffTarget GICR_HandoffTarget();

    // --- Drawing ---------------------------------------------------------------------------------
    void GICR_Draw(int32_t layer);
    void GICR_ShowSize();
    void GICR_Redraw();

    // --- Handlers --------------------------------------------------------------------------------
    void cmdGICR_OpenPNG_Click();
    void cmdGICR_OpenGI_Click();
    void cmdGICR_CreateGI_Click();
    void cmdGICR_Clean_Click() { GICR_Clean(); }
    void optGICR_GIType_Change(int32_t index);
    void optGICR_Color_Click(int32_t) { GICR_UpdateOptions(); }
    void optGICR_Layer_Change(int32_t index);
    void cmdGICR_StartX_Click(int32_t index);
    void cmdGICR_StartY_Click(int32_t index);
    void txtGICR_StartX_Change();
    void txtGICR_StartY_Change();
    void picGICR_Picture_MouseDown(int16_t button, int16_t shift, float x, float y);
    void picGICR_Picture_MouseMove(int16_t button, int16_t shift, float x, float y);
    void picGICR_Picture_MouseUp(int16_t button, int16_t shift, float x, float y);
    // The viewer's button: the shown frame.
    void cmdCopyGICR_Click();
    // Where the hand-off reads the preview: the viewer's (tests give their own).
    HandoffSource handoffSource;

    // --- The source --------------------------------------------------------------------------------
    // The picture (0) and its layer views (1 to 3, made when first shown).
    std::array<ImageBuf, 4> m_GICRLayers;
    int32_t m_lGICRWidth = 0, m_lGICRHeight = 0;
    int32_t m_lGICRTransType = 0;
    int32_t m_lGICRType = 0;
    int32_t m_lGICRStartX = 0, m_lGICRStartY = 0;
    bool m_bGICRImage = false;
    bool m_bGICRGIFile = false;
    ByteBuf m_bytGICRGI;
    std::string m_sGICRFile;
    bool m_bGICRBusy = false;
    // Where the left button grabbed the picture (0, 0 between drags).
    DragPoint m_GICRDrag;
    // The layer option selected (0 to 3).
    int32_t ShownLayer() const;

    // The controls.
    PictureBox* picGICR_Picture = nullptr;
    PictureBox* picGICR_PictureBorder = nullptr;
    Label* lblGICR_Size = nullptr;
    Label* lblGICR_Info = nullptr;
    XP_CheckBox* chkGICR_CropNull = nullptr;
    TextBox* txtGICR_StartX = nullptr;
    TextBox* txtGICR_StartY = nullptr;
    std::array<XP_OptionButton*, 7> optGICR_GIType{};
    std::array<XP_OptionButton*, 2> optGICR_Color{};
    std::array<XP_OptionButton*, 4> optGICR_Layer{};

private:
    // Installs a picture of pixels and its transparency class as the source picture.
    void SetPicture(ImageBuf picture, int32_t transType);
    // Makes layer view 1 to 3 from layer 0 when it is not made yet.
    void MakeLayer(int32_t layer);
    void Spin(TextBox& box, int32_t& value, int32_t index);
    StyleButton& Button(const char* name, int index = -1) const;
    bool bound_ = false;
    FramesAccount account_{[this] { return ImageBuf_Bytes(m_GICRLayers) + static_cast<int64_t>(m_bytGICRGI.size()); }};
};
