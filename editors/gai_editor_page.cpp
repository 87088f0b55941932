/*
 * Runs the page on which a GAI animation is assembled, edited, checked and written. Opened files,
 * added or dropped PNG and GI files and handed-off frames end up in m_GAIFrames, whose order must
 * match the rows that the FrameList member shows, since the two are joined by index alone. Bind
 * has to run first: it finds the controls, hands FrameList its hooks and connects the handlers.
 * Text typed or set in a box reaches the project through that box's Change handler, so loading and
 * clearing mostly write to boxes instead of members. Work that yields holds m_bGAIBusy, and the
 * button handlers that start such work return when it is set.
 */
#include "editors/gai_editor_page.h"

#include <algorithm>

#include "controls/check_box.h"
#include "controls/open_dialog.h"
#include "controls/option_button.h"
#include "controls/save_dialog.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_slider.h"
#include "editors/editor_kit.h"
#include "formats/gai.h"
#include "formats/gi_decode.h"
#include "formats/gi_move.h"
#include "mainwindow/page_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/timers.h"
#include "resources/frm_res.h"
#include "resources/resources.h"
#include "services/files.h"
#include "services/language.h"
#include "services/messages.h"
#include "services/options.h"
#include "services/ui/ddraw.h"
#include "services/ui/log_window.h"
#include "services/ui/view_window.h"
#include "services/work.h"

namespace {

// The position in each table is the field number that XYValue and the handlers use, so the names,
// spins, rules, lower stops and start texts must all keep the order start X, start Y, width,
// height.
const char* const kXYNames[4] = {"txtGAICR_StartX", "txtGAICR_StartY", "txtGAICR_Width", "txtGAICR_Height"};
const char* const kXYSpins[4] = {"cmdGAICR_StartX", "cmdGAICR_StartY", "cmdGAICR_Width", "cmdGAICR_Height"};
// Same scheme for the frame's own fields: 0 start X, 1 start Y, 2 delay. The handlers choose the
// ImageBuf member by this number.
const char* const kGINames[3] = {"txtGAICR_GI_StartX", "txtGAICR_GI_StartY", "txtGAICR_GI_Delay"};
const char* const kGIButtons[3] = {"cmdGAICR_GI_StartX", "cmdGAICR_GI_StartY", "cmdGAICR_GI_Delay"};
// What an empty field becomes and the smallest value it keeps; the spins' lower stops.
const NumberRule kXYRules[4] = {{"0"}, {"0"}, {"1", 1}, {"1", 1}};
const int32_t kXYLower[4] = {0, 0, 1, 1};
// Texts an emptied project goes back to; ClearProject writes them to the boxes. The 300 x 300 must
// agree with the sizes GAICR_Layout stores and the header's initial values.
const char* const kXYStart[4] = {"0", "0", "300", "300"};
const char* const kGIStart[3] = {"0", "0", "50"};

// Types 5 and 6 are kept as their stream: no option stands for them.
bool KeptType(int32_t type) { return type == 5 || type == 6; }

// Given to frames read from GI files. Frames from a DIB or a buffer take the number in the delay
// box instead.
constexpr int32_t kDefaultDelay = 50;

} // namespace

// --- Binding and layout -------------------------------------------------------------------------

StyleButton& GaiEditorPage::Button(const char* name, int index) const { return f.Ctl<StyleButton>(name, index); }

