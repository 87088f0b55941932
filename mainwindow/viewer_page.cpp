/*
 * Takes a file or archive entry through closing, decoding and showing, then keeps the picture,
 * toolbar and status line in step with the record in m_File. Load drives that path with m_bBusy
 * set, and the playback, toolbar and loading code test this flag to keep out of a half-changed
 * preview. Playback does not draw directly: tmrAnim moves the slider, the slider's change stores
 * the frame and arms tmrDraw, and tmrDraw draws it. Zoom steps change m_lZoom and draw at once.
 * Bind must run before the handlers, since many of them use the control pointers untested.
 */
#include "mainwindow/viewer_page.h"

#include <QCoreApplication>

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "controls/xp_slider.h"
#include "formats/plugins.h"
#include "mainwindow/file_drop.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/preview_rules.h"
#include "mainwindow/status_text.h"
#include "platform/graphics/vxgf.h"
#include "platform/ui/controls.h"
#include "platform/ui/timers.h"
#include "resources/frm_res.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/options.h"
#include "services/sound.h"
#include "services/ui/ddraw.h"
#include "services/ui/view_window.h"
#include "services/work.h"

namespace {

// Asks for a frame as well as the kind, because View_ShowFile measures frame 0 when this is true.
bool HasPictures(const PluginData& file)
{
    return file.Kind == PluginKind::Pictures && file.Count >= 1;
}

// Bounded by the handles rather than Count, so a record whose Count is larger gives 0 instead of a
// read past the end. View_DrawCurFrame treats that 0 as nothing to draw.
HDIB FrameDib(const PluginData& file, int32_t frame)
{
    if (frame < 0 || static_cast<size_t>(frame) >= file.Handles.size())
        return 0;
    return file.Handles[static_cast<size_t>(frame)];
}

}  // namespace

StyleButton& ViewerPage::Button(const char* name) const { return f.Ctl<StyleButton>(name); }

void ViewerPage::Bind()
{
    picPictureBorder = &f.Ctl<PictureBox>("picPictureBorder");
    picPicture = &f.Ctl<PictureBox>("picPicture");
    sldFrame = &f.Ctl<XP_Slider>("sldFrame");
    tmrAnim = &f.Tmr("tmrAnim");
    tmrDraw = &f.Tmr("tmrDraw");
    lblInfo = &f.Ctl<Label>("lblInfo");
    lblSize = &f.Ctl<Label>("lblSize");
    lblFrames = &f.Ctl<Label>("lblFrames");
    lblZoom = &f.Ctl<Label>("lblZoom");
    cmdPlay = &Button("cmdPlay");
    cmdAlphaView = &Button("cmdAlphaView");
    cmdAbort = &Button("cmdAbort");
    cmdZoomIn = &Button("cmdZoomIn");
    cmdZoomOut = &Button("cmdZoomOut");

    // The form is the context object, so Qt drops these connections when it is destroyed. The
    // lambdas hold this page's pointer, so the page must live as long as the controls can signal.
    QObject::connect(cmdPlay, &StyleButton::Click, &f, [this] { cmdPlay_Click(); });
    QObject::connect(cmdZoomIn, &StyleButton::Click, &f, [this] { cmdZoomIn_Click(); });
    QObject::connect(cmdZoomOut, &StyleButton::Click, &f, [this] { cmdZoomOut_Click(); });
    QObject::connect(cmdAlphaView, &StyleButton::Click, &f, [this] { cmdAlphaView_Click(); });
    QObject::connect(&Button("cmdSavePNG"), &StyleButton::Click, &f, [this] { cmdSavePNG_Click(); });
    QObject::connect(&Button("cmdSaveJPG"), &StyleButton::Click, &f, [this] { cmdSaveJPG_Click(); });
    QObject::connect(&Button("cmdSaveAllPNG"), &StyleButton::Click, &f, [this] { cmdSaveAllPNG_Click(); });
    QObject::connect(cmdAbort, &StyleButton::Click, &f, [this] { cmdAbort_Click(); });
    QObject::connect(sldFrame, &XP_Slider::Change, &f, [this] { sldFrame_Change(); });
    QObject::connect(sldFrame, &XP_Slider::Scroll, &f, [this] { sldFrame_Scroll(); });
    QObject::connect(tmrAnim, &IntervalTimer::Timer, &f, [this] { tmrAnim_Timer(); });
    QObject::connect(tmrDraw, &IntervalTimer::Timer, &f, [this] { tmrDraw_Timer(); });
    QObject::connect(picPicture, &SurfaceWidget::MouseDown, &f,
                     [this](int16_t& b, int16_t& s, float& x, float& y) { picPicture_MouseDown(b, s, x, y); });
    QObject::connect(picPicture, &SurfaceWidget::MouseMove, &f,
                     [this](int16_t& b, int16_t& s, float& x, float& y) { picPicture_MouseMove(b, s, x, y); });
    QObject::connect(picPicture, &SurfaceWidget::MouseUp, &f,
                     [this](int16_t& b, int16_t& s, float& x, float& y) { picPicture_MouseUp(b, s, x, y); });
    QObject::connect(picPicture, &SurfaceWidget::OLEDragDrop, &f,
                     [this](DataObject& data, int32_t&, int16_t&, int16_t&, float&, float&) {
                         picPicture_OLEDragDrop(data);
                     });
    picPicture->SetOLEDropMode(1);
    // Set last: a draw or toolbar update asked for earlier returns at once instead of using a
    // pointer not yet filled.
    bound_ = true;
}

