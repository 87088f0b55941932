/*
 * Keeps two sets of frames in step with two list boxes and moves frames between them, PNG files,
 * HAI files and the viewer. Frames from PNG files, hand-offs and the other list pass through
 * HAICR_AddFrameFromBuf, which normalises them and appends frame and row together; opening a HAI
 * file fills the main list directly. The main list's selection, order and playback belong to the
 * FrameList member, which reaches the frames through hooks set in Bind, while the exchange list is
 * handled here. Loops that yield hold m_bHAIBusy, and they stop early once the host is closing.
 * Bind has to run before the drawing and enabling methods have any effect.
 */
#include "editors/hai_editor_page.h"

#include <algorithm>

#include "controls/open_dialog.h"
#include "controls/save_dialog.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_slider.h"
#include "editors/editor_kit.h"
#include "editors/hai_frames.h"
#include "formats/hai.h"
#include "mainwindow/page_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/timers.h"
#include "platform/ui/vxgf_draw.h"
#include "resources/frm_res.h"
#include "resources/resources.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/options.h"
#include "services/work.h"

namespace {

constexpr const char* kHAIFilter = "HAI файлы (*.hai)|*.hai";
constexpr const char* kPNGFilter = "PNG файлы (*.png)|*.png";
// Also the progress text of the viewer hand-offs, see HAICR_HandoffTarget.
constexpr const char* kAdding = "Добавление фреймов: ";
constexpr const char* kCopying = "Копирование фреймов: ";

// The third of ten added files gives "|  Добавление фреймов: 3 / 10". k is shown as it comes, so a
// caller with an index from 0 passes k + 1.
std::string Progress(const char* what, size_t k, size_t n)
{
    return std::string("|  ") + what + std::to_string(k) + " / " + std::to_string(n);
}

} // namespace

// --- Binding and layout ---------------------------------------------------------------------------

StyleButton& HaiEditorPage::Button(const char* name, int index) const { return f.Ctl<StyleButton>(name, index); }

