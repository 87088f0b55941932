/*
 * Turns one source, a picture or the bytes of an existing GI file, into a saved GI file, with a
 * preview and editable start coordinates. Taking a source follows a fixed order: clean the page,
 * load, raise the matching source flag, update the enabling, draw. The save branches on that flag
 * and either encodes layer 0 or moves the boxes inside the held bytes. The controls write the type
 * and the coordinates into members, and GICR_UpdateOptions derives from those members what may be
 * used. Bind has to run first, as the control pointers are null until then.
 */
#include "editors/gi_creator_page.h"

#include <algorithm>

#include "controls/check_box.h"
#include "controls/open_dialog.h"
#include "controls/option_button.h"
#include "controls/save_dialog.h"
#include "controls/style_button.h"
#include "editors/editor_kit.h"
#include "formats/filetype.h"
#include "formats/gi_decode.h"
#include "formats/gi_encode.h"
#include "formats/gi_move.h"
#include "mainwindow/page_host.h"
#include "platform/ui/controls.h"
#include "resources/resources.h"
#include "services/files.h"
#include "services/language.h"
#include "services/messages.h"
#include "services/options.h"
#include "services/ui/ddraw.h"

namespace {

// A GI stream's header: the box at 8, the frame type at 40, the layer count at 44.
constexpr size_t kGIHeader = 64;
// Byte offsets of 32-bit values. A stream shorter than kGIHeader is turned away before any of them
// is read, so the last one, ending at 44, is within the buffer.
constexpr int32_t kHeaderStartX = 8, kHeaderStartY = 12, kHeaderType = 40;

const NumberRule kCoordinate{"0"};

} // namespace

// --- Binding and layout -------------------------------------------------------------------------

StyleButton& GICreatorPage::Button(const char* name, int index) const { return f.Ctl<StyleButton>(name, index); }

// Fills every control pointer, then connects the signals. The connections use f as their context
// object while the lambdas capture this page, so it is the end of f, not of the page, that
// disconnects them.
void GICreatorPage::Bind()
{
    picGICR_Picture = &f.Ctl<PictureBox>("picGICR_Picture");
    picGICR_PictureBorder = &f.Ctl<PictureBox>("picGICR_PictureBorder");
    lblGICR_Size = &f.Ctl<Label>("lblGICR_Size");
    lblGICR_Info = &f.Ctl<Label>("lblGICR_Info");
    chkGICR_CropNull = &f.Ctl<XP_CheckBox>("chkGICR_CropNull");
    txtGICR_StartX = &f.Ctl<TextBox>("txtGICR_StartX");
    txtGICR_StartY = &f.Ctl<TextBox>("txtGICR_StartY");
    for (int i = 0; i < 7; ++i)
        optGICR_GIType[i] = &f.Ctl<XP_OptionButton>("optGICR_GIType", i);
    for (int i = 0; i < 2; ++i)
        optGICR_Color[i] = &f.Ctl<XP_OptionButton>("optGICR_Color", i);
    for (int i = 0; i < 4; ++i)
        optGICR_Layer[i] = &f.Ctl<XP_OptionButton>("optGICR_Layer", i);

    // An index of -1 stands for a control that is not part of an array.
    auto click = [this](const char* name, int index, auto handler) {
        QObject::connect(&Button(name, index), &StyleButton::Click, &f, handler);
    };
    click("cmdGICR_OpenPNG", -1, [this] { cmdGICR_OpenPNG_Click(); });
    click("cmdGICR_OpenGI", -1, [this] { cmdGICR_OpenGI_Click(); });
    click("cmdGICR_CreateGI", -1, [this] { cmdGICR_CreateGI_Click(); });
    click("cmdGICR_Clean", -1, [this] { cmdGICR_Clean_Click(); });
    for (int k = 0; k < 2; ++k) {
        click("cmdGICR_StartX", k, [this, k] { cmdGICR_StartX_Click(k); });
        click("cmdGICR_StartY", k, [this, k] { cmdGICR_StartY_Click(k); });
    }
    NumberField_Bind(*txtGICR_StartX);
    NumberField_Bind(*txtGICR_StartY);
    QObject::connect(txtGICR_StartX, &TextBox::Change, &f, [this] { txtGICR_StartX_Change(); });
    QObject::connect(txtGICR_StartY, &TextBox::Change, &f, [this] { txtGICR_StartY_Change(); });
    for (int i = 0; i < 7; ++i)
        QObject::connect(optGICR_GIType[i], &XP_OptionButton::Change, &f, [this, i] { optGICR_GIType_Change(i); });
    // Click rather than Change, because GICR_UpdateOptions itself sets these two values. A click
    // only runs it again, which puts the derived choice back.
    for (int i = 0; i < 2; ++i)
        QObject::connect(optGICR_Color[i], &SurfaceWidget::Click, &f, [this, i] { optGICR_Color_Click(i); });
    for (int i = 0; i < 4; ++i)
        QObject::connect(optGICR_Layer[i], &XP_OptionButton::Change, &f, [this, i] { optGICR_Layer_Change(i); });

    Editor_BindPictureMouse(*picGICR_Picture, f, std::bind_front(&GICreatorPage::picGICR_Picture_MouseDown, this),
                            std::bind_front(&GICreatorPage::picGICR_Picture_MouseMove, this), std::bind_front(&GICreatorPage::picGICR_Picture_MouseUp, this));
    Editor_BindOptionalClick(f, "cmdCopyGICR", [this] { cmdCopyGICR_Click(); });

    // A source given by a test has to be set after Bind, which overwrites it here. bound_ goes up
    // last, so the methods guarded by it find either no controls or all of them.
    handoffSource = f.ViewerFrames();
    bound_ = true;
}

