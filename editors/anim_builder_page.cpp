/*
 * Collects frames of one size in m_AnimFrames and builds from them a second set, m_AnimGenFrames,
 * where each frame after the first is computed from a source frame and its predecessor. Frames
 * come from the file dialog, a drop or a hand-off, and all pass through AnimCR_AddFrameFromDIB;
 * the built set goes out as PNG files or into the GAI editor. m_bAnimGenerated chooses which set
 * is drawn and opens the two outputs, while the sources are locked against edits. Long loops yield
 * between frames, so handlers test Idle() before touching either set. Bind has to run first,
 * because it fills the control pointers.
 */
#include "editors/anim_builder_page.h"

#include <algorithm>
#include <cerrno>

#include "controls/open_dialog.h"
#include "controls/save_dialog.h"
#include "controls/check_box.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_slider.h"
#include "editors/gai_editor_page.h"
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
#include "services/work.h"

namespace {

const char* const kRefusedDialog =
    "Некоторые файлы не были добавлены, т.к. они отлючатся размером от главного кадра.";
// A drop can bring files of any kind, so this text also names the format; the dialog filters for
// PNG.
const char* const kRefusedDrop =
    "Некоторые файлы не были добавлены, т.к. они отлючатся размером от главного кадра \r\n"
    "или не принадлежат к формату PNG.";
const char* const kGenBuild = "Выполнить";
const char* const kGenReturn = "Вернуть";

// Bytes of a frame at four bytes per pixel. The casts come before the multiplication: 30000 x
// 30000 x 4 is 3,600,000,000, too much for int32_t. Negative sizes would turn into huge values, so
// callers check the dimensions first.
size_t PixelBytes(int32_t w, int32_t h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }

} // namespace

// --- Binding and layout -------------------------------------------------------------------------

StyleButton& AnimBuilderPage::Button(const char* name, int index) const { return f.Ctl<StyleButton>(name, index); }

void AnimBuilderPage::Bind()
{
    lstAnimCR_List = &f.Ctl<XP_ListBox>("lstAnimCR_List");
    sldAnimCR_Slider = &f.Ctl<XP_Slider>("sldAnimCR_Slider");
    tmrAnimCR_Anim = &f.Tmr("tmrAnimCR_Anim");
    picAnimCR_Picture = &f.Ctl<PictureBox>("picAnimCR_Picture");
    picAnimCR_PictureBorder = &f.Ctl<PictureBox>("picAnimCR_PictureBorder");
    lblAnimCR_Frames = &f.Ctl<Label>("lblAnimCR_Frames");
    lblAnimCR_Size = &f.Ctl<Label>("lblAnimCR_Size");
    lblAnimCR_Info = &f.Ctl<Label>("lblAnimCR_Info");

    // The hooks let the shared list logic work on this page's frames. They capture this, so the
    // page has to outlive their use.
    FrameList::Hooks hooks;
    hooks.count = [this] { return FrameCount(); };
    hooks.drawFrame = [this](int32_t i) { AnimCR_DrawFrame(i); };
    hooks.enabling = [this] { AnimCR_UpdateControls(); };
    // Removing the last frame also resets the common size, so that AnimCR_ShowSize, called from
    // afterRemove, no longer shows the old one.
    hooks.eraseFrame = [this](int32_t i) {
        m_AnimFrames.erase(m_AnimFrames.begin() + i);
        if (m_AnimFrames.empty())
            m_lAnimWidth = m_lAnimHeight = 0;
    };
    hooks.swapFrames = [this](int32_t i, int32_t j) { std::swap(m_AnimFrames[i], m_AnimFrames[j]); };
    hooks.afterRemove = [this] {
        AnimCR_ShowFrameCount();
        AnimCR_ShowSize();
    };
    // The slider only draws here.
    hooks.enablingOnScroll = false;
    frames.Bind(*lstAnimCR_List, *sldAnimCR_Slider, Button("cmdAnimCR_Play"), *tmrAnimCR_Anim, std::move(hooks));

    // The form is the context object of each connection, so Qt drops the handlers when the form is
    // destroyed.
    auto click = [this](const char* name, int index, auto handler) {
        QObject::connect(&Button(name, index), &StyleButton::Click, &f, handler);
    };
    click("cmdAnimCR_Add", -1, [this] { cmdAnimCR_Add_Click(); });
    click("cmdAnimCR_Remove", -1, [this] { cmdAnimCR_Remove_Click(); });
    click("cmdAnimCR_MoveFrame", 0, [this] { cmdAnimCR_MoveFrame_Click(0); });
    click("cmdAnimCR_MoveFrame", 1, [this] { cmdAnimCR_MoveFrame_Click(1); });
    click("cmdAnimCR_Clean", -1, [this] { cmdAnimCR_Clean_Click(); });
    click("cmdAnimCR_Gen", -1, [this] { cmdAnimCR_Gen_Click(); });
    click("cmdAnimCR_AddGAI", -1, [this] { cmdAnimCR_AddGAI_Click(); });
    click("cmdAnimCR_SavePNG", -1, [this] { cmdAnimCR_SavePNG_Click(); });

    Editor_BindDrop(*lstAnimCR_List, f, [this](DataObject& data) { lstAnimCR_List_OLEDragDrop(data); });
    Editor_BindPictureMouse(*picAnimCR_Picture, f, std::bind_front(&AnimBuilderPage::picAnimCR_Picture_MouseDown, this),
                            std::bind_front(&AnimBuilderPage::picAnimCR_Picture_MouseMove, this), std::bind_front(&AnimBuilderPage::picAnimCR_Picture_MouseUp, this));
    // These two buttons are not rows of this page's Design table, hence the optional binding.
    Editor_BindOptionalClick(f, "cmdCopyAnimCR", [this] { cmdCopyAnimCR_Click(); });
    Editor_BindOptionalClick(f, "cmdCopyAnimCRAll", [this] { cmdCopyAnimCRAll_Click(); });

    handoffSource = f.ViewerFrames();
    // Set last: until then Resized, AnimCR_UpdateControls and AnimCR_DrawFrame return at once
    // instead of using pointers that are not filled yet.
    bound_ = true;
}

