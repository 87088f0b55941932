#include "mainwindow/frm_main.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>

#include "controls/color_dialog.h"
#include "controls/file_list.h"
#include "controls/flat_progress_bar.h"
#include "controls/folder_dialog.h"
#include "controls/open_dialog.h"
#include "controls/save_dialog.h"
#include "controls/style_button.h"
#include "controls/xp_progress_bar.h"
#include "platform/fileio/save.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/termination.h"
#include "platform/ui/timers.h"
#include "platform/ui/yield.h"
#include "resources/frm_res.h"
#include "resources/resources.h"
#include "services/language.h"
#include "services/sound.h"
#include "services/ui/log_window.h"
#include "services/ui/mouse_wheel.h"
#include "services/ui/res_icons.h"
#include "services/ui/tray_icon.h"
#include "services/ui/view_window.h"

namespace {

// The controls whose MouseUp gives the focus back to the browser list.
constexpr const char* kFocusReturners[] = {
    "cmdZoomIn",   "cmdZoomOut", "cmdSavePNG", "cmdSaveAllPNG", "cmdSaveJPG", "cmdPacker",
    "cmdUnPacker", "cmdCopyGICR", "cmdPlay",   "cmdExtract",    "cmdSub",     "cmdRoot",
    "picCaption",  "cmdMinT",    "cmdMin",     "cmdClose",      "cmdAbort",
};

// The files the browser lists.
constexpr const char* kBrowserPattern =
    "*.bmp;*.png;*.psd;*.jpg;*.jpeg;*.jpe;*.gi;*.gai;*.hai;*.pkg;*.mp3;*.wav;*.dat;*.aft;*.dds";

// The width of the frame the window is resized by, in pixels.
constexpr int kFrame = 4;

} // namespace

// --- Construction -------------------------------------------------------------------

frmMain::frmMain(StartInfo info)
    : viewer(*this),
      gicr(*this),
      gaicr(*this),
      haicr(*this),
      animcr(*this),
      dat(*this),
      unpack(*this),
      pack(*this),
      settings(*this),
      browser(*this),
      archive(*this),
      start_(std::move(info))
{
    SetBorderStyle(vbBSNone);
    SetCaption(kMainCaption);
    SetBackColor(kWindowBack);
    SetFont(kFontTahoma8);
    parts_ = {&viewer, &gicr, &gaicr, &haicr, &animcr, &dat, &unpack, &pack, &settings, &browser, &archive};

    ShellDesign(design_);
    for (PagePart* part : parts_)
        part->Design(design_);
    form_.ContainerResized = [this](QWidget* container) { ContainerResized(container); };
    form_.Build(design_, this);
    BindShell();
    for (PagePart* part : parts_)
        part->Bind();
    previousDisplay_ = SetWorkDisplay(this);
    SetSizingFrame(kFrame, QSize(kDesignWidth, kDesignHeight));
    resize(kDesignWidth, kDesignHeight);
}

frmMain::~frmMain()
{
    if (loaded_ && !unloaded_)
        Form_Unload();
    SetWorkDisplay(previousDisplay_);
}

void frmMain::MissingControl(const std::string& name, int index) const
{
    std::fprintf(stderr, "frmMain: no control %s in the design\n", Design_Key(name, index).c_str());
    std::abort();
}

QWidget* frmMain::Find(const std::string& name, int index) const { return form_.Find(Design_Key(name, index)); }

IntervalTimer* frmMain::FindTimer(const std::string& name) const { return form_.FindTimer(name); }

IntervalTimer& frmMain::Tmr(const std::string& name) const
{
    if (IntervalTimer* timer = FindTimer(name))
        return *timer;
    // Called directly: a virtual call does not count as one that never returns.
    frmMain::MissingControl(name, -1);
}

PagePart* frmMain::PageAt(int32_t pageIndex) const
{
    for (PagePart* part : parts_)
        if (part->PageIndex() == pageIndex)
            return part;
    return nullptr;
}

void frmMain::ContainerResized(QWidget* container)
{
    for (PagePart* part : parts_)
        if (part->PageIndex() >= 0 && picPage[static_cast<size_t>(part->PageIndex())] == container)
            part->Resized();
    if (container == picCaption)
        picCaption_Resize();
}