// Looks up the controls, gives the main list to FrameList, then connects the signals. bound_ is
// set last, so a redraw or enabling call that arrives earlier returns before it touches a control
// pointer that is still null.
void HaiEditorPage::Bind()
{
    lstHAICR_List = &f.Ctl<XP_ListBox>("lstHAICR_List");
    lstHAICR_List2 = &f.Ctl<XP_ListBox>("lstHAICR_List2");
    sldHAICR_Slider = &f.Ctl<XP_Slider>("sldHAICR_Slider");
    tmrHAICR_Anim = &f.Tmr("tmrHAICR_Anim");
    picHAICR_Picture = &f.Ctl<PictureBox>("picHAICR_Picture");
    picHAICR_Picture2 = &f.Ctl<PictureBox>("picHAICR_Picture2");
    lblHAICR_Info = &f.Ctl<Label>("lblHAICR_Info");
    lblHAICR_Frames = &f.Ctl<Label>("lblHAICR_Frames");
    lblHAICR_Size = &f.Ctl<Label>("lblHAICR_Size");

    // FrameList works with rows and indexes and does not hold the pixels. Whatever it does to a
    // row must reach m_HAIFrames through these hooks, or captions and pictures drift apart.
    FrameList::Hooks hooks;
    hooks.count = [this] { return FrameCount(); };
    hooks.drawFrame = [this](int32_t i) { HAICR_DrawFrame(i); };
    hooks.enabling = [this] { HAICR_UpdateControls(); };
    // Neither this hook nor swapFrames checks its indexes; they must lie within FrameCount().
    hooks.eraseFrame = [this](int32_t i) { m_HAIFrames.erase(m_HAIFrames.begin() + i); };
    hooks.swapFrames = [this](int32_t i, int32_t j) { std::swap(m_HAIFrames[i], m_HAIFrames[j]); };
    // The frame that moved into the gap can have the same index as the removed one, so the picture
    // and the count are refreshed here.
    hooks.afterRemove = [this] {
        HAICR_ShowFrameCount();
        HAICR_Redraw();
    };
    frames.Bind(*lstHAICR_List, *sldHAICR_Slider, Button("cmdHAICR_Play"), *tmrHAICR_Anim, std::move(hooks));

    // With f as the context object, a connection ends when f is destroyed.
    auto click = [this](const char* name, int index, auto handler) {
        QObject::connect(&Button(name, index), &StyleButton::Click, &f, handler);
    };
    // After a click on a command the focus goes back to its list.
    auto focusOnUp = [this](const char* name, int index, XP_ListBox* list) {
        QObject::connect(&Button(name, index), &SurfaceWidget::MouseUp, &f,
                         [list](int16_t&, int16_t&, float&, float&) { list->setFocus(); });
    };
    // Busy: the commands are disabled, and a click that slips through does nothing.
    auto idle = [this](auto handler) {
        // The handler is captured by value because the wrapper outlives Bind. The flag is read at
        // each click, not when the wrapper is made.
        return [this, handler] {
            if (!m_bHAIBusy)
                handler();
        };
    };
    // Open, save, add and copy all are connected without idle, since their handlers test the busy
    // flag themselves.
    click("cmdHAICR_OpenHAI", -1, [this] { cmdHAICR_OpenHAI_Click(); });
    click("cmdHAICR_SaveHAI", -1, [this] { cmdHAICR_SaveHAI_Click(); });
    // The two add buttons return the focus to different lists; the two move buttons both return it
    // to the main list.
    for (int i = 0; i < 2; ++i) {
        click("cmdHAICR_Add", i, [this, i] { cmdHAICR_Add_Click(i); });
        focusOnUp("cmdHAICR_Add", i, i == 0 ? lstHAICR_List : lstHAICR_List2);
        click("cmdHAICR_MoveFrame", i, idle([this, i] { cmdHAICR_MoveFrame_Click(i); }));
        focusOnUp("cmdHAICR_MoveFrame", i, lstHAICR_List);
    }
    click("cmdHAICR_Remove", -1, idle([this] { cmdHAICR_Remove_Click(); }));
    click("cmdHAICR_Remove2", -1, idle([this] { cmdHAICR_Remove2_Click(); }));
    click("cmdHAICR_Copy", -1, idle([this] { cmdHAICR_Copy_Click(); }));
    click("cmdHAICR_Copy2", -1, idle([this] { cmdHAICR_Copy2_Click(); }));
    click("cmdHAICR_CopyAll", -1, [this] { cmdHAICR_CopyAll_Click(); });
    click("cmdHAICR_CopyAll2", -1, [this] { cmdHAICR_CopyAll2_Click(); });
    click("cmdHAICR_Clean", -1, idle([this] { cmdHAICR_Clean_Click(); }));
    click("cmdHAICR_Clean2", -1, idle([this] { cmdHAICR_Clean2_Click(); }));
    for (const char* name : {"cmdHAICR_Clean", "cmdHAICR_Remove", "cmdHAICR_Copy", "cmdHAICR_CopyAll", "cmdHAICR_Play"})
        focusOnUp(name, -1, lstHAICR_List);
    for (const char* name : {"cmdHAICR_Clean2", "cmdHAICR_Remove2", "cmdHAICR_Copy2", "cmdHAICR_CopyAll2"})
        focusOnUp(name, -1, lstHAICR_List2);

    QObject::connect(lstHAICR_List2, &XP_ListBox::Click, &f, [this] { lstHAICR_List2_Click(); });
    // The list number is captured by value, so each box passes its own target to the shared drop
    // handler.
    for (int list = 0; list < 2; ++list) {
        XP_ListBox* box = list == 0 ? lstHAICR_List : lstHAICR_List2;
        Editor_BindDrop(*box, f, [this, list](DataObject& data) { lstHAICR_OLEDragDrop(data, list); });
    }

    // These two buttons are not among the rows Design makes; they send the viewer's frames to this
    // page.
    Editor_BindOptionalClick(f, "cmdCopyHAICR", [this] { cmdCopyHAICR_Click(); });
    Editor_BindOptionalClick(f, "cmdCopyHAICRAll", [this] { cmdCopyHAICRAll_Click(); });
    handoffSource = f.ViewerFrames();
    bound_ = true;
}