// Needs Bind to have run, as it uses the control pointers without a check.
void AnimBuilderPage::AnimCR_Layout()
{
    picAnimCR_Picture->SetBounds(0, 0, picAnimCR_PictureBorder->width(), picAnimCR_PictureBorder->height());
    Editor_SetButtonPictures(f, {
        {"cmdAnimCR_Add", -1, "EDIT_ADD"},     {"cmdAnimCR_Remove", -1, "EDIT_REMOVE"},
        {"cmdAnimCR_MoveFrame", 0, "EDIT_UP"}, {"cmdAnimCR_MoveFrame", 1, "EDIT_DOWN"},
        {"cmdAnimCR_Clean", -1, "EDIT_CLEAN"},
    });
    Button("cmdAnimCR_Play").SetPicture(frmRes.imgPlay);
    AnimCR_ShowFrameCount();
    AnimCR_ShowSize();
    AnimCR_UpdateControls();
}

void AnimBuilderPage::Resized()
{
    if (!bound_)
        return;
    // With frames present the redraw also places the picture again for the new border size.
    // Without them nothing would place it, so it is stretched over the border and cleared here.
    if (FrameCount() > 0) {
        AnimCR_Redraw();
    } else {
        picAnimCR_Picture->SetBounds(0, 0, picAnimCR_PictureBorder->width(), picAnimCR_PictureBorder->height());
        picAnimCR_Picture->Cls();
    }
}

void AnimBuilderPage::SetInfo(const std::string& text) { lblAnimCR_Info->SetCaption(text); }

void AnimBuilderPage::TellRefused(bool refused, const char* text)
{
    // No box is opened once the form is closing.
    if (refused && !f.m_bClosing)
        MsgBox(text, MsgIcon::Information, MsgButtons::OK, "Информация");
}

// --- Enabling -------------------------------------------------------------------------------------