void frmMain::BindShell()
{
    picCaption = &Ctl<PictureBox>("picCaption");
    cmdMinT = &Ctl<StyleButton>("cmdMinT");
    cmdMin = &Ctl<StyleButton>("cmdMin");
    cmdClose = &Ctl<StyleButton>("cmdClose");
    prgMem = &Ctl<Flat_ProgressBar>("prgMem");
    for (int i = 0; i < kPageCount; ++i) {
        picPage[static_cast<size_t>(i)] = &Ctl<PictureBox>("picPage", i);
        cmdPage[static_cast<size_t>(i)] = &Ctl<StyleButton>("cmdPage", i);
    }
    for (int i = 0; i < 3; ++i)
        cmdFileView[static_cast<size_t>(i)] = &Ctl<StyleButton>("cmdFileView", i);
    lstFiles = &Ctl<FileListBox>("lstFiles");
    lstPKG = &Ctl<FileListBox>("lstPKG");
    lstDAT = &Ctl<FileListBox>("lstDAT");
    lblFiles = &Ctl<Label>("lblFiles");
    prgWork = &Ctl<XP_ProgressBar>("prgWork");
    dlgOpen = &Ctl<OpenDialog>("dlgOpen");
    dlgSave = &Ctl<SaveDialog>("dlgSave");
    dlgFolder = &Ctl<FolderDialog>("dlgFolder");
    dlgColor = &Ctl<ColorDialog>("dlgColor");
    tmrFocusChecker = &Tmr("tmrFocusChecker");
    tmrMemory = &Tmr("tmrMemory");

    SkinMemoryGauge();
    SetToolTipSource(prgMem, [] { return MemoryGauge_ToolTip(g_MemStatus); });
    for (FileListBox* list : {lstFiles, lstPKG, lstDAT})
        list->SetStyle(1);  // icons shown
    lstFiles->SetPattern(kBrowserPattern);
    lstPKG->SetFillType(1);
    lstDAT->SetFillType(1);
    dlgOpen->SetFlags(0x1000);
    dlgSave->SetFlags(2);

    connect(tmrFocusChecker, &IntervalTimer::Timer, this, [this] { tmrFocusChecker_Timer(); });
    connect(tmrMemory, &IntervalTimer::Timer, this, [this] { tmrMemory_Timer(); });
    connect(cmdMinT, &StyleButton::Click, this, [this] { cmdMinT_Click(); });
    connect(cmdMin, &StyleButton::Click, this, [this] { cmdMin_Click(); });
    connect(cmdClose, &StyleButton::Click, this, [this] { cmdClose_Click(); });
    connect(picCaption, &SurfaceWidget::MouseDown, this, [this](int16_t&, int16_t&, float&, float&) {
        // picCaption_MouseDown: a left-button drag moves the window with the pointer.
        FocusCurrentList();
        ReleaseCapture();
        Window_StartSystemMove(this);
    });
    for (const char* name : kFocusReturners)
        if (auto* control = Find<SurfaceWidget>(name))
            connect(control, &SurfaceWidget::MouseUp, this,
                    [this](int16_t&, int16_t&, float&, float&) { FocusCurrentList(); });
    for (StyleButton* view : cmdFileView)
        connect(view, &SurfaceWidget::MouseUp, this, [this](int16_t&, int16_t&, float&, float&) { FocusCurrentList(); });
}

// --- Start-up and shut-down ---------------------------------------------------------------