// The controls are looked up before anything is connected, because the hooks and handlers below
// use these pointers without a null check.
void GaiEditorPage::Bind()
{
    lstGAICR_List = &f.Ctl<XP_ListBox>("lstGAICR_List");
    sldGAICR_Slider = &f.Ctl<XP_Slider>("sldGAICR_Slider");
    tmrGAICR_Anim = &f.Tmr("tmrGAICR_Anim");
    picGAICR_Picture = &f.Ctl<PictureBox>("picGAICR_Picture");
    picGAICR_PictureBorder = &f.Ctl<PictureBox>("picGAICR_PictureBorder");
    lblGAICR_Frames = &f.Ctl<Label>("lblGAICR_Frames");
    lblGAICR_Size = &f.Ctl<Label>("lblGAICR_Size");
    lblGAICR_Info = &f.Ctl<Label>("lblGAICR_Info");
    chkGAICR_HaveBg = &f.Ctl<XP_CheckBox>("chkGAICR_HaveBg");
    chkGAICR_Packed = &f.Ctl<XP_CheckBox>("chkGAICR_Packed");
    chkGAICR_CropNull = &f.Ctl<XP_CheckBox>("chkGAICR_CropNull");
    for (int i = 0; i < 4; ++i)
        txtXY[i] = &f.Ctl<TextBox>(kXYNames[i]);
    for (int i = 0; i < 3; ++i)
        txtGI[i] = &f.Ctl<TextBox>(kGINames[i]);
    for (int i = 0; i < 5; ++i)
        optGAICR_GIType[i] = &f.Ctl<XP_OptionButton>("optGAICR_GIType", i);

    // FrameList works with indexes and the page owns the pixels, so these hooks are its way to the
    // frames. A change to how m_GAIFrames is stored has to be followed here.
    FrameList::Hooks hooks;
    hooks.count = [this] { return FrameCount(); };
    hooks.drawFrame = [this](int32_t i) { GAICR_DrawFrame(i); };
    hooks.enabling = [this] { GAICR_UpdateControls(); };
    // There is no range check in this hook or the next: an index outside 0 to FrameCount() - 1
    // would be undefined behaviour, so FrameList must pass valid ones.
    hooks.eraseFrame = [this](int32_t i) { m_GAIFrames.erase(m_GAIFrames.begin() + i); };
    hooks.swapFrames = [this](int32_t i, int32_t j) { std::swap(m_GAIFrames[i], m_GAIFrames[j]); };
    hooks.afterListClick = [this] { GAICR_ShowFrameFields(); };
    hooks.afterRemove = [this] {
        GAICR_ShowFrameCount();
        GAICR_Redraw();
        GAICR_ShowSize();
    };
    frames.Bind(*lstGAICR_List, *sldGAICR_Slider, Button("cmdGAICR_Play"), *tmrGAICR_Anim, std::move(hooks));

    // Index -1 means a control that is not part of a numbered group. Passing f as the context
    // object makes Qt drop the connection when the form is destroyed.
    auto click = [this](const char* name, int index, auto handler) {
        QObject::connect(&Button(name, index), &StyleButton::Click, &f, handler);
    };
    click("cmdGAICR_OpenGAI", -1, [this] { cmdGAICR_OpenGAI_Click(); });
    click("cmdGAICR_SaveGAI", -1, [this] { cmdGAICR_SaveGAI_Click(); });
    click("cmdGAICR_Compile", -1, [this] { cmdGAICR_Compile_Click(); });
    click("cmdGAICR_Add", -1, [this] { cmdGAICR_Add_Click(); });
    click("cmdGAICR_Remove", -1, [this] { cmdGAICR_Remove_Click(); });
    click("cmdGAICR_MoveFrame", 0, [this] { cmdGAICR_MoveFrame_Click(0); });
    click("cmdGAICR_MoveFrame", 1, [this] { cmdGAICR_MoveFrame_Click(1); });
    click("cmdGAICR_Clean", -1, [this] { cmdGAICR_Clean_Click(); });
    click("cmdGAICR_GIType", -1, [this] { cmdGAICR_GIType_Click(); });
    for (int i = 0; i < 4; ++i) {
        NumberField_Bind(*txtXY[i]);
        QObject::connect(txtXY[i], &TextBox::Change, &f, [this, i] { txtGAICR_XY_Change(i); });
        for (int k = 0; k < 2; ++k)
            click(kXYSpins[i], k, [this, i, k] { cmdGAICR_XY_Click(i, k); });
    }
    for (int i = 0; i < 3; ++i) {
        NumberField_Bind(*txtGI[i]);
        QObject::connect(txtGI[i], &TextBox::Change, &f, [this, i] { txtGAICR_GI_Change(i); });
        // Buttons 0 and 1 step the value and button 2 copies it to every frame, so these fields
        // have three buttons where the animation's fields have two.
        for (int k = 0; k < 3; ++k)
            click(kGIButtons[i], k, [this, i, k] { cmdGAICR_GI_Click(i, k); });
    }
    for (int i = 0; i < 5; ++i)
        QObject::connect(optGAICR_GIType[i], &XP_OptionButton::Change, &f, [this, i] { optGAICR_GIType_Change(i); });

    Editor_BindDrop(*lstGAICR_List, f, [this](DataObject& data) { lstGAICR_List_OLEDragDrop(data); });
    Editor_BindPictureMouse(*picGAICR_Picture, f, std::bind_front(&GaiEditorPage::picGAICR_Picture_MouseDown, this),
                            std::bind_front(&GaiEditorPage::picGAICR_Picture_MouseMove, this), std::bind_front(&GaiEditorPage::picGAICR_Picture_MouseUp, this));
    Editor_BindOptionalClick(f, "cmdCopyGAICR", [this] { cmdCopyGAICR_Click(); });
    Editor_BindOptionalClick(f, "cmdCopyGAICRAll", [this] { cmdCopyGAICRAll_Click(); });

    handoffSource = f.ViewerFrames();
    // Set last: until then Resized, GAICR_UpdateControls and GAICR_DrawFrame return at once, so a
    // call that comes in during the wiring does not touch half-bound controls.
    bound_ = true;
}