void AnimBuilderPage::AnimCR_UpdateControls()
{
    if (!bound_)
        return;
    // Two conditions rule the page: g, the processed set is in use, and idle, no loop is running.
    // Editing the list needs !g, the outputs need g, and everything needs idle.
    const bool g = m_bAnimGenerated, idle = Idle();
    const int32_t n = FrameCount();
    Button("cmdAnimCR_AddGAI").SetEnabled(g && idle);
    Button("cmdAnimCR_SavePNG").SetEnabled(g && idle);
    // Unlike the other list commands this one stays available with a processed set, because
    // AnimCR_Clear drops both sets together.
    Button("cmdAnimCR_Clean").SetEnabled(idle);
    lstAnimCR_List->SetEnabled(idle);
    for (const char* name : {"cmdAnimCR_Add", "cmdAnimCR_Remove"})
        Button(name).SetEnabled(!g && idle);
    Button("cmdAnimCR_MoveFrame", 0).SetEnabled(!g && idle);
    Button("cmdAnimCR_MoveFrame", 1).SetEnabled(!g && idle);
    // A build compares neighbouring frames and playback needs something to change to, so one frame
    // is not enough for either.
    Button("cmdAnimCR_Gen").SetEnabled(n > 1 && idle);
    Button("cmdAnimCR_Play").SetEnabled(n > 1 && idle);
    // Also off during playback, so the user cannot move it while the frames are running.
    sldAnimCR_Slider->SetEnabled(n > 1 && !frames.Playing() && idle);
    picAnimCR_Picture->setEnabled(idle);
}

// --- Adding -------------------------------------------------------------------------------------------

bool AnimBuilderPage::AnimCR_AddFrameFromDIB(HDIB dib, const std::string& name)
{
    // The DIB stays the caller's: its pixels are copied into an ImageBuf, and AnimCR_AddPNG frees
    // its handle afterwards.
    if (dib == 0)
        return false;
    bool added = false;
    // The processed set is indexed by the sources: they change only while it is not in use.
    if (SourcesFree()) {
        const int32_t w = VXGF_DIB_GetWidth(dib), h = VXGF_DIB_GetHeight(dib);
        // Taken before the push below, after which the list is no longer empty and the size would
        // not be recorded.
        const bool first = m_AnimFrames.empty();
        // The first frame fixes the size and later ones must match it exactly: after a 64 x 48
        // frame, one of 64 x 47 is refused.
        if ((first && w >= 1 && h >= 1) || (!first && w == m_lAnimWidth && h == m_lAnimHeight)) {
            ImageBuf frame = ImageBuf_FromDIB(dib);
            // Confirms that the conversion gave a whole frame. A short buffer in the list would
            // later be handed to the build and the PNG writer.
            if (frame.Width == w && frame.Height == h && frame.Buf.size() == PixelBytes(w, h)) {
                m_AnimFrames.push_back(std::move(frame));
                if (first) {
                    m_lAnimWidth = w;
                    m_lAnimHeight = h;
                }
                // Follows the push so that the row number and the frame index stay equal.
                frames.AppendRow(name);
                added = true;
            }
        }
    }
    // Runs for refused frames too, so the controls and labels are right whatever the result.
    AnimCR_UpdateControls();
    AnimCR_ShowFrameCount();
    AnimCR_ShowSize();
    return added;
}

bool AnimBuilderPage::AnimCR_AddPNG(const std::string& path, bool& told)
{
    // told is set by the reader when it has already informed the user; AddLoop relies on it to
    // avoid a second message.
    const HDIB dib = Editor_ReadPNG(path, &told);
    if (dib == 0)
        return false;
    const bool added = AnimCR_AddFrameFromDIB(dib, GetFileName(path));
    VXGF_DIB_Free(dib);
    return added;
}

// Describes one adding run for Editor_AddFiles. The dialog and the drop share it and differ only
// in onlyFiles. The callbacks capture this alone, so the returned object does not depend on any
// local.
AddFilesLoop AnimBuilderPage::AddLoop(bool drop)
{
    AddFilesLoop loop;
    // A file refused for the memory left has said so: it is none of those refused for their size or kind.
    loop.add = [this](const std::string& path) {
        bool told = false;
        return AnimCR_AddPNG(path, told) || told;
    };
    loop.setInfo = [this](const std::string& text) { SetInfo(text); };
    loop.progress = g_sLang_AddingFrames;
    loop.onlyFiles = drop;
    return loop;
}