void ViewerPage::Layout()
{
    // The settings and the picture store are loaded by now.
    picPicture->SetBackColor(static_cast<uint32_t>(g_Options.BackColor1));
    cmdPlay->SetPicture(frmRes.imgPlay);
}

// Turns the timer off directly, not through cmdPlay_Click, so the button picture, the slider and
// the sound stream are not touched. The pointer test covers a call before Bind.
void ViewerPage::Abort()
{
    if (tmrAnim)
        tmrAnim->SetEnabled(false);
}

void ViewerPage::Unload()
{
    // One test covers both timers, as Bind sets them together. They stop before the record is
    // freed, so no tick can read its handles.
    if (tmrAnim) {
        tmrAnim->SetEnabled(false);
        tmrDraw->SetEnabled(false);
    }
    Plugin_Free(m_File);
    m_File = EmptyPluginData();
}

// --- Opening and closing --------------------------------------------------------------

void ViewerPage::View_OpenFile(const std::string& path)
{
    // Tested ahead of m_bBusy, so an archive opens even while a preview is loading; View_EndUnseen
    // does nothing in that case.
    if (IsPKGFile(path)) {
        // An archive goes to the browser; the preview keeps what it shows.
        View_EndUnseen();
        ArchiveBrowser& a = f.archive;
        a.m_sPkgDir.clear();
        a.m_sPkgName = GetFileName(path);
        a.m_sPkgPath = FixPath(path);
        a.m_lPkgError = 0;
        a.m_PkgRoot = {};
        PKG_Close(a.m_hPkg);
        int32_t error = 0;
        a.m_hPkg = PKG_Open(path, true, &error);
        if (a.m_hPkg) {
            a.m_PkgRoot = PKG_ReadTree(a.m_hPkg);
            a.PKG_ShowFolder("");
        } else {
            // Nothing of the archive is left to look current: a second try opens it again.
            a.PKG_Forget();
            // A failed open needs a nonzero code, because picPicture_OLEDragDrop reads 0 as
            // success. An error of 0 becomes 75, while 53 would stay 53.
            a.m_lPkgError = error ? error : 75;
        }
        return;
    }
    if (m_bBusy)
        return;
    // The lambda can hold path by reference because Load runs it before returning.
    Load([&path] { return Plugin_OpenFile(path); }, path);
    hasEntry_ = false;
}