void GaiEditorPage::GAICR_Layout()
{
    picGAICR_Picture->SetBounds(0, 0, picGAICR_PictureBorder->width(), picGAICR_PictureBorder->height());
    Editor_SetButtonPictures(f, {
        {"cmdGAICR_Add", -1, "EDIT_ADD"},         {"cmdGAICR_Remove", -1, "EDIT_REMOVE"},
        {"cmdGAICR_MoveFrame", 0, "EDIT_UP"},     {"cmdGAICR_MoveFrame", 1, "EDIT_DOWN"},
        {"cmdGAICR_Clean", -1, "EDIT_CLEAN"},     {"cmdGAICR_GIType", -1, "EDIT_COPYALL"},
    });
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k)
            Button(kXYSpins[i], k).SetPicture(LoadResPicture(k == 0 ? "EDIT_SPINUP" : "EDIT_SPINDOWN"));
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 2; ++k)
            Button(kGIButtons[i], k).SetPicture(LoadResPicture(k == 0 ? "EDIT_SPINUP" : "EDIT_SPINDOWN"));
        Button(kGIButtons[i], 2).SetPicture(LoadResPicture("EDIT_COPYALL"));
    }
    Button("cmdGAICR_Play").SetPicture(frmRes.imgPlay);
    // Stored directly, without going through the boxes, so the members hold a usable box before a
    // Change handler has run.
    m_lGAIWidth = 300;
    m_lGAIHeight = 300;
    GAICR_UpdateControls();
    GAICR_ShowFrameCount();
}

void GaiEditorPage::Resized()
{
    if (!bound_)
        return;
    // With frames, the redraw places the current one afresh against the new border. An empty
    // project has nothing to place, so the picture is fitted to the border and wiped.
    if (FrameCount() > 0) {
        GAICR_Redraw();
    } else {
        picGAICR_Picture->SetBounds(0, 0, picGAICR_PictureBorder->width(), picGAICR_PictureBorder->height());
        picGAICR_Picture->Cls();
    }
}

void GaiEditorPage::Abort() { frames.StopPlay(); }

void GaiEditorPage::SetInfo(const std::string& text) { lblGAICR_Info->SetCaption(text); }

// --- Enabling -------------------------------------------------------------------------------------

void GaiEditorPage::GAICR_UpdateControls()
{
    if (!bound_)
        return;
    const bool b = m_bGAIBusy;
    const int32_t n = FrameCount();
    const bool p = frames.Playing();
    Button("cmdGAICR_OpenGAI").SetEnabled(!b);
    Button("cmdGAICR_SaveGAI").SetEnabled(n >= 1 && !b);
    Button("cmdGAICR_Compile").SetEnabled(n >= 1 && !b);
    Button("cmdGAICR_Play").SetEnabled(n >= 2 && !b);
    // The slider is also off during playback, when the timer decides the frame. The Play button
    // stays on then, so that playback can be stopped with it.
    sldGAICR_Slider->SetEnabled(n >= 2 && !p && !b);
    for (const char* name : {"cmdGAICR_Clean", "cmdGAICR_Add", "cmdGAICR_Remove"})
        Button(name).SetEnabled(!b);
    Button("cmdGAICR_MoveFrame", 0).SetEnabled(!b);
    Button("cmdGAICR_MoveFrame", 1).SetEnabled(!b);
    picGAICR_Picture->setEnabled(!b);

    // The frame's fields and type would change whichever frame playback shows.
    const bool fields = n >= 1 && !b && !p;
    const int32_t c = frames.Current();
    // The current index can lie outside the frames for a moment, for example in ClearProject,
    // where the frames go before the list is reset. Without this test the next lines would index
    // past the vector.
    const bool valid = c >= 0 && c < n;
    const int32_t t = valid ? m_GAIFrames[c].TransType : 0;
    const bool typed = fields && valid && !KeptType(m_GAIFrames[c].FrameType);
    // What the pixels allow decides the choice. TransType 1 opens all five types, 2 opens 0, 2, 3
    // and 4, and other values leave just type 0. cmdGAICR_GIType_Click applies the same rule to
    // all frames, so change both together.
    optGAICR_GIType[0]->SetEnabled(typed);
    optGAICR_GIType[1]->SetEnabled(typed && t == 1);
    for (int i = 2; i < 5; ++i)
        optGAICR_GIType[i]->SetEnabled(typed && (t == 1 || t == 2));
    Button("cmdGAICR_GIType").SetEnabled(n >= 2 && !b && !p);
    for (int i = 0; i < 3; ++i) {
        txtGI[i]->setEnabled(fields);
        Button(kGIButtons[i], 0).SetEnabled(fields);
        Button(kGIButtons[i], 1).SetEnabled(fields);
        // Copying to all needs a second frame to copy to, hence two frames here where the spins
        // need one.
        Button(kGIButtons[i], 2).SetEnabled(n >= 2 && !b && !p);
    }
}

// --- Clearing and appending ---------------------------------------------------------------------------

bool GaiEditorPage::GAICR_Clear()
{
    if (m_bGAIBusy)
        return false;
    ClearProject();
    return true;
}