void AnimBuilderPage::cmdAnimCR_Add_Click()
{
    if (!SourcesFree() || !Idle())
        return;
    // An empty optional means nothing was chosen, and the page is left as it was.
    const std::optional<std::vector<std::string>> chosen = Editor_AskOpenMany(f, g_sLang_PNGFiles + " (*.png)|*.png");
    if (!chosen)
        return;
    const std::vector<std::string> files = *chosen;
    bool refused = false;
    {
        // The guard is limited to this block, so the page is no longer busy when the message box
        // opens.
        BusyGuard busy(m_bAnimBusy, [this] { AnimCR_UpdateControls(); });
        frames.StopPlay();
        refused = Editor_AddFiles(files, AddLoop(false), f.m_bClosing) > 0;
        SetInfo("|  ");
    }
    TellRefused(refused, kRefusedDialog);
    // The folder is remembered even if every file was refused; the save dialog starts in it as
    // well.
    if (!files.empty())
        g_Options.OpenDir = GetPath(files.front());
}

void AnimBuilderPage::lstAnimCR_List_OLEDragDrop(const DataObject& data)
{
    // Refused without a word while the page is busy or the processed set is in use.
    if (!data.GetFormat(DataObject::vbCFFiles) || !Idle() || !SourcesFree())
        return;
    // The loop works on its own copy of the list, not on the data object of the drop.
    const std::vector<std::string> files = data.files;
    bool refused = false;
    {
        BusyGuard busy(m_bAnimBusy, [this] { AnimCR_UpdateControls(); });
        frames.StopPlay();
        refused = Editor_AddFiles(files, AddLoop(true), f.m_bClosing) > 0;
        SetInfo("|  ");
    }
    TellRefused(refused, kRefusedDrop);
}

// --- List operations ---------------------------------------------------------------------------------

void AnimBuilderPage::cmdAnimCR_Remove_Click()
{
    if (SourcesFree() && Idle())
        frames.Remove();
}

void AnimBuilderPage::cmdAnimCR_MoveFrame_Click(int32_t index)
{
    if (SourcesFree() && Idle())
        frames.MoveFrame(index);
}

bool AnimBuilderPage::AnimCR_Clear()
{
    // Clearing while a loop runs would free frames that loop still reads. The result tells the
    // caller whether the page was emptied.
    if (!Idle())
        return false;
    m_AnimFrames.clear();
    m_AnimGenFrames.clear();
    frames.StopPlay();
    // The size and the flag are reset before the drawing and label calls below, which read them.
    // With no frames left, AnimCR_DrawFrame(0) only clears the picture.
    m_lAnimWidth = m_lAnimHeight = 0;
    m_bAnimGenerated = false;
    AnimCR_UpdateControls();
    AnimCR_DrawFrame(0);
    AnimCR_ShowFrameCount();
    AnimCR_ShowSize();
    frames.Reset();
    // A clear can come while the button offers the return to the sources, so the caption goes back
    // to the build text.
    Button("cmdAnimCR_Gen").SetCaption(kGenBuild);
    AnimCR_UpdateControls();
    return true;
}

// --- Building and the outputs -----------------------------------------------------------------------------

void AnimBuilderPage::cmdAnimCR_Gen_Click()
{
    // The button is a toggle: one press builds and shows the processed set, the next returns to
    // the sources.
    if (!Idle() || FrameCount() < 2)
        return;
    StyleButton& gen = Button("cmdAnimCR_Gen");
    // Going back only changes the flag and the caption. The processed frames stay in memory until
    // the next build or clear, but are no longer drawn and cannot be exported.
    if (m_bAnimGenerated) {
        gen.SetCaption(kGenBuild);
        m_bAnimGenerated = false;
    } else {
        frames.StopPlay();
        gen.SetCaption(kGenReturn);
        AnimCR_BuildFrames();
        // Set only after the build, so a repaint during its yields still draws the sources and not
        // half-finished frames.
        m_bAnimGenerated = true;
    }
    // Redraws the current position from the set just switched to.
    frames.Slider_Scroll();
    AnimCR_UpdateControls();
}