// Puts the picture back at the border's origin and full size, which also undoes a drag. GICR_Clean
// relies on this to forget the old scroll position.
void GICreatorPage::GICR_Layout()
{
    if (!bound_)
        return;
    picGICR_Picture->SetBounds(0, 0, picGICR_PictureBorder->width(), picGICR_PictureBorder->height());
}

void GICreatorPage::Layout()
{
    if (!bound_)
        return;
    for (const char* name : {"cmdGICR_StartX", "cmdGICR_StartY"})
        for (int k = 0; k < 2; ++k)
            Button(name, k).SetPicture(LoadResPicture(k == 0 ? "EDIT_SPINUP" : "EDIT_SPINDOWN"));
    GICR_Layout();
}

void GICreatorPage::Resized()
{
    if (!bound_)
        return;
    // With a source, the redraw places the picture in the resized border itself. Without one there
    // are no pixels to draw, so the picture is stretched over the border and cleared.
    if (m_bGICRImage || m_bGICRGIFile) {
        GICR_Redraw();
    } else {
        picGICR_Picture->SetBounds(0, 0, picGICR_PictureBorder->width(), picGICR_PictureBorder->height());
        picGICR_Picture->Cls();
    }
}

// --- Enabling -------------------------------------------------------------------------------------

void GICreatorPage::GICR_UpdateOptions()
{
    if (!bound_)
        return;
    const bool b = m_bGICRBusy, i = m_bGICRImage, g = m_bGICRGIFile;
    const int32_t t = m_lGICRType, c = m_lGICRTransType;
    // source means that something is loaded and no encoding runs; picture is narrower and leaves
    // out GI files. Their re-save only moves boxes and never encodes, so the type and crop options
    // have no effect on them.
    const bool source = (g || i) && !b;
    const bool picture = i && !b;
    // The writer reads the picture while it yields: no other source may replace it.
    Button("cmdGICR_OpenPNG").SetEnabled(!b);
    Button("cmdGICR_OpenGI").SetEnabled(!b);
    Button("cmdGICR_CreateGI").SetEnabled(source);
    Button("cmdGICR_Clean").SetEnabled(source);
    picGICR_Picture->setEnabled(source);
    // Type 0 is open to every picture, type 1 only to class 1, and types 2 to 4 to any class above
    // 0. A picture of class 0 is therefore left with type 0 alone.
    optGICR_GIType[0]->SetEnabled(picture);
    optGICR_GIType[1]->SetEnabled(c == 1 && picture);
    for (int k = 2; k < 5; ++k)
        optGICR_GIType[k]->SetEnabled(c > 0 && picture);
    txtGICR_StartX->setEnabled(source);
    txtGICR_StartY->setEnabled(source);
    for (const char* name : {"cmdGICR_StartX", "cmdGICR_StartY"})
        for (int k = 0; k < 2; ++k)
            Button(name, k).SetEnabled(source);
    // The colour options show the pixel depth the writer gives the chosen type.
    optGICR_Color[0]->SetEnabled(source);
    optGICR_Color[1]->SetEnabled(source);
    // Type 0 depends on the class: with class 0 it shows 16 bits, with class 1 it shows 32. Type 4
    // with class 1 also shows 32. Without a usable source both conditions are false and neither
    // option is selected.
    const bool depth16 = ((t >= 1 && t <= 3 && c > 0) || (t == 0 && c == 0)) && source;
    const bool depth32 = ((t == 4 || t == 0) && c > 0) && source;
    optGICR_Color[0]->SetValue(depth16);
    optGICR_Color[1]->SetValue(depth32);
    optGICR_Layer[0]->SetEnabled(source);
    optGICR_Layer[1]->SetEnabled((t == 2 || t == 3) && source);
    optGICR_Layer[2]->SetEnabled((t == 2 || t == 3) && source);
    optGICR_Layer[3]->SetEnabled(t == 2 && source);
    chkGICR_CropNull->SetEnabled(c > 0 && picture);
    // A selected view that has just been disabled must not stay selected. If view 3 is shown and
    // the type goes from 2 to 3, option 3 is disabled and the selection falls back to the whole
    // picture. The same happens whenever source is false. The options are exclusive, so the search
    // stops at the first hit.
    for (int k = 1; k < 4; ++k)
        if (optGICR_Layer[k]->Value() && !optGICR_Layer[k]->isEnabled()) {
            optGICR_Layer[0]->SetValue(true);
            break;
        }
}