// Does not look at the busy flag, because opening a file calls it while holding that flag. Callers
// from outside go through GAICR_Clear, which does look.
void GaiEditorPage::ClearProject()
{
    // The frames go first, so that the calls below, and whatever they set off, see a count of 0
    // and treat the project as empty.
    m_GAIFrames.clear();
    frames.StopPlay();
    m_sGAIFile.clear();
    GAICR_UpdateControls();
    GAICR_DrawFrame(-1);
    GAICR_ShowFrameCount();
    GAICR_ShowSize();
    optGAICR_GIType[0]->SetValue(true);
    // No member is assigned here: the Change handlers store the start and size from these texts.
    // The frame boxes below change as text alone, since their handler returns when there is no
    // frame.
    for (int i = 0; i < 4; ++i)
        txtXY[i]->SetText(kXYStart[i]);
    for (int i = 0; i < 3; ++i)
        txtGI[i]->SetText(kGIStart[i]);
    frames.Reset();
    // Enabled a second time because the reset above can change the current index, on which the
    // first pass relied.
    GAICR_UpdateControls();
}

// Common end of the add methods, which have done their checks by now. The frame is stored before
// its row is added, so that list events set off by the new row find a frame behind it.
bool GaiEditorPage::Append(ImageBuf frame, const std::string& name)
{
    const int32_t w = frame.Width, h = frame.Height;
    m_GAIFrames.push_back(std::move(frame));
    const bool first = FrameCount() == 1;
    frames.AppendRow(name);
    // The first frame gives the animation its size: a 64 x 48 picture sets the boxes to 64 and 48.
    // Later frames leave the size alone, even when they are larger.
    if (first) {
        txtXY[2]->SetText(std::to_string(w));
        txtXY[3]->SetText(std::to_string(h));
    }
    GAICR_UpdateControls();
    GAICR_ShowFrameCount();
    GAICR_ShowSize();
    return true;
}

// The DIB stays the caller's, to be freed by the caller, as GAICR_AddPNG does.
bool GaiEditorPage::GAICR_AddFrameFromDIB(HDIB dib, const std::string& name)
{
    if (dib == 0)
        return false;
    ImageBuf frame = ImageBuf_FromDIB(dib);
    if (frame.Width < 1 || frame.Height < 1)
        return false;
    // A DIB brings no position, so the frame is put at the animation's own start and thus at the
    // corner of its box.
    frame.StartX = m_lGAIStartX;
    frame.StartY = m_lGAIStartY;
    // TransType records what the pixels allow and FrameType what will be written. They start out
    // equal, and the type options later change just FrameType.
    frame.TransType = VXGF_DIB_GetTransType(dib);
    frame.FrameType = frame.TransType;
    frame.Delay = NumberField_Parse(txtGI[2]->Text());
    return Append(std::move(frame), name);
}

bool GaiEditorPage::GAICR_AddFrameFromBuf(const ImageBuf& source, const std::string& name)
{
    // The buffer must hold four bytes a pixel: a 10 x 5 frame needs at least 200. The product is
    // taken in size_t, after both sizes are known to be positive.
    if (source.Width < 1 || source.Height < 1 ||
        source.Buf.size() < static_cast<size_t>(source.Width) * static_cast<size_t>(source.Height) * 4)
        return false;
    ImageBuf frame = source;
    // The type is worked out anew from the pixels, so a stream kept for the source's old type
    // would no longer belong to the frame. The start position is kept from the source, unlike with
    // a DIB.
    frame.GIStream.clear();
    frame.TransType = GAICR_DetectTransType(frame.Buf, frame.Width, frame.Height);
    frame.FrameType = frame.TransType;
    frame.Delay = NumberField_Parse(txtGI[2]->Text());
    return Append(std::move(frame), name);
}

bool GaiEditorPage::GAICR_AddPNG(const std::string& path)
{
    const HDIB dib = Editor_ReadPNG(path);
    if (dib == 0)
        return false;
    const bool added = GAICR_AddFrameFromDIB(dib, GetFileName(path));
    // Freed whether or not the frame was taken, since the add made its own ImageBuf from it.
    VXGF_DIB_Free(dib);
    return added;
}

bool GaiEditorPage::GAICR_AddGI(const std::string& path)
{
    ByteBuf file;
    // The order matters: the file must exist and load before its header can tell how much memory
    // the frame needs, and that is checked before GI_Read decodes it.
    if (!FileExists(path) || File_LoadBuf(path, file) == 0 || !Editor_FramesFit(GI_ReadBytes(file, 0)))
        return false;
    ImageBuf frame;
    GI_Read(frame, file, 0);
    if (frame.Width < 1 || frame.Height < 1)
        return false;
    // The detected TransType governs which types may be chosen later; FrameType stays as it was
    // read from the file.
    frame.TransType = GAICR_DetectTransType(frame.Buf, frame.Width, frame.Height);
    frame.Delay = kDefaultDelay;
    if (KeptType(frame.FrameType)) {
        // Not drawn: the file's own stream is written back, counted from the frame's start.
        frame.GIStream = std::move(file);
        // Shifting by minus the start makes the stream's positions relative: with StartX 20, a box
        // at 25 moves to 5. The frame still holds 20 in StartX. If the shift fails, the file is
        // refused and nothing is appended.
        if (!GI_MoveBoxes(frame.GIStream, -int64_t{frame.StartX}, -int64_t{frame.StartY}))
            return false;
    }
    return Append(std::move(frame), GetFileName(path));
}