// Fills m_AnimGenFrames with one frame for each source, so both sets share the same indexes.
// m_bAnimBuilding covers the whole run, and AnimCR_UpdateControls is called right after it is set
// to disable the page before the first yield.
void AnimBuilderPage::AnimCR_BuildFrames()
{
    m_bAnimBuilding = true;
    AnimCR_UpdateControls();
    const int32_t n = FrameCount();
    // Adding enforces one common size, so the first frame speaks for all of them.
    const int32_t w = n > 0 ? m_AnimFrames[0].Width : 0, h = n > 0 ? m_AnimFrames[0].Height : 0;
    // Every frame at once, all blank: the sources cannot change while this runs.
    std::vector<ImageBuf> built(static_cast<size_t>(n));
    for (ImageBuf& fr : built) {
        fr.Width = w;
        fr.Height = h;
        fr.Buf.assign(PixelBytes(w, h), 0);
    }
    m_AnimGenFrames = std::move(built);
    // Starts at 1 because frame 0 has no predecessor and stays blank. With four sources, i runs
    // from 1 to 3 and the progress reads 1 / 3 to 3 / 3. If the form closes midway, the remaining
    // frames stay blank too.
    for (int32_t i = 1; i < n && !f.m_bClosing; ++i) {
        SetInfo("|  Создание фреймов: " + std::to_string(i) + " / " + std::to_string(n - 1));
        // These references live across the call only and stay valid because none of the vectors is
        // resized during the loop.
        DibPixels& dst = m_AnimGenFrames[static_cast<size_t>(i)].Buf;
        const DibPixels& prev = m_AnimFrames[static_cast<size_t>(i) - 1].Buf;
        const DibPixels& cur = m_AnimFrames[static_cast<size_t>(i)].Buf;
        VXGF_AnimFrame_Build_32(dst.data(), dst.size(), prev.data(), prev.size(), cur.data(), cur.size(), w, h);
        Work_Yield();
    }
    SetInfo("|");
    m_bAnimBuilding = false;
}

void AnimBuilderPage::cmdAnimCR_AddGAI_Click()
{
    // Copies the processed frames into the GAI editor as a new project. Both pages have to be
    // free, since one is read and the other emptied.
    GaiEditorPage& gai = f.GaiEditor();
    // The GAI project is not emptied under a loop of its own.
    if (!m_bAnimGenerated || !Idle() || gai.m_bGAIBusy)
        return;
    // Busy here too: a clear or a new build would free the frames the loop reads.
    BusyGuard busy(m_bAnimBusy, [this] { AnimCR_UpdateControls(); });
    // The copies replace the GAI project.
    if (!Editor_FramesFit(ImageBuf_Bytes(m_AnimGenFrames), ImageBuf_Bytes(gai.m_GAIFrames)) || !gai.GAICR_Clear())
        return;
    // Order matters: the memory check comes before GAICR_Clear, so a set that does not fit leaves
    // the existing GAI project untouched. Only after a successful clear are the width and height
    // written.
    gai.txtXY[2]->SetText(std::to_string(m_lAnimWidth));
    gai.txtXY[3]->SetText(std::to_string(m_lAnimHeight));
    f.SelectPage(kPageGAIEditor);
    {
        // A second guard, for the target page: its own commands must not change the project
        // between two added frames.
        BusyGuard gaiBusy(gai.m_bGAIBusy, [&gai] { gai.GAICR_UpdateControls(); });
        const size_t n = m_AnimGenFrames.size();
        // The closing flag is tested before each frame, so a form closed during a yield ends the
        // loop early.
        for (size_t i = 0; i < n && !f.m_bClosing; ++i) {
            gai.lblGAICR_Info->SetCaption("|  " + g_sLang_AddingFrames + std::to_string(i + 1) + " / " +
                                          std::to_string(n));
            gai.GAICR_AddFrameFromBuf(m_AnimGenFrames[i], "Buf_" + FormatZero(static_cast<int32_t>(i), 3));
            Work_Yield();
        }
        gai.chkGAICR_HaveBg->SetValue(1);
        gai.lblGAICR_Info->SetCaption("|");
    }
}