void ViewerPage::View_OpenEntry(const std::string& pkgPath, const PKG_Item& item,
                                const std::function<PluginData()>& decode)
{
    if (m_bBusy)
        return;
    // Taken before the load: pkgPath may be the browser's own, which an archive opened during its yields changes.
    EntryId entry{pkgPath, item.FullPath, item.Offset};
    Load(decode, item.FullPath);
    // Marked after Load, since the View_CloseFile inside it clears hasEntry_. If decode throws, no
    // entry is marked.
    curEntry_ = std::move(entry);
    hasEntry_ = true;
}

bool ViewerPage::View_IsCurrentEntry(const std::string& pkgPath, const PKG_Item& item) const
{
    // hasEntry_ comes first because a close leaves curEntry_ filled with the last entry. The
    // offset tells apart two entries that share an inner path.
    return hasEntry_ && curEntry_.pkgPath == pkgPath && curEntry_.innerPath == item.FullPath &&
           curEntry_.offset == item.Offset;
}

void ViewerPage::Load(const std::function<PluginData()>& decode, const std::string& curFile)
{
    // The close frees the old record before decode runs, so the assignment to m_File below does
    // not overwrite live handles.
    View_CloseFile();
    // Busy and the key lock end with this scope, also when the decoder or the show
    // leaves early: the viewer must never stay locked.
    struct Release {
        ViewerPage& v;
        ~Release()
        {
            // On the normal path View_ShowFile has already cleared m_bBusy and unlocked the lists,
            // so nothing is left to do. The rest runs when an exception leaves Load before that
            // point.
            if (!v.m_bBusy)
                return;
            // The old file is gone: a click on it must open it again.
            v.m_sCurFile.clear();
            v.LockLists(false);
            v.m_bBusy = false;
            v.View_UpdateToolbar();
        }
    } release{*this};
    m_File = decode();
    m_sCurFile = curFile;
    View_ShowFile();
    // After the show: the viewer is free again while the box stands.
    if (!m_File.Error.empty()) {
        // Copied because another file opened while the box stands replaces m_File and its Error
        // string.
        const std::string error = m_File.Error;
        Msg_Error(error);
    }
}

void ViewerPage::View_EndUnseen()
{
    // Loading an empty record reuses the whole pipeline, so the playback stop, the free, the new
    // serial and the toolbar update keep their usual order.
    if (m_File.Kind == PluginKind::Sound && !m_bBusy)
        Load([] { return EmptyPluginData(); }, "");
}

void ViewerPage::LockLists(bool locked)
{
    if (f.lstFiles)
        f.lstFiles->SetLockKeyPress(locked);
    if (f.lstPKG)
        f.lstPKG->SetLockKeyPress(locked);
}

void ViewerPage::View_CloseFile()
{
    // Must come before m_bBusy is set, because cmdPlay_Click, which does the stopping, returns
    // while busy. It must also come before Plugin_Free, since stopping a sound uses its stream
    // handle.
    View_StopAnim();
    m_bBusy = true;
    View_UpdateToolbar();
    ++previewSerial_;
    m_lCurFrame = 0;
    if (sldFrame) {
        // The value goes back to 0 before the range shrinks to 0..1, so it is never above the
        // maximum. The slider is reset before Info_ShowFrames, which reads its text from it.
        sldFrame->SetValue(0);
        sldFrame->SetMax(1);
    }
    Plugin_Free(m_File);
    m_File = EmptyPluginData();
    hasEntry_ = false;
    Info_ShowType();
    Info_ShowSize(0);
    Info_ShowFrames();
    Info_ShowZoom();
    LockLists(true);
}