// Needs the controls to exist, since Button looks them up with no check of bound_. Ends by
// bringing the enabled states and the frame count in line with the current lists.
void HaiEditorPage::HAICR_Layout()
{
    Editor_SetButtonPictures(f, {
        {"cmdHAICR_Add", 0, "EDIT_ADD"},         {"cmdHAICR_Add", 1, "EDIT_ADD"},
        {"cmdHAICR_Remove", -1, "EDIT_REMOVE"},  {"cmdHAICR_Remove2", -1, "EDIT_REMOVE"},
        {"cmdHAICR_MoveFrame", 0, "EDIT_UP"},    {"cmdHAICR_MoveFrame", 1, "EDIT_DOWN"},
        {"cmdHAICR_Clean", -1, "EDIT_CLEAN"},    {"cmdHAICR_Clean2", -1, "EDIT_CLEAN"},
        {"cmdHAICR_Copy", -1, "EDIT_COPY"},      {"cmdHAICR_Copy2", -1, "EDIT_COPY"},
        {"cmdHAICR_CopyAll", -1, "EDIT_COPYALL"}, {"cmdHAICR_CopyAll2", -1, "EDIT_COPYALL"},
    });
    Button("cmdHAICR_Play").SetPicture(frmRes.imgPlay);
    HAICR_UpdateControls();
    HAICR_ShowFrameCount();
}

void HaiEditorPage::SetInfo(const std::string& text) { lblHAICR_Info->SetCaption(text); }

// --- Enabling -------------------------------------------------------------------------------------

void HaiEditorPage::HAICR_UpdateControls()
{
    // HostedPage can ask for this through UpdateEnabling before Bind has run.
    if (!bound_)
        return;
    const bool b = m_bHAIBusy;
    const int32_t n = FrameCount();
    Button("cmdHAICR_OpenHAI").SetEnabled(!b);
    // Saving needs one frame, playback and the slider need two: a single frame leaves nothing to
    // step to.
    Button("cmdHAICR_SaveHAI").SetEnabled(n > 0 && !b);
    Button("cmdHAICR_Play").SetEnabled(n > 1 && !b);
    // Playback moves the slider itself.
    sldHAICR_Slider->SetEnabled(n > 1 && !b && !frames.Playing());
    // These depend on the busy flag alone, not on whether a list is empty. The copy handlers and
    // cmdHAICR_Remove2_Click therefore check the selected row themselves.
    for (const char* name : {"cmdHAICR_Clean", "cmdHAICR_Remove", "cmdHAICR_Copy", "cmdHAICR_CopyAll", "cmdHAICR_Clean2",
                             "cmdHAICR_Copy2", "cmdHAICR_CopyAll2", "cmdHAICR_Remove2"})
        Button(name).SetEnabled(!b);
    for (int i = 0; i < 2; ++i) {
        Button("cmdHAICR_Add", i).SetEnabled(!b);
        Button("cmdHAICR_MoveFrame", i).SetEnabled(!b);
    }
}

// --- Appending and clearing -----------------------------------------------------------------------

bool HaiEditorPage::HAICR_AddFrameFromBuf(const ImageBuf& source, const std::string& caption, int32_t list)
{
    // A refused frame returns false before either list is touched, so a failed add leaves no row
    // without a frame.
    if (source.Width < 1 || source.Height < 1)
        return false;
    // The result is a separate buffer, so source is left as it was. A width below 1 means the
    // frame could not be converted.
    ImageBuf frame = HAICR_Normalise(source);
    if (frame.Width < 1)
        return false;
    if (list == 1) {
        // The frame goes in before its row, so anything the new row or selection sets off can
        // already find the pixels.
        m_HAIFrames2.push_back(std::move(frame));
        lstHAICR_List2->AddItem(caption);
        // Only the first frame is selected automatically; later ones leave the user's selection
        // alone.
        if (FrameCount2() == 1)
            lstHAICR_List2->SetListIndex(0);
    } else {
        m_HAIFrames.push_back(std::move(frame));
        // The main list's row goes through FrameList, which keeps the selection and the slider
        // range.
        frames.AppendRow(caption);
    }
    // Inside a long operation the busy flag is still set, so this leaves the commands disabled.
    HAICR_UpdateControls();
    HAICR_ShowFrameCount();
    return true;
}