int32_t GaiEditorPage::GAICR_DetectTransType(std::span<const uint8_t> pixels, int32_t width, int32_t height)
{
    // Computed in 64 bits, because width * height * 4 can pass the int32_t range. The length
    // handed on is also capped by the span: a 10 x 10 frame asks for 400 bytes, but with 300
    // present just 300 are examined.
    const int64_t bytes = int64_t{width} * height * 4;
    if (bytes < 1)
        return 0;
    return VXGF_DetectTransType(pixels.data(), std::min<size_t>(pixels.size(), static_cast<size_t>(bytes)));
}

// --- Open, save, check, add ------------------------------------------------------------------------

void GaiEditorPage::cmdGAICR_OpenGAI_Click()
{
    if (m_bGAIBusy)
        return;
    const std::optional<std::string> chosen = Editor_AskOpen(f, g_sLang_GAIFiles + " (*.gai)|*.gai", m_sGAIFile);
    if (!chosen)
        return;
    const std::string path = *chosen;
    m_sGAIFile = GetFileName(path);
    {
        BusyGuard busy(m_bGAIBusy, [this] { GAICR_UpdateControls(); });
        ByteBuf buf;
        // A file too big for the memory left is told so, not called invalid.
        if (Editor_LoadFile(path, buf) && Editor_FramesFit(GAI_EditBytes(buf))) {
            // Read aside: the live project changes only once the whole file is read.
            std::vector<ImageBuf> read;
            int32_t startX = 0, startY = 0, width = 0, height = 0, haveBg = 0;
            bool packed = false;
            const int32_t n = GAI_ReadFrames(buf, read, startX, startY, width, height, haveBg, &packed);
            buf.clear();
            if (f.m_bClosing) {
                // The window goes: nothing to install.
            } else if (n < 1) {
                Msg_Error("Invalid or crypted file.");
            } else {
                // Must come before the frames are moved in, because it empties m_GAIFrames.
                ClearProject();
                m_GAIFrames = std::move(read);
                const int32_t xy[4] = {startX, startY, width, height};
                // Setting the texts lets the Change handlers store the four values, so the boxes
                // and the members agree.
                for (int i = 0; i < 4; ++i)
                    txtXY[i]->SetText(std::to_string(xy[i]));
                chkGAICR_HaveBg->SetValue(haveBg != 0 ? 1 : 0);
                // A save stores the frames as the file did.
                chkGAICR_Packed->SetValue(packed ? 1 : 0);
                const std::string title = GetFileTitle(path);
                for (int32_t i = 0; i < n; ++i)
                    lstGAICR_List->AddItem(title + "_" + FormatZero(i, 3) + ".gi", -1, {}, false);
                lstGAICR_List->Refresh();
                // Selected once frames and rows are both complete, so that what the selection sets
                // off finds frame 0 in place.
                lstGAICR_List->SetListIndex(0);
                frames.SyncMax();
            }
        }
    }
    g_Options.OpenDir = GetPath(path);
}

// True means no finding at all. It holds the busy flag itself, so callers test the flag before
// calling and take their own guard afterwards.
bool GaiEditorPage::GAICR_Validate()
{
    BusyGuard busy(m_bGAIBusy, [this] { GAICR_UpdateControls(); });
    frmLog& log = frmLog_Get();
    log.show();
    log.Clean();
    int64_t errors = 0;
    if (!BoxReadable()) {
        log.AddLine(g_sLang_GAIBox);
        log.AddLine(g_sLang_ErrGAIBox + " (" + BoxText() + ")\r\n");
        ++errors;
    }
    // The count is taken afresh each time and no frame is held across the yield.
    for (int32_t i = 0; i < FrameCount() && !f.m_bClosing; ++i) {
        const ImageBuf& fr = m_GAIFrames[static_cast<size_t>(i)];
        // Widened to 64 bits because the edge sums below can exceed int32_t: 2000000000 +
        // 2000000000 would overflow it.
        const int64_t sx = m_lGAIStartX, sy = m_lGAIStartY, w = m_lGAIWidth, h = m_lGAIHeight;
        const int64_t fx = fr.StartX, fy = fr.StartY, fw = fr.Width, fh = fr.Height;
        std::string report;
        auto finding = [&](const std::string& text) {
            report += text + "\r\n";
            ++errors;
        };
        if (sx > fx)
            finding(g_sLang_ErrStartX);
        if (sy > fy)
            finding(g_sLang_ErrStartY);
        // The far edge is tested just when the frame could fit, so one cause gives one finding.
        // Box start 0, width 300 and frame start 250, width 100 compare 300 with 350: a horizontal
        // finding. A box width of 80 gives the width finding instead.
        if (w >= fw) {
            if (sx + w < fx + fw)
                finding(g_sLang_ErrHorizontal);
        } else {
            finding(g_sLang_ErrWidth);
        }
        if (h >= fh) {
            if (sy + h < fy + fh)
                finding(g_sLang_ErrVertical);
        } else {
            finding(g_sLang_ErrHeight);
        }
        // Type 4 must match the box size exactly: a frame 280 wide in a box of 300 passes the fit
        // test above but is reported here.
        if (fr.FrameType == 4) {
            if (w != fw)
                finding(g_sLang_ErrType4Width);
            if (h != fh)
                finding(g_sLang_ErrType4Height);
        }
        if (!report.empty()) {
            log.AddLine(g_sLang_FrameN + std::to_string(i + 1));
            log.AddLine(report);
        }
        // Lets the window handle events between frames. The closing flag in the loop condition is
        // what ends the check early when the window is closed meanwhile.
        Work_Yield();
    }
    log.AddLine(g_sLang_ErrorCount + std::to_string(errors));
    return errors == 0;
}