void frmMain::Form_Load()
{
    // No sound device is no reason not to start: the program runs silent. The device is found
    // while the window is built; it opens with the first sound.
    if (start_.sound) {
        Sound_Start(reinterpret_cast<intptr_t>(this));
        soundStarted_ = true;
    }
    Termination_Watch([this](int signo) { TerminationSignal(signo); });
    // The program ends through this window's close only (it asks about unsaved edits):
    // a box closed while the window is hidden in the tray must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    m_bActive = true;
    // The check runs from an activation change until the look has settled.
    tmrFocusChecker->SetEnabled(true);
    connect(this, &Form::ActiveChanged, this, [this] {
        awaitingActivation_ = false;
        tmrFocusChecker->SetEnabled(!unloaded_);
    });
    Lang_Init();
    LoadResIcons();
    FileList_SetIcons(*lstFiles, g_dibIcons);
    settings.Settings_Load();
    m_curHandOpen = LoadResCursor("HAND_OPEN");
    m_curHandClosed = LoadResCursor("HAND_CLOSED");
    m_picTrayIcon = LoadTrayIcon();
    setWindowIcon(m_picTrayIcon);
    frmRes.Load();
    frmView_Get().SetMainWindow(this);
    InitLayout();
    DrawSkin(true);
    show();
    activationWaitEnd_ = timeGetTime() + kActivationWaitMs;
    awaitingActivation_ = !IsActive();
    loaded_ = true;
    MouseWheel_Hook(this, [this](int32_t step) { SubClassProc(step); });
    tmrMemory_Timer();
    settings.Settings_CheckWritable();
    browser.OpenCommandLine(start_.commandLine, start_.workingDir);
    FocusCurrentList();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (unloaded_) {
        event->accept();
        return;
    }
    // Asked again when a close put off for a running operation comes: an answer
    // settles what it was asked about, but what was typed meanwhile is not lost
    // without a question.
    asking_ = true;
    const bool stay = std::any_of(parts_.begin(), parts_.end(), [](PagePart* part) { return !part->QueryUnload(); });
    asking_ = false;
    if (stay) {
        m_bClosing = false;
        signalClose_ = false;
        event->ignore();
        return;
    }
    if (Yield_Active()) {
        // An operation is still on the stack: stop it, and close once it has returned.
        m_bClosing = true;
        g_bAbort = true;
        for (PagePart* part : parts_)
            part->Abort();
        Form::closeEvent(event);
        return;
    }
    closeAsked_ = true;
    Form_Unload();
    event->accept();
    emit ShutDown();
}

void frmMain::TerminationSignal(int signo)
{
    if (signalClose_) {
        // The first one's close still asks or waits: no one may be there to answer. A pack or
        // a save under way leaves no temporary file.
        SaveSettings();
        FileIO_ExitBySignal(signo);
    }
    signalClose_ = true;
    // A close that asks already: its answer decides.
    if (asking_)
        return;
    Termination_CancelModals();
    close();
}

void frmMain::SaveSettings() { settings.Settings_Save(signalClose_ || !closeAsked_); }

void frmMain::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    m_bClosing = true;
    SaveSettings();
    g_bAbort = true;
    viewer.cmdAbort_Click();
    for (PagePart* part : parts_)
        part->Abort();
    tmrFocusChecker->SetEnabled(false);
    tmrMemory->SetEnabled(false);
    // The archive first, then the preview record, then the rest.
    archive.Unload();
    viewer.Unload();
    for (PagePart* part : parts_)
        if (part != &archive && part != &viewer)
            part->Unload();
    if (soundStarted_)
        Sound_Free();
    soundStarted_ = false;
    MouseWheel_UnHook(this);
    frmView_Unload();
    frmLog_Unload();
    frmRes.Unload();
    TrayIcon_Remove();
    Termination_Unwatch();
}

// --- Shell -----------------------------------------------------------------------------------

void frmMain::InitLayout()
{
    Form_Resize();
    StackPages();
    SkinButtons();
    viewer.View_UpdateToolbar();
    for (PagePart* part : parts_)
        part->Layout();
}

// Every page takes the rectangle of page 0, also when the window grows.
void frmMain::StackPages()
{
    if (!picPage[0])
        return;
    for (int i = 1; i < kPageCount; ++i)
        picPage[static_cast<size_t>(i)]->SetBounds(picPage[0]->x(), picPage[0]->y(), picPage[0]->width(),
                                                   picPage[0]->height());
}

void frmMain::OnResize()
{
    form_.ApplyAnchors(this);
    StackPages();
    Form::OnResize();
    if (loaded_)
        Form_Resize();
    MemoryGaugeFollowsWindow();
}

void frmMain::Form_Resize()
{
    viewer.cmdAlphaView_Click();
    if (WindowState() == vbMinimized)
        return;
    // The start's layout pass draws no skin: the start-up draws it right after.
    if (loaded_)
        DrawSkin(m_bActive);
    if (width() < kDesignWidth) {
        resize(kDesignWidth, height());
        return;
    }
    if (height() < kDesignHeight) {
        resize(width(), kDesignHeight);
        return;
    }
    if (auto* border = Find<PictureBox>("picPictureBorder"))
        if (auto* picture = Find<PictureBox>("picPicture"))
            picture->SetBounds(0, 0, border->width(), border->height());
    DrawSeparators();
    // The reset above drops a zoomed picture's offset: draw it again at once.
    viewer.View_DrawCurFrame();
}