void AnimBuilderPage::cmdAnimCR_SavePNG_Click()
{
    if (!m_bAnimGenerated || !Idle())
        return;
    f.dlgSave->SetInitDir(g_Options.OpenDir);
    f.dlgSave->SetFileName("");
    f.dlgSave->SetFilter(g_sLang_PNGFiles + " (*.png)|*.png");
    if (!f.dlgSave->Show())
        return;
    // Copied out of the dialog before the loop, so later use of the shared dialog cannot change
    // the target.
    const std::string chosen = f.dlgSave->FileName();
    frames.StopPlay();
    int32_t failed = 0;
    int firstError = 0;  // the reason told for the run
    {
        BusyGuard busy(m_bAnimBusy, [this] { AnimCR_UpdateControls(); });
        const std::string folder = GetPath(chosen);
        const std::string title = GetFileTitle(chosen);
        // Joins folder and title with exactly one slash: "/a" and "walk" give "/a/walk", "/" and
        // "walk" give "/walk", and an empty folder leaves just the title.
        const std::string base =
            folder.empty() ? title : folder.back() == '/' ? folder + title : folder + "/" + title;
        const size_t n = m_AnimGenFrames.size();
        for (size_t i = 0; i < n && !f.m_bClosing; ++i) {
            SetInfo("|  " + g_sLang_SavingPNG + std::to_string(i + 1) + " / " + std::to_string(n));
            const ImageBuf& fr = m_AnimGenFrames[i];
            const HDIB dib = VXGF_Read_Buf(fr.Buf.data(), fr.Buf.size(), fr.Width, fr.Height, 32);
            const std::string path = base + "_" + FormatZero(static_cast<int32_t>(i), 3) + ".png";
            if (dib == 0 || !VXGF_Write_PNG_File(path.c_str(), dib)) {
                // Only the first failure is kept, while the loop goes on with the other frames.
                // errno is read here, before VXGF_DIB_Free can change it; 0 stands for a DIB that
                // could not be created, where errno says nothing about a write.
                if (failed++ == 0)
                    firstError = dib ? errno : 0;
            }
            if (dib != 0)
                VXGF_DIB_Free(dib);
            Work_Yield();
        }
        SetInfo("|");
    }
    // One word for the whole run, not one per frame.
    if (failed > 0 && !f.m_bClosing)
        Msg_WriteError(firstError);
}

// --- Hand-offs -----------------------------------------------------------------------------------------

HandoffTarget AnimBuilderPage::AnimCR_HandoffTarget(int32_t& refused)
{
    // Describes this page as the receiver of a hand-off. The add callback holds a reference to the
    // caller's refused counter, so the target must not be used after that variable is gone; both
    // callers pass it directly to a hand-off call.
    HandoffTarget t;
    t.busy = &m_bAnimBusy;
    t.enabling = [this] { AnimCR_UpdateControls(); };
    t.add = [this, &refused](HDIB dib, const std::string& name) {
        const bool added = AnimCR_AddFrameFromDIB(dib, name);
        // Adds 1 for a refused frame and 0 for an added one.
        refused += !added;
        return added;
    };
    t.setInfo = [this](const std::string& text) { SetInfo(text); };
    t.progress = "Добавление кадров: ";
    t.showPage = [this] { f.SelectPage(kPageAnimBuilder); };
    return t;
}

void AnimBuilderPage::cmdCopyAnimCR_Click()
{
    // The build holds its own flag: a hand-off during it is refused by the entry point.
    int32_t refused = 0;
    Handoff_Current(handoffSource, AnimCR_HandoffTarget(refused));
    // While the processed set is in use every frame is refused, whatever its size: no box then.
    TellRefused(refused > 0 && SourcesFree(), kRefusedDialog);
}