bool GaiEditorPage::BoxReadable() const
{
    return GAI_BoxReadable(m_lGAIStartX, m_lGAIStartY, m_lGAIWidth, m_lGAIHeight);
}

std::string GaiEditorPage::BoxText() const
{
    return "StartX " + std::to_string(m_lGAIStartX) + ", StartY " + std::to_string(m_lGAIStartY) + ", " +
           std::to_string(m_lGAIWidth) + " x " + std::to_string(m_lGAIHeight);
}

void GaiEditorPage::cmdGAICR_Compile_Click()
{
    if (!m_bGAIBusy)
        GAICR_Validate();
}

void GaiEditorPage::cmdGAICR_SaveGAI_Click()
{
    if (m_bGAIBusy || FrameCount() < 1)
        return;
    const bool clean = GAICR_Validate();
    if (f.m_bClosing)
        return;
    // Written, such a file would not open again: no answer saves it.
    if (!BoxReadable()) {
        Msg_Error(g_sLang_GAIBoxRefused + " (" + BoxText() + ").");
        return;
    }
    // Findings about frames are a warning the user may override, unlike the unreadable box above.
    // The log stays open behind the question so the findings can be read.
    if (clean)
        frmLog_Get().hide();
    else if (MsgBox(g_sLang_GAIHasErrors, MsgIcon::Exclamation, MsgButtons::YesNo, g_sLang_Errors) != MsgResult::Yes)
        return;
    const std::optional<std::string> chosen = Editor_AskSave(f, g_sLang_GAIFiles + " (*.gai)|*.gai", m_sGAIFile);
    if (!chosen)
        return;
    const std::string path = *chosen;
    {
        // Busy: nothing from outside can change the frames the writer reads while it yields.
        BusyGuard busy(m_bGAIBusy, [this] { GAICR_UpdateControls(); });
        ByteBuf out;
        bool outOfRange = false;
        const bool written = GAI_Write(out, m_lGAIStartX, m_lGAIStartY, m_lGAIWidth, m_lGAIHeight, m_GAIFrames,
                                       FrameCount(), chkGAICR_HaveBg->Value() == 1, chkGAICR_Packed->Value() == 1,
                                       chkGAICR_CropNull->Value() == 1, &outOfRange);
        // A frame that cannot be placed is the cause, not the file.
        if (outOfRange)
            Msg_Error(kEditorOutOfRange);
        else
            Editor_SaveResult(path, written, out);
    }
    m_sGAIFile = GetFileName(path);
    g_Options.OpenDir = GetPath(path);
}

void GaiEditorPage::cmdGAICR_Add_Click()
{
    if (m_bGAIBusy)
        return;
    const std::optional<std::vector<std::string>> chosen = Editor_AskOpenMany(f, g_sLang_PNGGIFiles + " (*.png, *.gi)|*.png;*.gi");
    if (!chosen)
        return;
    const std::vector<std::string> files = *chosen;
    {
        BusyGuard busy(m_bGAIBusy, [this] { GAICR_UpdateControls(); });
        // Stopped first, so playback does not move the current frame while new ones are being
        // appended.
        frames.StopPlay();
        // A chosen file that is neither picture is passed over without a word.
        Editor_AddFiles(files, AddLoop(false), f.m_bClosing);
    }
    if (!files.empty())
        g_Options.OpenDir = GetPath(files.front());
}

AddFilesLoop GaiEditorPage::AddLoop(bool drop)
{
    AddFilesLoop loop;
    // Each path is tried as a PNG and, if that adds nothing, as a GI. The file name's extension is
    // not consulted here.
    loop.add = [this](const std::string& path) { return GAICR_AddPNG(path) || GAICR_AddGI(path); };
    loop.setInfo = [this](const std::string& text) { SetInfo(text); };
    loop.progress = g_sLang_AddingFrames;
    loop.onlyFiles = drop;
    return loop;
}