void ViewerPage::View_ShowFile()
{
    // Only pictures get a fitted zoom; a sound or an empty record leaves m_lZoom as it was.
    if (HasPictures(m_File))
        m_lZoom = View_FitZoom();
    // Frames count from 0, so five frames give a maximum of 4. A single frame keeps the 0..1 range
    // set by View_CloseFile, with the slider disabled.
    if (m_File.Count > 1 && sldFrame)
        sldFrame->SetMax(m_File.Count - 1);
    if (picPicture) {
        // Brings back a surface that the last picture enlarged or that was dragged, even when the
        // new record has nothing to draw.
        picPicture->SetBounds(0, 0, picPictureBorder->ScaleWidth(), picPictureBorder->ScaleHeight());
        picPicture->Cls();
        picPicture->SetMousePointer(0);
    }
    Info_ShowSize(0);
    Info_ShowFrames();
    Info_ShowZoom();
    View_DrawCurFrame();
    LockLists(false);
    // Cleared before the next two steps: View_UpdateToolbar would leave the tools disabled and
    // cmdPlay_Click would refuse to start.
    m_bBusy = false;
    View_UpdateToolbar();
    // No frame count is needed here, as cmdPlay_Click ignores a picture with fewer than two
    // frames.
    if ((g_Options.AutoPlayAnim && m_File.Kind == PluginKind::Pictures) ||
        (g_Options.AutoPlaySound && m_File.Kind == PluginKind::Sound))
        cmdPlay_Click();
}

int32_t ViewerPage::View_FitZoom()
{
    // Frame 0 alone decides the zoom, and the other frames are shown at the same one.
    const HDIB dib = FrameDib(m_File, 0);
    if (!picPictureBorder)
        return 100;
    return View_FitZoomFor(VXGF_DIB_GetWidth(dib), VXGF_DIB_GetHeight(dib), picPictureBorder->ScaleWidth(),
                           picPictureBorder->ScaleHeight(), g_Options.DrawStretch);
}

// --- Drawing --------------------------------------------------------------------------

void ViewerPage::View_DrawCurFrame()
{
    if (!bound_)
        return;
    Info_ShowType();
    picPicture->Cls();
    if (m_File.Kind == PluginKind::Pictures && m_lCurFrame >= 0 && m_lCurFrame < m_File.Count &&
        FrameDib(m_File, m_lCurFrame)) {
        // cmdZoomOut_Click below calls this method again at the smaller zoom, so failures nest. If
        // 400 and 300 fail and 200 can be drawn, drawFailures_ grows by 2. The chain ends at 12 at
        // the latest, where zooming out returns without a draw.
        if (!DrawFrame()) {
            ++drawFailures_;
            // Playback would bring the box back on every tick.
            View_StopAnim();
            // Back one step first, so the box stands over the picture it leaves shown.
            cmdZoomOut_Click();
            Msg_Error(kMsgCantZoom);
        }
        Info_ShowSize(m_lCurFrame);
        Info_ShowZoom();
    } else {
        frmView_Get().View_DrawDIB(0);
    }
}

bool ViewerPage::DrawFrame()
{
    const HDIB dib = FrameDib(m_File, m_lCurFrame);
    const int32_t bw = picPictureBorder->ScaleWidth(), bh = picPictureBorder->ScaleHeight();
    const FramePlacement p = View_PlaceFrame(VXGF_DIB_GetWidth(dib), VXGF_DIB_GetHeight(dib), m_lZoom, bw, bh);
    // Tested before the sizes are narrowed to int and the surface is made. A refusal leaves an
    // empty picture of the border's size, and the false return makes the caller step the zoom
    // back.
    if (!View_SurfaceAllowed(p.surfaceW, p.surfaceH)) {
        picPicture->SetBounds(0, 0, bw, bh);
        picPicture->Cls();
        picPicture->SetMousePointer(0);
        frmView_Get().View_DrawDIB(0);
        return false;
    }
    const int w = static_cast<int>(p.surfaceW), h = static_cast<int>(p.surfaceH);
    picPicture->SetBounds(0, 0, w, h);
    if (picPicture->Image().width() != w || picPicture->Image().height() != h)
        return false;  // the pixels could not be had
    picPicture->Cls();
    if (p.Draggable()) {
        picPicture->SetMouseIcon(Drag_Hands().open);
        picPicture->SetMousePointer(99);
    } else {
        picPicture->SetMousePointer(0);
    }
    frmView_Get().View_DrawDIB(dib);
    // The page skips its own drawing when the floating view is on and set to draw alone, when
    // another page is current, or when the scaled frame has no area. Each of these still returns
    // true, so none counts as a failed zoom.
    if (!(g_bAlphaView && g_Options.ViewDrawOnly) && f.browser.m_lCurPage == kPageViewer && p.w > 0 && p.h > 0) {
        DrawDibStretched(picPicture->hDC(), static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), dib,
                         static_cast<int32_t>(p.w), static_cast<int32_t>(p.h),
                         static_cast<uint32_t>(g_Options.BackColor2));
        picPicture->Refresh();
    }
    return true;
}