// The handle stays the caller's: it is read here and not freed, on success or failure.
bool HaiEditorPage::HAICR_AddFrameFromDIB(HDIB dib, const std::string& name, int32_t list)
{
    if (dib == 0)
        return false;
    return HAICR_AddFrameFromBuf(ImageBuf_FromDIB(dib), name, list);
}

bool HaiEditorPage::HAICR_AddPNG(const std::string& path, int32_t list)
{
    // This method owns the DIB it reads, so it is freed below whether or not the frame was
    // accepted.
    const HDIB dib = Editor_ReadPNG(path);
    if (dib == 0)
        return false;
    const bool added = HAICR_AddFrameFromDIB(dib, GetFileName(path), list);
    VXGF_DIB_Free(dib);
    return added;
}

// The frames are emptied before FrameList is reset, so a hook called during the reset sees a count
// of 0. The exchange list is not touched. There is no busy check, because opening a file calls
// this while it holds the flag.
void HaiEditorPage::HAICR_Clear()
{
    m_HAIFrames.clear();
    m_sHAIFile.clear();
    frames.Reset();
    // -1 matches no frame, so the picture is only blanked.
    HAICR_DrawFrame(-1);
    HAICR_UpdateControls();
    HAICR_ShowFrameCount();
    HAICR_ShowSize();
}

// The strip's count and size describe the main list, so they need no update here.
void HaiEditorPage::HAICR_Clear2()
{
    m_HAIFrames2.clear();
    lstHAICR_List2->Clear();
    lstHAICR_List2->Refresh();
    HAICR_DrawFrame2(-1);
    HAICR_UpdateControls();
}

// --- Open and save --------------------------------------------------------------------------------

void HaiEditorPage::cmdHAICR_OpenHAI_Click()
{
    // Reads the whole file first and replaces the main list only if at least one frame came out. A
    // cancelled dialog changes nothing.
    if (m_bHAIBusy)
        return;
    const std::optional<std::string> chosen = Editor_AskOpen(f, kHAIFilter, m_sHAIFile);
    if (!chosen)
        return;
    const std::string path = *chosen;
    {
        // The inner block limits how long the guard lives: it is gone before the file name and
        // folder are stored.
        BusyGuard busy(m_bHAIBusy, [this] { HAICR_UpdateControls(); });
        ByteBuf buf;
        // The memory the frames would take is judged from the file's bytes before HAI_Read decodes
        // them.
        if (Editor_LoadFile(path, buf) && Editor_FramesFit(HAI_EditBytes(buf))) {
            // Read aside: the list changes only when the file gave frames.
            std::vector<ImageBuf> read;
            const int32_t n = HAI_Read(buf, read);
            buf = {};
            if (n < 1) {
                Msg_Error("Invalid or crypted file.");
            } else {
                // Must come before the move below, or it would wipe the frames just read.
                HAICR_Clear();
                m_HAIFrames = std::move(read);
                const std::string name = GetFileName(path);
                int32_t rows = 0;
                // All frames are already in place while the rows are added one by one, and the
                // yield lets a close arrive in between. After a close at row 40 of 100, rows is 40
                // and the frames are cut to match.
                for (; rows < n && !f.m_bClosing; ++rows) {
                    lstHAICR_List->AddItem(name + " (" + FormatZero(rows, 3) + ")", -1, {}, false);
                    Work_YieldThrottled();
                }
                // A close cut the rows short: the frames follow the rows.
                m_HAIFrames.resize(static_cast<size_t>(rows));
                // One refresh after the loop shows all the rows at once.
                lstHAICR_List->Refresh();
                lstHAICR_List->SetListIndex(0);
                // These rows were added straight to the list box and not through frames.AppendRow,
                // so the slider range has to be brought up to date by hand.
                frames.SyncMax();
                HAICR_ShowFrameCount();
                HAICR_ShowSize();
            }
        }
    }
    // Stored after the block because HAICR_Clear empties m_sHAIFile on the way.
    m_sHAIFile = GetFileName(path);
    g_Options.OpenDir = GetPath(path);
}