void AnimBuilderPage::cmdCopyAnimCRAll_Click()
{
    if (!SourcesFree()) {
        // Nothing could be added: the page is shown, no loop runs.
        f.SelectPage(kPageAnimBuilder);
        return;
    }
    int32_t refused = 0;
    // Takes the closing flag as well, as this variant loops over many frames and has to stop when
    // the form goes away.
    Handoff_All(handoffSource, AnimCR_HandoffTarget(refused), f.m_bClosing);
    TellRefused(refused > 0, kRefusedDialog);
}

// --- Drag-scrolling ---------------------------------------------------------------------------------------

void AnimBuilderPage::picAnimCR_Picture_MouseDown(int16_t button, int16_t, float x, float y)
{
    // The three mouse handlers share m_AnimCRDrag, which carries the drag from press to release.
    Drag_MouseDown(*picAnimCR_Picture, m_AnimCRDrag, button, x, y);
}

void AnimBuilderPage::picAnimCR_Picture_MouseMove(int16_t button, int16_t, float x, float y)
{
    // The border is passed too, being the window the picture is moved behind.
    Drag_MouseMove(*picAnimCR_Picture, *picAnimCR_PictureBorder, m_AnimCRDrag, button, x, y);
}

void AnimBuilderPage::picAnimCR_Picture_MouseUp(int16_t button, int16_t, float, float)
{
    Drag_MouseUp(*picAnimCR_Picture, m_AnimCRDrag, button);
}

// --- Showing the current frame ---------------------------------------------------------------------------

void AnimBuilderPage::AnimCR_ShowFrameCount()
{
    const int32_t n = FrameCount();
    // The position is shown from one: index 0 of 5 reads 1 / 5. The sum is made in 64 bits, so
    // adding one cannot overflow.
    lblAnimCR_Frames->SetCaption(n == 0 ? g_sLang_Frames + "0"
                                        : g_sLang_Frames + std::to_string(int64_t{frames.Current()} + 1) + " / " +
                                              std::to_string(n));
}

void AnimBuilderPage::AnimCR_ShowSize()
{
    // A size of zero, as after a clear, leaves only the separator.
    lblAnimCR_Size->SetCaption(m_lAnimWidth >= 1 && m_lAnimHeight >= 1
                                   ? "| " + std::to_string(m_lAnimWidth) + " x " + std::to_string(m_lAnimHeight)
                                   : std::string("|"));
}

void AnimBuilderPage::AnimCR_Redraw() { AnimCR_DrawFrame(frames.Current()); }

void AnimBuilderPage::AnimCR_DrawFrame(int32_t index)
{
    if (!bound_)
        return;
    PictureBox& pic = *picAnimCR_Picture;
    // Cleared before the checks, so an empty list or a bad index leaves a blank picture and not
    // the previous frame.
    pic.Cls();
    if (m_AnimFrames.empty())
        return;
    // Indexes mean the same in both sets, so switching sets keeps the position.
    const std::vector<ImageBuf>& set = m_bAnimGenerated ? m_AnimGenFrames : m_AnimFrames;
    // An index outside the set draws nothing, but the count label is still brought up to date.
    if (index < 0 || static_cast<size_t>(index) >= set.size()) {
        AnimCR_ShowFrameCount();
        return;
    }
    const ImageBuf& fr = set[static_cast<size_t>(index)];
    const FramePlace at = Editor_PlaceFrame(pic, *picAnimCR_PictureBorder, fr.Width, fr.Height);
    // The buffer must hold the whole frame, or drawing would read past its end. The dimensions are
    // tested first, because PixelBytes needs them positive.
    if (fr.Width >= 1 && fr.Height >= 1 && fr.Buf.size() >= PixelBytes(fr.Width, fr.Height)) {
        DrawBufFast(pic.hDC(), at.x, at.y, fr.Buf, fr.Width, fr.Height, static_cast<uint32_t>(g_Options.BackColor2));
        pic.Refresh();
    }
    AnimCR_ShowFrameCount();
}