// --- Toolbar ----------------------------------------------------------------------------

void ViewerPage::View_UpdateToolbar()
{
    if (!bound_)
        return;
    const PluginKind k = m_File.Kind;
    const int32_t n = m_File.Count;
    const bool b = m_bBusy;
    const bool noSound = k != PluginKind::Sound;
    // The kind is tested too, so a sound gets no picture tools whatever its Count is.
    const bool frames = noSound && n >= 1;
    cmdZoomIn->SetEnabled(frames && !b && m_lZoom < kZoomMax);
    cmdZoomOut->SetEnabled(frames && !b && m_lZoom >= kZoomOutMin);
    for (const char* name : {"cmdAlphaView", "cmdSavePNG", "cmdSaveJPG"})
        Button(name).SetEnabled(frames && !b);
    Button("cmdSaveAllPNG").SetEnabled(n >= 2 && !b);
    // These are hidden without frames, so their enabling below needs only the busy test, plus two
    // frames for the All buttons. With one frame, cmdCopyGAICR can be used and cmdCopyGAICRAll is
    // shown disabled.
    static const char* const kCopies[] = {"cmdCopyGICR",     "cmdCopyGAICR",  "cmdCopyGAICRAll", "cmdCopyHAICR",
                                          "cmdCopyHAICRAll", "cmdCopyAnimCR", "cmdCopyAnimCRAll"};
    for (const char* name : kCopies)
        Button(name).setVisible(frames);
    for (const char* name : {"cmdCopyGICR", "cmdCopyGAICR", "cmdCopyHAICR", "cmdCopyAnimCR"})
        Button(name).SetEnabled(!b);
    for (const char* name : {"cmdCopyGAICRAll", "cmdCopyHAICRAll", "cmdCopyAnimCRAll"})
        Button(name).SetEnabled(n >= 2 && !b);
    cmdPlay->SetEnabled((n >= 2 || k == PluginKind::Sound) && !b);
    // The reverse of the other buttons: it can be used only while something is running.
    cmdAbort->SetEnabled(b);
    sldFrame->SetEnabled(n >= 2 && !b);
    picPicture->setEnabled(!b);
    const bool fileView = f.cmdFileView[0] && f.cmdFileView[0]->Value();
    const bool archiveView = f.cmdFileView[1] && f.cmdFileView[1]->Value();
    Button("cmdPacker").setVisible(fileView && f.lstFiles && !f.lstFiles->FolderName().empty());
    Button("cmdUnPacker").setVisible(fileView && f.lstFiles && IsPKGFile(f.lstFiles->FileName()));
    Button("cmdExtract").setVisible(archiveView);
    Button("cmdPacker").SetEnabled(!b);
    Button("cmdUnPacker").SetEnabled(!b);
    // An index below 1 leaves the button disabled, so the list's first row does not count as a
    // choice.
    Button("cmdExtract").SetEnabled(f.lstPKG && f.lstPKG->ListIndex() >= 1 && !b);
}

// Weighs the zoom alone, without frames or busy. A failed first draw can come through here while
// busy; View_ShowFile then runs View_UpdateToolbar, which applies the full rules.
void ViewerPage::View_UpdateZoomButtons()
{
    Info_ShowZoom();
    cmdZoomIn->SetEnabled(m_lZoom < kZoomMax);
    cmdZoomOut->SetEnabled(m_lZoom >= kZoomOutMin);
}