void HaiEditorPage::cmdHAICR_SaveHAI_Click()
{
    // Save is disabled in both cases, but the handler keeps its own check.
    if (m_bHAIBusy || FrameCount() < 1)
        return;
    const std::optional<std::string> chosen = Editor_AskSave(f, kHAIFilter, m_sHAIFile);
    if (!chosen)
        return;
    const std::string path = *chosen;
    {
        BusyGuard busy(m_bHAIBusy, [this] { HAICR_UpdateControls(); });
        ByteBuf out;
        // Frames of one form (an opened file's) are written as they are; a mixed list
        // is brought into the editor's form, the list itself left as it is.
        bool written = HAI_Write(out, m_HAIFrames, FrameCount());
        // An opened file with frames of 200 x 200 can be written as it is. With one PNG added, the
        // list mixes 200 and 128, the first attempt fails, and copies normalised to 128 x 128 are
        // written instead.
        if (!written) {
            std::vector<ImageBuf> normal;
            normal.reserve(m_HAIFrames.size());
            for (const ImageBuf& fr : m_HAIFrames)
                normal.push_back(HAICR_Normalise(fr));
            written = HAI_Write(out, normal, static_cast<int32_t>(normal.size()));
        }
        // Gets the outcome together with the bytes, so a failure of both attempts is dealt with
        // there too.
        Editor_SaveResult(path, written, out);
    }
    m_sHAIFile = GetFileName(path);
    g_Options.OpenDir = GetPath(path);
}

// --- Adding, dropping, copying, removing -----------------------------------------------------------

void HaiEditorPage::cmdHAICR_Add_Click(int32_t index)
{
    // index is the target list, 0 main and 1 exchange, and is passed on unchanged as the list
    // argument.
    if (m_bHAIBusy)
        return;
    const std::optional<std::vector<std::string>> chosen = Editor_AskOpenMany(f, kPNGFilter);
    if (!chosen)
        return;
    const std::vector<std::string> files = *chosen;
    {
        BusyGuard busy(m_bHAIBusy, [this] { HAICR_UpdateControls(); });
        // Playback must not step through the frames while the loop yields and the list grows.
        frames.StopPlay();
        const size_t n = files.size();
        // n stays fixed, so the total in the progress text does not move.
        for (size_t k = 0; k < n && !f.m_bClosing; ++k) {
            // The result is ignored on purpose of the count: a PNG that can't be read adds no row,
            // yet the progress still runs to n / n.
            HAICR_AddPNG(files[k], index);
            SetInfo(Progress(kAdding, k + 1, n));
            // Lets the window repaint and take input; the busy flag is what keeps other commands
            // out meanwhile.
            Work_Yield();
        }
        SetInfo("|");
    }
    if (!files.empty())
        g_Options.OpenDir = GetPath(files.front());
}

void HaiEditorPage::lstHAICR_OLEDragDrop(const DataObject& data, int32_t list)
{
    // Disabled buttons do not stop a drop on the list box, so the busy flag is tested here.
    if (!data.GetFormat(DataObject::vbCFFiles) || m_bHAIBusy)
        return;
    // A copy, so the loop does not depend on the drop's data object while it yields.
    const std::vector<std::string> files = data.files;
    BusyGuard busy(m_bHAIBusy, [this] { HAICR_UpdateControls(); });
    // Only the main list is played, so a drop on the exchange list lets playback go on.
    if (list == 0)
        frames.StopPlay();
    const size_t n = files.size();
    for (size_t k = 0; k < n && !f.m_bClosing; ++k) {
        // A path that doesn't exist is skipped but still counted in the progress.
        if (FileExists(files[k]))
            HAICR_AddPNG(files[k], list);
        SetInfo(Progress(kAdding, k + 1, n));
        Work_Yield();
    }
    SetInfo("|");
}