void frmMain::picCaption_Resize()
{
    if (!cmdClose)
        return;
    cmdClose->move(picCaption->width() - 40, cmdClose->y());
    cmdMin->move(cmdClose->x() - cmdMin->width(), cmdMin->y());
    cmdMinT->move(cmdMin->x() - cmdMinT->width(), cmdMinT->y());
}

void frmMain::cmdMinT_Click()
{
    // Without a notification area the window is minimised instead (a hidden window
    // without an icon could not be brought back).
    TrayIcon_HideWindow(this, Caption(), m_picTrayIcon, [this] { viewer.View_DrawCurFrame(); });
    viewer.View_DrawCurFrame();
}

void frmMain::cmdMin_Click() { SetWindowState(vbMinimized); }

void frmMain::cmdClose_Click() { close(); }

std::array<FileListBox*, 3> frmMain::Lists() const { return {lstFiles, lstPKG, lstDAT}; }

void frmMain::FocusCurrentList()
{
    const size_t view = static_cast<size_t>(CurrentView());
    if (cmdFileView[view]->Value() && !Lists()[view]->isHidden())
        Lists()[view]->setFocus();
}

void frmMain::SubClassProc(int32_t step)
{
    const size_t view = static_cast<size_t>(CurrentView());
    FileListBox* list = Lists()[view];
    if (cmdFileView[view]->Value())
        list->SetTopIndex(list->TopIndex() - 3 * step);
}

void frmMain::GlobalDraw()
{
    if (PagePart* page = PageAt(browser.m_lCurPage); page && browser.m_lCurPage <= kPageAnimBuilder)
        page->Redraw();
}

namespace {

// The index of the button of a group that is down (0 when none is).
template <size_t N> int32_t DownIndex(const std::array<StyleButton*, N>& group)
{
    for (size_t i = 0; i < N; ++i)
        if (group[i]->Value())
            return static_cast<int32_t>(i);
    return 0;
}

template <size_t N> void PressIndex(const std::array<StyleButton*, N>& group, int32_t index)
{
    if (index >= 0 && static_cast<size_t>(index) < N)
        group[static_cast<size_t>(index)]->SetValue(true);
}

} // namespace

int32_t frmMain::CurrentView() const { return DownIndex(cmdFileView); }

int32_t frmMain::CurrentPage() const { return DownIndex(cmdPage); }

void frmMain::SelectPage(int32_t page) { PressIndex(cmdPage, page); }

void frmMain::SelectView(int32_t view) { PressIndex(cmdFileView, view); }

// --- Timers ------------------------------------------------------------------------------------

void frmMain::tmrMemory_Timer()
{
    UpdateMemoryStatus();
    const MemoryGauge gauge = MemoryGauge_For(g_MemStatus, prgMem->ProgColor());
    prgMem->SetMax(gauge.Max);
    prgMem->SetValue(gauge.Value);
    if (prgMem->ProgColor() != gauge.Colour)
        prgMem->SetProgColor(gauge.Colour);
}

// Hidden in the tray or minimised, the gauge is seen by no one: its tick would only wake
// the program. Seen again, it is brought up to date at once.
void frmMain::MemoryGaugeFollowsWindow()
{
    if (!loaded_ || unloaded_)
        return;
    const bool seen = isVisible() && !isMinimized();
    if (seen == tmrMemory->Enabled())
        return;
    tmrMemory->SetEnabled(seen);
    if (seen)
        tmrMemory_Timer();
}

void frmMain::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    MemoryGaugeFollowsWindow();
}

void frmMain::hideEvent(QHideEvent* event)
{
    Form::hideEvent(event);
    MemoryGaugeFollowsWindow();
}

// --- Work display ------------------------------------------------------------------------------

void frmMain::SetMax(int32_t max) { prgWork->SetMax(max); }

void frmMain::SetValue(int32_t value) { prgWork->SetValue(value); }

void frmMain::SetLabel(WorkLabel label, const std::string& text)
{
    const char* name = label == WorkLabel::Info ? "lblInfo" : label == WorkLabel::DatWork ? "lblDAT_Work" : "lblGAICR_Info";
    if (auto* target = Find<Label>(name))
        target->SetCaption(text);
}

void frmMain::Yield() { DoEvents(); }