void ViewerPage::View_StopAnim()
{
    // cmdPlay_Click is a toggle, so without the Enabled test this would start playback that was
    // not running.
    if (tmrAnim && tmrAnim->Enabled())
        cmdPlay_Click();
}

std::string ViewerPage::View_FrameFileName(const std::string& path, int32_t frame) const
{
    return View_FrameFileNameFor(path, frame, m_File.Count);
}

// --- Status line --------------------------------------------------------------------------

void ViewerPage::Info_ShowType()
{
    if (lblInfo)
        lblInfo->SetCaption(Info_TypeText(m_File, m_lCurFrame));
}

void ViewerPage::Info_ShowSize(int32_t frame)
{
    if (lblSize)
        lblSize->SetCaption(Info_SizeText(m_File, frame));
}

// Reads the slider, not m_lCurFrame, so sldFrame_Scroll can call it before storing the new frame.
// Testing the label is enough for both controls, as Bind sets them together.
void ViewerPage::Info_ShowFrames()
{
    if (lblFrames)
        lblFrames->SetCaption(Info_FramesText(m_File, sldFrame->Value(), sldFrame->Max()));
}

void ViewerPage::Info_ShowZoom()
{
    if (lblZoom)
        lblZoom->SetCaption(Info_ZoomText(m_File, m_lZoom));
}

// Shares lblFiles with Info_ShowFileSize, so whichever is called last is what the label shows.
void ViewerPage::Info_ShowFileCount(int64_t count)
{
    if (f.lblFiles)
        f.lblFiles->SetCaption(Info_FileCountText(count));
}

void ViewerPage::Info_ShowFileSize(int64_t size, int64_t count)
{
    if (f.lblFiles)
        f.lblFiles->SetCaption(Info_FileSizeText(size, count));
}

// --- Playback and zoom ----------------------------------------------------------------------

void ViewerPage::cmdPlay_Click()
{
    if ((m_File.Count < 2 && m_File.Kind != PluginKind::Sound) || m_bBusy)
        return;
    const bool sound = m_File.Kind == PluginKind::Sound;
    const HSTREAM stream = sound && !m_File.Handles.empty() ? m_File.Handles[0] : 0;
    // The timer's state is the playing state for sounds as well: there it does not advance frames
    // but watches for the end of the stream.
    tmrAnim->SetEnabled(!tmrAnim->Enabled());
    if (tmrAnim->Enabled()) {
        cmdPlay->SetPicture(frmRes.imgStop);
        // Locked during playback, when tmrAnim_Timer moves the slider itself.
        sldFrame->SetEnabled(false);
        if (sound) {
            Sound_SetVolume(stream, g_Options.SoundVolume);
            Sound_Play(stream);
        }
    } else {
        cmdPlay->SetPicture(frmRes.imgPlay);
        if (!sound)
            sldFrame->SetEnabled(true);
        else
            Sound_Stop(stream);
    }
}

void ViewerPage::tmrAnim_Timer()
{
    if (m_File.Kind == PluginKind::Sound) {
        const HSTREAM stream = m_File.Handles.empty() ? 0 : m_File.Handles[0];
        // Set again on each tick, so a change to the volume option is heard while the sound plays.
        Sound_SetVolume(stream, g_Options.SoundVolume);
        // The stream has ended by itself. The timer is still on, so the toggle turns it off and
        // puts the play picture back.
        if (!Sound_IsPlaying(stream))
            cmdPlay_Click();
        return;
    }
    // The modulo wraps the last frame to the first: with Max 4 there are 5 frames, and value 4
    // gives 5 % 5 = 0. Widening to 64 bits keeps Max + 1 from overflowing.
    const int64_t frames = static_cast<int64_t>(sldFrame->Max()) + 1;
    sldFrame->SetValue(static_cast<int32_t>((sldFrame->Value() + 1) % frames));
}