// --- Cleaning and taking a source ---------------------------------------------------------------------

bool GICreatorPage::GICR_Clean()
{
    if (m_bGICRBusy)
        return false;
    for (ImageBuf& layer : m_GICRLayers)
        layer = ImageBuf{};
    // clear alone keeps the capacity; shrink_to_fit asks for the memory of the old file to be
    // given back.
    m_bytGICRGI.clear();
    m_bytGICRGI.shrink_to_fit();
    GICR_Layout();
    m_bGICRImage = m_bGICRGIFile = false;
    m_lGICRWidth = m_lGICRHeight = 0;
    // The next load depends on this zero: SetPicture chooses a type from the picture's class only
    // when it finds type 0.
    m_lGICRType = 0;
    m_lGICRTransType = 0;
    GICR_UpdateOptions();
    // The start members are not reset directly. They follow the text through the Change handlers,
    // as they do when a GI file is loaded.
    txtGICR_StartX->SetText("0");
    txtGICR_StartY->SetText("0");
    optGICR_GIType[0]->SetValue(true);
    optGICR_Color[0]->SetValue(true);
    GICR_Draw(0);
    return true;
}

void GICreatorPage::SetPicture(ImageBuf picture, int32_t transType)
{
    // The class is stored before an option is selected below, because that option's Change handler
    // runs GICR_UpdateOptions, which reads it. The handler also stores the type: a picture of
    // class 2 on a clean page selects option 2 and so gets type 2.
    m_lGICRTransType = transType;
    m_lGICRWidth = picture.Width;
    m_lGICRHeight = picture.Height;
    // A new picture takes its class as the type; a type read from a GI file stays.
    if (m_lGICRType == 0 && transType >= 0 && transType <= 2)
        optGICR_GIType[transType]->SetValue(true);
    m_GICRLayers[0] = std::move(picture);
    // The views get the size but no pixels. The empty buffer is what tells MakeLayer to build them
    // again; without this reset, a new picture of the same size would keep showing the old
    // picture's views.
    for (int k = 1; k < 4; ++k) {
        m_GICRLayers[k] = ImageBuf{};
        m_GICRLayers[k].Width = m_lGICRWidth;
        m_GICRLayers[k].Height = m_lGICRHeight;
    }
}