void GaiEditorPage::lstGAICR_List_OLEDragDrop(const DataObject& data)
{
    if (!data.GetFormat(DataObject::vbCFFiles) || m_bGAIBusy)
        return;
    const std::vector<std::string> files = data.files;
    bool notAdded = false;
    {
        BusyGuard busy(m_bGAIBusy, [this] { GAICR_UpdateControls(); });
        frames.StopPlay();
        notAdded = Editor_AddFiles(files, AddLoop(true), f.m_bClosing) > 0;
    }
    // Shown after the guard's block has ended, so the page is no longer busy while the message is
    // open. A closing window gets no message.
    if (notAdded && !f.m_bClosing)
        MsgBox(g_sLang_FilesNotAdded, MsgIcon::Information, MsgButtons::OK, "Информация");
}

// --- Hand-offs -----------------------------------------------------------------------------------------

HandoffTarget GaiEditorPage::GAICR_HandoffTarget()
{
    // The target holds a pointer to the busy flag and lambdas over this page, so it must not
    // outlive the page.
    HandoffTarget t;
    t.busy = &m_bGAIBusy;
    t.enabling = [this] { GAICR_UpdateControls(); };
    t.add = [this](HDIB dib, const std::string& name) { return GAICR_AddFrameFromDIB(dib, name); };
    t.setInfo = [this](const std::string& text) { SetInfo(text); };
    t.progress = g_sLang_AddingFrames;
    t.showPage = [this] { f.SelectPage(kPageGAIEditor); };
    return t;
}

void GaiEditorPage::cmdCopyGAICR_Click() { Handoff_Current(handoffSource, GAICR_HandoffTarget()); }

void GaiEditorPage::cmdCopyGAICRAll_Click() { Handoff_All(handoffSource, GAICR_HandoffTarget(), f.m_bClosing); }

// --- Fields and types ----------------------------------------------------------------------------------

int32_t& GaiEditorPage::XYValue(int32_t field)
{
    // Returns a reference so that callers can assign through it. Numbers other than 0, 1 and 2
    // fall to the height, so callers must keep to 0 to 3.
    switch (field) {
    case 0: return m_lGAIStartX;
    case 1: return m_lGAIStartY;
    case 2: return m_lGAIWidth;
    default: return m_lGAIHeight;
    }
}

void GaiEditorPage::txtGAICR_XY_Change(int32_t field)
{
    XYValue(field) = NumberField_Change(*txtXY[field], kXYRules[field]);
    // Width and height are left out: a change to them does not redraw the picture.
    if (field < 2 && g_bAlphaView)
        GAICR_Redraw();
}

void GaiEditorPage::cmdGAICR_XY_Click(int32_t field, int32_t index)
{
    int32_t& value = XYValue(field);
    value = NumberField_Spin(value, index, kXYLower[field]);
    txtXY[field]->SetText(std::to_string(value));
}

void GaiEditorPage::txtGAICR_GI_Change(int32_t field)
{
    TextBox& box = *txtGI[field];
    // Done before the frame test, so an emptied box shows 0 even when the project has no frame to
    // store it in.
    if (box.IsEmpty())
        box.SetText("0");
    const int32_t c = frames.Current();
    if (c < 0 || c >= FrameCount())
        return;
    const int32_t value = NumberField_Change(box, NumberRule{"0"});
    ImageBuf& fr = m_GAIFrames[static_cast<size_t>(c)];
    (field == 0 ? fr.StartX : field == 1 ? fr.StartY : fr.Delay) = value;
    if (field < 2 && g_bAlphaView)
        GAICR_Redraw();
}

void GaiEditorPage::cmdGAICR_GI_Click(int32_t field, int32_t index)
{
    const int32_t c = frames.Current();
    if (c < 0 || c >= FrameCount())
        return;
    auto member = [field](ImageBuf& fr) -> int32_t& { return field == 0 ? fr.StartX : field == 1 ? fr.StartY : fr.Delay; };
    int32_t& value = member(m_GAIFrames[static_cast<size_t>(c)]);
    if (index == 2) {
        // The shown frame's value goes to all: a delay of 80 makes every delay 80. The box and
        // picture need no update, since the current frame already had that value.
        const int32_t v = value;
        for (ImageBuf& fr : m_GAIFrames)
            member(fr) = v;
        return;
    }
    value = NumberField_Spin(value, index, 0);
    txtGI[field]->SetText(std::to_string(value));
}

void GaiEditorPage::optGAICR_GIType_Change(int32_t index)
{
    const int32_t c = frames.Current();
    // Change also arrives from the option being switched off. Going from type 0 to type 2, the
    // event of option 0 is ignored because its value is false, and that of option 2 stores 2.
    if (c < 0 || c >= FrameCount() || !optGAICR_GIType[index]->Value())
        return;
    ImageBuf& fr = m_GAIFrames[static_cast<size_t>(c)];
    if (!KeptType(fr.FrameType))
        fr.FrameType = index;
}