void ViewerPage::sldFrame_Change() { sldFrame_Scroll(); }

void ViewerPage::sldFrame_Scroll()
{
    // The slider can also change while the record is empty, when there is no frame to select.
    if (m_File.Count == 0)
        return;
    Info_ShowFrames();
    m_lCurFrame = sldFrame->Value();
    // Drawing waits for the timer, so several slider moves before its tick cost one draw, of the
    // latest frame.
    tmrDraw->SetEnabled(true);
}

void ViewerPage::tmrDraw_Timer()
{
    // Turned off first, making the timer fire once per request. A draw that fails shows a box, and
    // ticks during it would start the draw again.
    tmrDraw->SetEnabled(false);
    View_DrawCurFrame();
}

void ViewerPage::cmdZoomIn_Click()
{
    // Steps through 12, 25, 50 and 100, then by hundreds. A fitted zoom between steps joins at the
    // next one up: 37 goes to 50. The limit kZoomMax is kept by disabling the button, not here.
    if (m_lZoom < 12)
        m_lZoom = 12;
    else if (m_lZoom < 25)
        m_lZoom = 25;
    else if (m_lZoom < 50)
        m_lZoom = 50;
    else if (m_lZoom < 100)
        m_lZoom = 100;
    else
        m_lZoom += 100;
    View_UpdateZoomButtons();
    picPicture->move(0, 0);
    View_DrawCurFrame();
}

void ViewerPage::cmdZoomOut_Click()
{
    // Nothing lies below 12, and this return also ends the retries of View_DrawCurFrame. From 200
    // the steps are 100, 50, 25 and 12; a fitted 37 goes to 25.
    if (m_lZoom <= 12)
        return;
    if (m_lZoom > 100)
        m_lZoom -= 100;
    else if (m_lZoom > 50)
        m_lZoom = 50;
    else if (m_lZoom > 25)
        m_lZoom = 25;
    else
        m_lZoom = 12;
    View_UpdateZoomButtons();
    picPicture->move(0, 0);
    View_DrawCurFrame();
}

void ViewerPage::cmdAlphaView_Click()
{
    if (!bound_)
        return;
    // Set before the redraw, because DrawFrame reads it to decide whether the page draws the frame
    // itself.
    g_bAlphaView = cmdAlphaView->Value() && f.isVisible() && f.WindowState() != Form::vbMinimized;
    View_DrawCurFrame();
}

// Only raises the flag. A running job has to test it, as cmdSaveAllPNG_Click does after each
// frame, and clear it when done.
void ViewerPage::cmdAbort_Click() { g_bAbort = true; }

// --- The picture ------------------------------------------------------------------------------

void ViewerPage::picPicture_MouseDown(int16_t button, int16_t, float x, float y)
{
    Drag_MouseDown(*picPicture, m_Drag, button, x, y);
}

void ViewerPage::picPicture_MouseMove(int16_t button, int16_t, float x, float y)
{
    Drag_MouseMove(*picPicture, *picPictureBorder, m_Drag, button, x, y);
}

void ViewerPage::picPicture_MouseUp(int16_t button, int16_t, float, float)
{
    // A release that Drag_MouseUp accepts gives the focus back to the current list, so the keys
    // work there again.
    if (Drag_MouseUp(*picPicture, m_Drag, button))
        f.FocusCurrentList();
}

void ViewerPage::picPicture_OLEDragDrop(DataObject& data)
{
    const std::string file = Drop_FileToOpen(data);
    if (file.empty())
        return;
    View_OpenFile(file);
    // For other files Load has already shown any decoding error. View_OpenFile only records an
    // archive's error, so it is told from here.
    if (!IsPKGFile(file))
        return;
    if (f.archive.m_lPkgError == 0) {
        // The archive view is selected before PKG_TellUnlisted runs, so the new listing is in
        // front by then.
        f.SelectView(1);
        f.archive.PKG_TellUnlisted();
    } else
        Msg_FileError(f.archive.m_lPkgError);
}