bool GICreatorPage::GICR_SetImage(HDIB dib)
{
    if (dib == 0)
        return false;
    ImageBuf picture = ImageBuf_FromDIB(dib);
    if (picture.Width < 1 || picture.Height < 1)
        return false;
    SetPicture(std::move(picture), VXGF_DIB_GetTransType(dib));
    return true;
}

void GICreatorPage::MakeLayer(int32_t layer)
{
    if (layer < 1 || layer > 3)
        return;
    const ImageBuf& source = m_GICRLayers[0];
    ImageBuf& view = m_GICRLayers[layer];
    // A view counts as made when its buffer is as long as the picture's. The contents are not
    // compared, so changing layer 0 in place would leave stale views.
    if (source.Buf.empty() || view.Buf.size() == source.Buf.size())
        return;
    // Each view is as large as the picture: only those looked at are made.
    view.Buf.assign(source.Buf.size(), 0);
    using Copy = void (*)(uint8_t*, size_t, const uint8_t*, size_t);
    // Entry 0 only keeps the indices aligned with the layers; the range check above means it is
    // never called.
    const Copy copies[4] = {nullptr, VXGF_TransBuf_Copy_32, VXGF_TransAlphaBuf_Copy_32, VXGF_AlphaBuf_Copy_32};
    copies[layer](view.Buf.data(), view.Buf.size(), source.Buf.data(), source.Buf.size());
}

bool GICreatorPage::GICR_LoadPNG(const std::string& path, bool& told)
{
    const HDIB dib = Editor_ReadPNG(path, &told);
    if (dib == 0)
        return false;
    const bool set = GICR_SetImage(dib);
    // The handle is freed whether or not the picture was taken, so the picture kept on the page
    // must not depend on it.
    VXGF_DIB_Free(dib);
    return set;
}

bool GICreatorPage::GICR_LoadGI(ByteBuf bytes)
{
    // Only a GI stream is re-saved: its boxes are what the re-save moves.
    if (bytes.size() < kGIHeader || GetBufType(bytes) != FileType::GI)
        return false;
    ImageBuf picture;
    GI_Read(picture, bytes, 0);
    txtGICR_StartX->SetText(std::to_string(Buf_ReadLong(bytes, kHeaderStartX)));
    txtGICR_StartY->SetText(std::to_string(Buf_ReadLong(bytes, kHeaderStartY)));
    // The type is stored directly because the option handler ignores 5 and 6. A type outside 0 to
    // 6 is kept too, but selects no option.
    m_lGICRType = Buf_ReadLong(bytes, kHeaderType);
    if (m_lGICRType >= 0 && m_lGICRType <= 6)
        optGICR_GIType[m_lGICRType]->SetValue(true);
    // Computed in 64 bits: 30000 x 30000 x 4 is 3,600,000,000, which does not fit in an int32_t.
    // If the decoded buffer is shorter than this, there is no preview, but the bytes are still
    // kept and can be saved again.
    const int64_t pixels = int64_t{picture.Width} * picture.Height * 4;
    if (picture.Width >= 1 && picture.Height >= 1 && static_cast<int64_t>(picture.Buf.size()) >= pixels) {
        const int32_t transType = VXGF_DetectTransType(picture.Buf.data(), static_cast<size_t>(pixels));
        SetPicture(std::move(picture), transType);
    }
    m_bytGICRGI = std::move(bytes);
    return true;
}