void GaiEditorPage::cmdGAICR_GIType_Click()
{
    int32_t t = -1;
    // Stays -1 when no option is set, which happens when the current frame is of type 5 or 6, as
    // GAICR_ShowFrameFields then clears them all.
    for (int i = 0; i < 5 && t < 0; ++i)
        if (optGAICR_GIType[i]->Value())
            t = i;
    if (t < 0)
        return;
    for (ImageBuf& fr : m_GAIFrames) {
        if (KeptType(fr.FrameType))
            continue;
        // Frames whose pixels do not allow the type keep their own. With type 3 chosen, a frame of
        // TransType 2 changes and one of TransType 0 does not.
        if (t == 0 || (t == 1 && fr.TransType == 1) || (t >= 2 && (fr.TransType == 1 || fr.TransType == 2)))
            fr.FrameType = t;
    }
}

// --- Drag-scrolling ---------------------------------------------------------------------------------------

void GaiEditorPage::picGAICR_Picture_MouseDown(int16_t button, int16_t, float x, float y)
{
    // m_GAIDrag carries the grab point from this press to the move and release handlers below, so
    // all three must be given the same one.
    Drag_MouseDown(*picGAICR_Picture, m_GAIDrag, button, x, y);
}

void GaiEditorPage::picGAICR_Picture_MouseMove(int16_t button, int16_t, float x, float y)
{
    Drag_MouseMove(*picGAICR_Picture, *picGAICR_PictureBorder, m_GAIDrag, button, x, y);
}

void GaiEditorPage::picGAICR_Picture_MouseUp(int16_t button, int16_t, float, float)
{
    // Unlike the viewer's, the release keeps the keyboard focus where it is.
    Drag_MouseUp(*picGAICR_Picture, m_GAIDrag, button);
}

// --- Showing the current frame ---------------------------------------------------------------------------

void GaiEditorPage::GAICR_ShowFrameFields()
{
    const int32_t c = frames.Current();
    if (c < 0 || c >= FrameCount())
        return;
    const ImageBuf& fr = m_GAIFrames[static_cast<size_t>(c)];
    // Values and type are taken before the first SetText, because the Change handler writes into
    // this same frame and, for a start field in alpha view, redraws and so comes back into this
    // method.
    const int32_t values[3] = {fr.StartX, fr.StartY, fr.Delay};
    const int32_t type = fr.FrameType;
    for (int i = 0; i < 3; ++i)
        txtGI[i]->SetText(std::to_string(values[i]));
    if (KeptType(type)) {
        // The options that go off raise Change, but its handler ignores an option without a value,
        // so the frame keeps type 5 or 6.
        for (XP_OptionButton* option : optGAICR_GIType)
            if (option->Value())
                option->SetValue(false);
    } else if (type >= 0 && type < 5 && !optGAICR_GIType[type]->Value()) {
        optGAICR_GIType[type]->SetValue(true);
    }
}

void GaiEditorPage::GAICR_ShowFrameCount()
{
    const int32_t n = FrameCount();
    // The index counts from 0 and the label from 1: index 0 of 3 frames shows "1 / 3". The sum is
    // made in 64 bits so that adding 1 cannot overflow.
    lblGAICR_Frames->SetCaption(n == 0 ? g_sLang_Frames + "0"
                                       : g_sLang_Frames + std::to_string(int64_t{frames.Current()} + 1) + " / " +
                                             std::to_string(n));
}

void GaiEditorPage::GAICR_ShowSize()
{
    const int32_t c = frames.Current();
    if (FrameCount() == 0 || c < 0 || c >= FrameCount()) {
        lblGAICR_Size->SetCaption("|");
        return;
    }
    const ImageBuf& fr = m_GAIFrames[static_cast<size_t>(c)];
    lblGAICR_Size->SetCaption("|  " + std::to_string(fr.Width) + " x " + std::to_string(fr.Height));
}

void GaiEditorPage::GAICR_Redraw() { GAICR_DrawFrame(frames.Current()); }

void GaiEditorPage::GAICR_DrawFrame(int32_t i)
{
    if (!bound_)
        return;
    PictureBox& pic = *picGAICR_Picture;
    // An index outside the frames is a request for an empty picture; ClearProject passes -1 for
    // this.
    if (i < 0 || i >= FrameCount()) {
        pic.Cls();
        return;
    }
    const ImageBuf& fr = m_GAIFrames[static_cast<size_t>(i)];
    const FramePlace at = Editor_PlaceFrame(pic, *picGAICR_PictureBorder, fr.Width, fr.Height);
    if (fr.Width >= 1 && fr.Height >= 1) {
        DrawBufFast(pic.hDC(), at.x, at.y, fr.Buf, fr.Width, fr.Height, static_cast<uint32_t>(g_Options.BackColor2));
        pic.Refresh();
    }
    // These three read frames.Current(), not i, so labels and fields match the picture just when i
    // is the current frame, as it is when GAICR_Redraw calls.
    GAICR_ShowFrameCount();
    GAICR_ShowSize();
    GAICR_ShowFrameFields();
}