void HaiEditorPage::cmdHAICR_Copy_Click()
{
    const int32_t i = lstHAICR_List->ListIndex();
    // The pixels come from the vector and the caption from the row, so the index must be valid in
    // both. No selection gives -1 and does nothing.
    if (i < 0 || i >= FrameCount() || i >= lstHAICR_List->ListCount())
        return;
    // The source frame stays in its list; a normalised copy is appended to the other.
    HAICR_AddFrameFromBuf(m_HAIFrames[static_cast<size_t>(i)], lstHAICR_List->List(i), 1);
}

void HaiEditorPage::cmdHAICR_Copy2_Click()
{
    const int32_t i = lstHAICR_List2->ListIndex();
    if (i < 0 || i >= FrameCount2() || i >= lstHAICR_List2->ListCount())
        return;
    HAICR_AddFrameFromBuf(m_HAIFrames2[static_cast<size_t>(i)], lstHAICR_List2->List(i), 0);
}

void HaiEditorPage::cmdHAICR_CopyAll_Click() { CopyAll(1); }

void HaiEditorPage::cmdHAICR_CopyAll2_Click() { CopyAll(0); }

// target is the list that receives: 1 copies main to exchange, anything else exchange to main.
void HaiEditorPage::CopyAll(int32_t target)
{
    if (m_bHAIBusy)
        return;
    // A reference, not a copy. It stays valid because the appends go to the other vector.
    const std::vector<ImageBuf>& source = target == 1 ? m_HAIFrames : m_HAIFrames2;
    XP_ListBox& rows = target == 1 ? *lstHAICR_List : *lstHAICR_List2;
    const size_t n = source.size();
    if (n == 0)
        return;
    BusyGuard busy(m_bHAIBusy, [this] { HAICR_UpdateControls(); });
    // n is the count at the start, for the progress total; the live size is tested as well because
    // each pass yields.
    for (size_t i = 0; i < n && i < source.size() && !f.m_bClosing; ++i) {
        HAICR_AddFrameFromBuf(source[i], rows.List(static_cast<int32_t>(i)), target);
        SetInfo(Progress(kCopying, i + 1, n));
        Work_Yield();
    }
    SetInfo("|");
}

// Frame and row are removed at the same index to keep the two in step, with the picture blanked in
// between.
void HaiEditorPage::cmdHAICR_Remove2_Click()
{
    const int32_t i = lstHAICR_List2->ListIndex();
    if (lstHAICR_List2->ListCount() == 0 || i < 0 || i >= FrameCount2())
        return;
    m_HAIFrames2.erase(m_HAIFrames2.begin() + i);
    HAICR_DrawFrame2(-1);
    lstHAICR_List2->RemoveItem(i);
    const int32_t left = lstHAICR_List2->ListCount();
    // The row that took the removed one's place is selected, or the new last row. Of three rows,
    // removing row 0 selects 0 again and removing row 2 selects 1. An emptied list keeps the blank
    // picture.
    if (left > 0)
        lstHAICR_List2->SetListIndex(i < left ? i : i - 1);
    HAICR_UpdateControls();
}

void HaiEditorPage::lstHAICR_List2_Click()
{
    const int32_t row = lstHAICR_List2->ListIndex();
    if (row >= 0)
        HAICR_DrawFrame2(row);
}

// --- Hand-offs ------------------------------------------------------------------------------------

HandoffTarget HaiEditorPage::HAICR_HandoffTarget()
{
    // Holds a pointer to the busy flag and lambdas that capture this, so it must not outlive the
    // page. Frames are added to list 0, the main list, at 128 * 128 + 1024 = 17408 bytes each.
    HandoffTarget t;
    t.busy = &m_bHAIBusy;
    t.enabling = [this] { HAICR_UpdateControls(); };
    t.add = [this](HDIB dib, const std::string& name) { return HAICR_AddFrameFromDIB(dib, name, 0); };
    t.setInfo = [this](const std::string& text) { SetInfo(text); };
    t.progress = kAdding;
    t.showPage = [this] { f.SelectPage(kPageHAIEditor); };
    // Whatever its size, a frame is kept as indexes of 128 x 128 and a palette.
    t.frameBytes = [](int32_t, int32_t) { return int64_t{kHaiSide} * kHaiSide + kHaiPaletteBytes; };
    return t;
}