// The picture is converted and checked before the clean, so a bad handle leaves the current source
// in place. The two open commands clean first, and a failed load there leaves the page empty.
bool GICreatorPage::GICR_LoadFromView(HDIB dib, const std::string& name)
{
    if (m_bGICRBusy || dib == 0)
        return false;
    ImageBuf picture = ImageBuf_FromDIB(dib);
    if (picture.Width < 1 || picture.Height < 1)
        return false;
    GICR_Clean();
    SetPicture(std::move(picture), VXGF_DIB_GetTransType(dib));
    m_sGICRFile = name;
    m_bGICRImage = true;
    GICR_UpdateOptions();
    GICR_Draw(0);
    return true;
}

// The file is chosen before the page is cleaned, so cancelling the dialog keeps the current
// source. The source flag goes up only after a successful load, and the folder is remembered even
// when the load fails.
void GICreatorPage::cmdGICR_OpenPNG_Click()
{
    if (m_bGICRBusy)
        return;
    const std::optional<std::string> chosen = Editor_AskOpen(f, g_sLang_PNGFiles + " (*.png)|*.png", "");
    if (!chosen)
        return;
    const std::string path = *chosen;
    f.dlgOpen->SetFileName("");
    GICR_Clean();
    bool told = false;
    if (GICR_LoadPNG(path, told)) {
        m_sGICRFile = path;
        m_bGICRImage = true;
        GICR_UpdateOptions();
        GICR_Draw(0);
    } else if (!told) {
        Msg_Error("Invalid or crypted file.");
    }
    g_Options.OpenDir = GetPath(path);
}

void GICreatorPage::cmdGICR_OpenGI_Click()
{
    if (m_bGICRBusy)
        return;
    const std::optional<std::string> chosen = Editor_AskOpen(f, g_sLang_GIFiles + " (*.gi)|*.gi", "");
    if (!chosen)
        return;
    const std::string path = *chosen;
    f.dlgOpen->SetFileName("");
    GICR_Clean();
    ByteBuf bytes;
    // A file that cannot be read leaves the page clean, without a word unless it was too large;
    // one whose picture has no room is told so.
    if (Editor_LoadFile(path, bytes, true) && Editor_FramesFit(GI_ReadBytes(bytes, 0))) {
        // GICR_LoadGI has checked the tag and the header length before the flag is raised. The
        // save counts on this when it reads the held header.
        if (GICR_LoadGI(std::move(bytes))) {
            m_sGICRFile = path;
            m_bGICRGIFile = true;
            GICR_UpdateOptions();
            GICR_Draw(0);
        } else {
            Msg_Error("Invalid or crypted file.");
        }
    }
    g_Options.OpenDir = GetPath(path);
}

// --- Creating -------------------------------------------------------------------------------------------

bool GICreatorPage::GICR_Encode(ByteBuf& out, int32_t type, int32_t transType, bool crop)
{
    // The save already holds a guard of its own; this one covers callers that use GICR_Encode
    // directly.
    BusyGuard busy(m_bGICRBusy, [this] { GICR_UpdateOptions(); });
    lblGICR_Info->SetCaption(g_sLang_CreatingGI);
    // The typed coordinates reach the picture only here. The save's later GI_BoxFits check on
    // layer 0 therefore needs this method to have run first.
    ImageBuf& picture = m_GICRLayers[0];
    picture.StartX = m_lGICRStartX;
    picture.StartY = m_lGICRStartY;
    const int32_t length = GI_Create(out, picture, type, transType, crop);
    lblGICR_Info->SetCaption("");
    return length > 0;
}

// The target is absolute, but the move is a difference from the header's present box: a box at 100
// sent to 130 moves everything by 30, and sending it to 130 again moves it by 0. The differences
// are 64-bit because two 32-bit values can lie further apart than 32 bits hold.
bool GICreatorPage::GICR_MoveGI(ByteBuf& gi, int32_t startX, int32_t startY)
{
    if (gi.size() < kGIHeader || GetBufType(gi) != FileType::GI)
        return false;
    // The file's own box is the origin: every box moves by the same amount.
    const int64_t dx = int64_t{startX} - Buf_ReadLong(gi, kHeaderStartX);
    const int64_t dy = int64_t{startY} - Buf_ReadLong(gi, kHeaderStartY);
    return GI_MoveBoxes(gi, dx, dy);
}