void HaiEditorPage::cmdCopyHAICR_Click() { Handoff_Current(handoffSource, HAICR_HandoffTarget()); }

// Also takes the closing flag, since a run over all frames can be cut short by a close.
void HaiEditorPage::cmdCopyHAICRAll_Click() { Handoff_All(handoffSource, HAICR_HandoffTarget(), f.m_bClosing); }

// --- Drawing --------------------------------------------------------------------------------------

void HaiEditorPage::HAICR_DrawIndexed(PictureBox& picture, const ImageBuf& frame)
{
    // Frames are stored as indexes or as 32-bit pixels; both are drawn from a temporary 32-bit
    // copy, at their own size from the top left corner. A frame that can't be converted draws
    // nothing.
    const ImageBuf px = HAICR_To32(frame);
    if (px.Width < 1)
        return;
    VXGF_DrawBufGDI_32(picture.hDC(), 0, 0, px.Buf.data(), px.Buf.size(), px.Width, px.Height);
}

void HaiEditorPage::HAICR_DrawFrame(int32_t i)
{
    if (!bound_)
        return;
    // Cleared first, so an index out of range, such as -1, leaves a blank picture and not the last
    // frame.
    picHAICR_Picture->Cls();
    if (i >= 0 && i < FrameCount())
        HAICR_DrawIndexed(*picHAICR_Picture, m_HAIFrames[static_cast<size_t>(i)]);
    picHAICR_Picture->Refresh();
    // Both labels go by frames.Current(), not by i.
    HAICR_ShowFrameCount();
    HAICR_ShowSize();
}

void HaiEditorPage::HAICR_DrawFrame2(int32_t i)
{
    if (!bound_)
        return;
    picHAICR_Picture2->Cls();
    if (i >= 0 && i < FrameCount2())
        HAICR_DrawIndexed(*picHAICR_Picture2, m_HAIFrames2[static_cast<size_t>(i)]);
    picHAICR_Picture2->Refresh();
}

void HaiEditorPage::HAICR_Redraw() { HAICR_DrawFrame(frames.Current()); }

void HaiEditorPage::HAICR_Redraw2()
{
    // Unlike the other methods this one tests the pointer, which is null until Bind. With no row
    // selected the picture is left as it is.
    const int32_t row = lstHAICR_List2 ? lstHAICR_List2->ListIndex() : -1;
    if (FrameCount2() > 0 && row >= 0)
        HAICR_DrawFrame2(row);
}

void HaiEditorPage::HAICR_ShowFrameCount()
{
    if (!bound_)
        return;
    const int32_t n = FrameCount();
    // The current index counts from 0 and is shown from 1: index 2 of 5 frames gives "Кадры: 3 /
    // 5". It is widened to 64 bits before the addition so that it can't overflow.
    lblHAICR_Frames->SetCaption(n == 0 ? std::string("Кадры: 0")
                                       : "Кадры: " + std::to_string(int64_t{frames.Current()} + 1) + " / " +
                                             std::to_string(n));
}

void HaiEditorPage::HAICR_ShowSize()
{
    if (!bound_)
        return;
    const int32_t c = frames.Current();
    // The size shown without a current frame. An opened file's frame shows its own size, which can
    // differ from 128 x 128.
    int32_t w = kHaiSide, h = kHaiSide;
    if (c >= 0 && c < FrameCount()) {
        w = m_HAIFrames[static_cast<size_t>(c)].Width;
        h = m_HAIFrames[static_cast<size_t>(c)].Height;
    }
    lblHAICR_Size->SetCaption("|  " + std::to_string(w) + " x " + std::to_string(h));
}