std::string GICreatorPage::BoxRefusedText() const
{
    return g_sLang_GIBoxRefused + " (StartX " + std::to_string(m_lGICRStartX) + ", StartY " +
           std::to_string(m_lGICRStartY) + ").";
}

void GICreatorPage::cmdGICR_CreateGI_Click()
{
    if (m_bGICRBusy || !(m_bGICRImage || m_bGICRGIFile))
        return;
    const std::optional<std::string> chosen = Editor_AskSave(f, g_sLang_GIFiles + " (*.gi)|*.gi", GetFileTitle(m_sGICRFile));
    if (!chosen)
        return;
    const std::string path = *chosen;
    // Busy: nothing from outside can change the bytes the save writes while it yields.
    BusyGuard busy(m_bGICRBusy, [this] { GICR_UpdateOptions(); });
    if (m_bGICRImage) {
        // A close while the writer yields waits for it: the picture asked for is still written.
        ByteBuf out;
        const bool made =
            GICR_Encode(out, m_lGICRType, m_lGICRTransType, chkGICR_CropNull->Value() == 1);
        // There are three outcomes. Bytes that the reader refuses to open give the box message.
        // Bytes it accepts go to Editor_SaveResult, as does a failed encoding whose box fits, with
        // made false. A failure with a box that does not fit is reported as out of range.
        if (made && !GI_Opens(out, 0))
            Msg_Error(BoxRefusedText());
        else if (made || GI_BoxFits(m_GICRLayers[0]))
            Editor_SaveResult(path, made, out, GetFileName(path));
        else
            Msg_Error(kEditorOutOfRange);
    } else if (const int32_t x = Buf_ReadLong(m_bytGICRGI, kHeaderStartX), y = Buf_ReadLong(m_bytGICRGI, kHeaderStartY);
               GICR_MoveGI(m_bytGICRGI, m_lGICRStartX, m_lGICRStartY)) {
        // The held bytes move in place: a repeated save writes the same file. A place the
        // reader refuses is taken back.
        if (GI_Opens(m_bytGICRGI, 0)) {
            Editor_SaveResult(path, true, m_bytGICRGI, GetFileName(path));
        } else {
            // The header now holds the refused place, so moving to the old x and y applies the
            // opposite difference. After 100 to 130, this moves every box by -30.
            GICR_MoveGI(m_bytGICRGI, x, y);
            Msg_Error(BoxRefusedText());
        }
    } else {
        // The file read is a GI stream: only a box moved out of 32 bits is refused.
        Msg_Error(kEditorOutOfRange);
    }
    g_Options.OpenDir = GetPath(path);
}

// --- Options and coordinates -----------------------------------------------------------------------------

void GICreatorPage::optGICR_GIType_Change(int32_t index)
{
    // Change also arrives for the option being switched off; only the one switched on sets the
    // type.
    if (!optGICR_GIType[index]->Value())
        return;
    // Types 5 and 6 leave the member alone, since GICR_LoadGI has already stored them.
    if (index <= 4)
        m_lGICRType = index;
    GICR_UpdateOptions();
}

// As with the types, the option switched off is ignored. Drawing a view for the first time also
// builds it.
void GICreatorPage::optGICR_Layer_Change(int32_t index)
{
    if (optGICR_Layer[index]->Value())
        GICR_Draw(index);
}

void GICreatorPage::txtGICR_StartX_Change() { m_lGICRStartX = NumberField_Change(*txtGICR_StartX, kCoordinate); }

void GICreatorPage::txtGICR_StartY_Change() { m_lGICRStartY = NumberField_Change(*txtGICR_StartY, kCoordinate); }

// The member is updated before the text, so the Change handler that the text sets off reads back
// the same number.
void GICreatorPage::Spin(TextBox& box, int32_t& value, int32_t index)
{
    value = NumberField_Spin(value, index, 0);
    box.SetText(std::to_string(value));
}

void GICreatorPage::cmdGICR_StartX_Click(int32_t index) { Spin(*txtGICR_StartX, m_lGICRStartX, index); }

void GICreatorPage::cmdGICR_StartY_Click(int32_t index) { Spin(*txtGICR_StartY, m_lGICRStartY, index); }

// --- Hand-off -----------------------------------------------------------------------------------------------

HandoffTarget GICreatorPage::GICR_HandoffTarget()
{
    HandoffTarget t;
    // The hand-off gets the address of the flag, not a copy, and lambdas that capture this page,
    // so the target must not outlive the page. A new target is made for each click, and a frame
    // handed over ends up in GICR_LoadFromView.
    t.busy = &m_bGICRBusy;
    t.enabling = [this] { GICR_UpdateOptions(); };
    t.add = [this](HDIB dib, const std::string& name) { return GICR_LoadFromView(dib, name); };
    t.setInfo = [this](const std::string& text) { lblGICR_Info->SetCaption(text); };
    t.showPage = [this] { f.SelectPage(kPageGICreator); };
    return t;
}

void GICreatorPage::cmdCopyGICR_Click() { Handoff_Current(handoffSource, GICR_HandoffTarget()); }

// --- Drag-scrolling -----------------------------------------------------------------------------------------

void GICreatorPage::picGICR_Picture_MouseDown(int16_t button, int16_t, float x, float y)
{
    // The three mouse handlers share m_GICRDrag, which carries the grabbed point from the press to
    // the release.
    Drag_MouseDown(*picGICR_Picture, m_GICRDrag, button, x, y);
}

void GICreatorPage::picGICR_Picture_MouseMove(int16_t button, int16_t, float x, float y)
{
    Drag_MouseMove(*picGICR_Picture, *picGICR_PictureBorder, m_GICRDrag, button, x, y);
}

void GICreatorPage::picGICR_Picture_MouseUp(int16_t button, int16_t, float, float)
{
    // Unlike the viewer's, the release keeps the keyboard focus where it is.
    Drag_MouseUp(*picGICR_Picture, m_GICRDrag, button);
}

// --- Drawing ------------------------------------------------------------------------------------------------

int32_t GICreatorPage::ShownLayer() const
{
    // The pointers are null before Bind. A redraw that comes so early gets layer 0 here and is
    // then stopped by the bound_ check in GICR_Draw.
    for (int k = 0; k < 4; ++k)
        if (optGICR_Layer[k] && optGICR_Layer[k]->Value())
            return k;
    return 0;
}

void GICreatorPage::GICR_Redraw() { GICR_Draw(ShownLayer()); }

// A picture of 640 by 480 gives "|  640 x 480"; if either side is 0, only the bar is shown.
void GICreatorPage::GICR_ShowSize()
{
    lblGICR_Size->SetCaption(m_lGICRWidth != 0 && m_lGICRHeight != 0
                                 ? "|  " + std::to_string(m_lGICRWidth) + " x " + std::to_string(m_lGICRHeight)
                                 : "|");
}

void GICreatorPage::GICR_Draw(int32_t layer)
{
    if (!bound_ || layer < 0 || layer > 3)
        return;
    // The view has to be built before its pixels are measured below. Layer 0 and views already
    // made pass through unchanged.
    MakeLayer(layer);
    const ImageBuf& shown = m_GICRLayers[layer];
    PictureBox& pic = *picGICR_Picture;
    const int lw = shown.Width, lh = shown.Height;
    const FramePlace at = Editor_PlaceFrame(pic, *picGICR_PictureBorder, lw, lh);
    // The buffer must hold four bytes per pixel, so 640 x 480 needs 1,228,800. After a clean, or
    // for a GI file without a usable picture, nothing is drawn and only the size label is updated.
    // Both sides are checked to be positive before the casts, which would turn a negative one into
    // a huge number.
    if (lw >= 1 && lh >= 1 && shown.Buf.size() >= static_cast<size_t>(lw) * static_cast<size_t>(lh) * 4) {
        DrawBufFast(pic.hDC(), at.x, at.y, shown.Buf, lw, lh, static_cast<uint32_t>(g_Options.BackColor2));
        pic.Refresh();
    }
    GICR_ShowSize();
}
