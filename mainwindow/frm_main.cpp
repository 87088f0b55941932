#include "mainwindow/frm_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QCloseEvent>
#include <QEvent>

#include "controls/check_box.h"
#include "controls/color_dialog.h"
#include "controls/file_list.h"
#include "controls/flat_progress_bar.h"
#include "controls/folder_dialog.h"
#include "controls/frame.h"
#include "controls/open_dialog.h"
#include "controls/option_button.h"
#include "controls/save_dialog.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_progress_bar.h"
#include "controls/xp_slider.h"
#include "platform/fileio/save.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/termination.h"
#include "platform/ui/timers.h"
#include "platform/ui/yield.h"
#include "resources/frm_res.h"
#include "resources/resources.h"
#include "services/language.h"
#include "services/messages.h"
#include "services/options.h"
#include "services/sound.h"
#include "services/ui/log_window.h"
#include "services/ui/mouse_wheel.h"
#include "services/ui/res_icons.h"
#include "services/ui/tray_icon.h"
#include "services/ui/view_window.h"
#include "services/ui/window_topmost.h"

namespace {

// The pulse of the memory gauge at 97 % or more (0x00BBGGRR).
constexpr uint32_t kMemPulse[8] = {0xE79B4D, 0xAD746C, 0x734D8B, 0x3A27A9, 0x0000C8, 0x3A27A8, 0x734D8A, 0xAD746B};

// Captions of disabled buttons.
constexpr uint32_t kDisabledText = 0x99A8AC;

// The window's own back colour: the light face the pages sit on.
constexpr uint32_t kWindowBack = 0xF3EFEE;

// The separator lines of the strips: strip, y, colour.
struct SeparatorLine {
    const char* strip;
    int y;
    uint32_t colour;
};
constexpr SeparatorLine kSeparators[] = {
    {"picToolBar", 60, 0xE4DFDC},     {"picToolBar", 29, 0xAAA6A7},   {"picToolBar", 30, 0xFFFFFF},
    {"picInfo", 0, 0xE4DFDC},         {"picPackInfo", 0, 0xE4DFDC},   {"picUnPack_Info", 0, 0xE4DFDC},
    {"picDAT_ToolBar", 29, 0xE4DFDC}, {"picDAT_Info", 0, 0xE4DFDC},
    // The editor pages' strips, redrawn on every resize as the others are.
    {"picGICR_ToolBar", 29, 0xE4DFDC},  {"picGICR_Info", 0, 0xE4DFDC},   {"picGAICR_ToolBar", 29, 0xE4DFDC},
    {"picGAICR_Info", 0, 0xE4DFDC},     {"picHAICR_ToolBar", 29, 0xE4DFDC}, {"picHAICR_Info", 0, 0xE4DFDC},
    {"picAnimCR_ToolBar", 29, 0xE4DFDC}, {"picAnimCR_Info", 0, 0xE4DFDC},
};

// The controls whose MouseUp gives the focus back to the browser list.
constexpr const char* kFocusReturners[] = {
    "cmdZoomIn",   "cmdZoomOut", "cmdSavePNG", "cmdSaveAllPNG", "cmdSaveJPG", "cmdPacker",
    "cmdUnPacker", "cmdCopyGICR", "cmdPlay",   "cmdExtract",    "cmdSub",     "cmdRoot",
    "picCaption",  "cmdMinT",    "cmdMin",     "cmdClose",      "cmdAbort",
};

// The buttons of the tool-button skin, in the layout pass's order.
constexpr const char* kToolButtons[] = {
    "cmdSavePNG",       "cmdSaveAllPNG",   "cmdSaveJPG",      "cmdUnPacker",      "cmdPacker",
    "cmdExtract",       "cmdCopyGICR",     "cmdCopyGAICR",    "cmdCopyGAICRAll",  "cmdCopyHAICR",
    "cmdCopyHAICRAll",  "cmdCopyAnimCR",   "cmdCopyAnimCRAll", "cmdZoomOut",      "cmdZoomIn",
    "cmdAlphaView",     "cmdPlay",         "cmdGICR_OpenPNG", "cmdGICR_OpenGI",   "cmdGICR_CreateGI",
    "cmdGICR_Clean",    "cmdGAICR_OpenGAI", "cmdGAICR_SaveGAI", "cmdAnimCR_SavePNG", "cmdAnimCR_AddGAI",
    "cmdHAICR_OpenHAI", "cmdHAICR_SaveHAI", "cmdDAT_Open",     "cmdDAT_Save",      "cmdDAT_SaveAs",
    "cmdDAT_Close",
};

constexpr int kFrame = 4;

constexpr const char* kBrowserPattern =
    "*.bmp;*.png;*.psd;*.jpg;*.jpeg;*.jpe;*.gi;*.gai;*.hai;*.pkg;*.mp3;*.wav;*.dat;*.aft;*.dds";  // the resizing frame, in pixels

template <class T>
void ApplyFont(T* control, const DesignRow& row)
{
    if (row.font)
        control->SetFont(*row.font);
}

// The whole file from its start through a descriptor kept open: the gauge reads it ten times a
// second, and procfs makes its text anew at every read.
std::string ReadFromStart(int& fd, const std::string& path)
{
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    char buf[8192];
    for (ssize_t n = sizeof buf; fd >= 0 && n == sizeof buf;) {
        n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()));
        text.append(buf, static_cast<size_t>(std::max<ssize_t>(n, 0)));
    }
    return text;
}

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
    for (Page* part : parts_)
        part->Design(design_);
    MakeControls();
    BindShell();
    for (Page* part : parts_)
        part->Bind();
    previousDisplay_ = SetWorkDisplay(this);
    resize(kDesignWidth, kDesignHeight);
}

frmMain::~frmMain()
{
    if (loaded_ && !unloaded_)
        Form_Unload();
    SetWorkDisplay(previousDisplay_);
    if (memInfoFd_ >= 0)
        ::close(memInfoFd_);
}

void frmMain::SetMemInfoPath(const std::string& path)
{
    if (memInfoFd_ >= 0)
        ::close(memInfoFd_);
    memInfoFd_ = -1;
    memInfoPath_ = path;
}

void frmMain::MissingControl(const std::string& name, int index)
{
    std::fprintf(stderr, "frmMain: no control %s in the design\n", Design_Key(name, index).c_str());
    std::abort();
}

QWidget* frmMain::Find(const std::string& name, int index) const
{
    auto it = controls_.find(Design_Key(name, index));
    return it == controls_.end() ? nullptr : it->second;
}

IntervalTimer* frmMain::FindTimer(const std::string& name) const
{
    auto it = timers_.find(name);
    return it == timers_.end() ? nullptr : it->second;
}

IntervalTimer& frmMain::Tmr(const std::string& name) const
{
    IntervalTimer* timer = FindTimer(name);
    if (!timer)
        MissingControl(name, -1);
    return *timer;
}

Page* frmMain::PageAt(int32_t pageIndex) const
{
    for (Page* part : parts_)
        if (part->PageIndex() == pageIndex)
            return part;
    return nullptr;
}

void frmMain::MakeControls()
{
    designSizes_[this] = QSize(kDesignWidth, kDesignHeight);
    for (const DesignRow& row : design_) {
        const std::string key = Design_Key(row.name, row.index);
        if (row.kind == CtlKind::Timer) {
            auto* timer = new IntervalTimer(this);
            timer->SetInterval(row.value);
            timer->SetEnabled(row.enabled);
            timers_[key] = timer;
            continue;
        }
        QWidget* parent = this;
        if (row.parent[0]) {
            parent = Find(row.parent);
            if (!parent) {
                std::fprintf(stderr, "frmMain: container %s of %s comes later or is missing\n", row.parent,
                             key.c_str());
                std::abort();
            }
        }
        if (controls_.count(key)) {
            std::fprintf(stderr, "frmMain: %s twice in the design\n", key.c_str());
            std::abort();
        }
        QWidget* control = MakeControl(row, parent);
        control->setObjectName(QString::fromStdString(key));
        controls_[key] = control;
        if (row.tooltip[0])
            SetToolTipText(control, row.tooltip);
        if (!row.visible)
            control->hide();
        designSizes_[control] = QSize(row.w, row.h);
        const QSize container = designSizes_[parent];
        if (anchored_.find(parent) == anchored_.end())
            parent->installEventFilter(this);
        anchored_[parent].push_back({control, &row, container.width(), container.height()});
    }
}

QWidget* frmMain::MakeControl(const DesignRow& row, QWidget* parent)
{
    auto place = [&](QWidget* w) {
        if (auto* surface = qobject_cast<SurfaceWidget*>(w))
            surface->SetBounds(row.x, row.y, row.w, row.h);
        else
            w->setGeometry(row.x, row.y, row.w, row.h);
    };
    QWidget* made = nullptr;
    switch (row.kind) {
    case CtlKind::PictureBox: {
        auto* c = new PictureBox(parent);
        c->SetBackColor(row.back >= 0 ? static_cast<uint32_t>(row.back) : kWindowBack);
        c->SetFont(row.font ? *row.font : kFontTahoma8);
        made = c;
        break;
    }
    case CtlKind::Label: {
        auto* c = new Label(parent);
        c->SetFont(row.font ? *row.font : kFontTahoma8);
        if (row.back >= 0) {
            c->SetBackColor(static_cast<uint32_t>(row.back));
            c->SetTransparent(false);
        } else {
            c->SetTransparent(true);
        }
        c->SetCaption(row.caption);
        made = c;
        break;
    }
    case CtlKind::TextBox:
    case CtlKind::TextBoxMulti: {
        auto* c = new TextBox(parent, row.kind == CtlKind::TextBoxMulti);
        c->SetFont(row.font ? *row.font : kFontTahoma8);
        c->SetText(row.caption);
        made = c;
        break;
    }
    case CtlKind::StyleButton: {
        auto* c = new StyleButton(parent);
        c->SetAnimation(true);
        c->SetFont(row.font ? *row.font : kFontTahoma8);
        c->SetControlType(row.value);
        c->SetForeColorDisabled(kDisabledText);
        c->SetGroup(static_cast<int16_t>(row.group));
        c->SetCaption(row.caption);
        if (row.down)
            c->SetValue(true);
        made = c;
        break;
    }
    case CtlKind::CheckBox: {
        auto* c = new XP_CheckBox(parent);
        ApplyFont(c, row);
        if (auto* surface = qobject_cast<SurfaceWidget*>(parent))
            c->SetBackColor(surface->BackColor());
        c->SetCaption(row.caption);
        c->SetValue(row.value);
        made = c;
        break;
    }
    case CtlKind::OptionButton: {
        auto* c = new XP_OptionButton(parent);
        ApplyFont(c, row);
        if (auto* surface = qobject_cast<SurfaceWidget*>(parent))
            c->SetBackColor(surface->BackColor());
        c->SetGroup(static_cast<int16_t>(row.group));
        c->SetCaption(row.caption);
        if (row.value)
            c->SetValue(true);
        made = c;
        break;
    }
    case CtlKind::Frame: {
        auto* c = new XP_Frame(parent);
        ApplyFont(c, row);
        c->SetCaption(row.caption);
        made = c;
        break;
    }
    case CtlKind::Slider: {
        auto* c = new XP_Slider(parent);
        // The slider sits on its container's face.
        if (auto* surface = qobject_cast<SurfaceWidget*>(parent))
            c->SetBackColor(surface->BackColor());
        if (row.max > 0)
            c->SetMax(row.max);
        c->SetValue(row.value);
        made = c;
        break;
    }
    case CtlKind::ListBox: {
        auto* c = new XP_ListBox(parent);
        c->SetFont(row.font ? *row.font : kFontTahoma8);
        if (row.max > 0)
            c->SetItemHeight(row.max);
        made = c;
        break;
    }
    case CtlKind::ProgressBar: {
        auto* c = new XP_ProgressBar(parent);
        made = c;
        break;
    }
    case CtlKind::FlatProgressBar: {
        auto* c = new Flat_ProgressBar(parent);
        ApplyFont(c, row);
        made = c;
        break;
    }
    case CtlKind::FileList: {
        auto* c = new FileListBox(parent);
        c->SetFont(row.font ? *row.font : kFontTahoma8);
        made = c;
        break;
    }
    case CtlKind::Shape: {
        auto* c = new ShapeControl(parent);
        if (row.back >= 0) {
            c->SetBackColor(static_cast<uint32_t>(row.back));
            c->SetOpaque(true);
        }
        made = c;
        break;
    }
    case CtlKind::Line: {
        auto* c = new LineControl(parent);
        c->SetPoints(0, 0, row.w, 0);
        if (row.back >= 0)
            c->SetBorderColor(static_cast<uint32_t>(row.back));
        made = c;
        break;
    }
    case CtlKind::OpenDialog: made = new OpenDialog(parent); break;
    case CtlKind::SaveDialog: made = new SaveDialog(parent); break;
    case CtlKind::FolderDialog: made = new FolderDialog(parent); break;
    case CtlKind::ColorDialog: made = new ColorDialog(parent); break;
    case CtlKind::Timer: break;
    }
    const bool dialog = row.kind == CtlKind::OpenDialog || row.kind == CtlKind::SaveDialog ||
                        row.kind == CtlKind::FolderDialog || row.kind == CtlKind::ColorDialog;
    if (dialog)
        made->hide();
    else
        place(made);
    if (!row.enabled)
        made->setEnabled(false);
    return made;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched != this) {
        auto* container = static_cast<QWidget*>(watched);
        ApplyAnchors(container);
        for (Page* part : parts_)
            if (part->PageIndex() >= 0 && picPage[static_cast<size_t>(part->PageIndex())] == container)
                part->Resized();
        if (container == picCaption)
            picCaption_Resize();
    }
    return Form::eventFilter(watched, event);
}

void frmMain::ApplyAnchors(QWidget* container)
{
    auto it = anchored_.find(container);
    if (it == anchored_.end())
        return;
    const int cw = container->width(), ch = container->height();
    for (const Anchored& a : it->second) {
        const DesignRow& r = *a.row;
        if (r.anchors == kAnchorTopLeft || r.kind == CtlKind::OpenDialog || r.kind == CtlKind::SaveDialog ||
            r.kind == CtlKind::FolderDialog || r.kind == CtlKind::ColorDialog)
            continue;
        int x = r.x, y = r.y, w = r.w, h = r.h;
        const int dw = cw - a.designW, dh = ch - a.designH;
        if ((r.anchors & kAnchorRight) && (r.anchors & kAnchorLeft))
            w = std::max(0, r.w + dw);
        else if (r.anchors & kAnchorRight)
            x = r.x + dw;
        if ((r.anchors & kAnchorBottom) && (r.anchors & kAnchorTop))
            h = std::max(0, r.h + dh);
        else if (r.anchors & kAnchorBottom)
            y = r.y + dh;
        if (auto* surface = qobject_cast<SurfaceWidget*>(a.widget))
            surface->SetBounds(x, y, w, h);
        else
            a.widget->setGeometry(x, y, w, h);
    }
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

    prgMem->SetBackColor(0xFFFFFF);
    prgMem->SetForeColor(0);
    prgMem->SetBorderColor(0x404040);
    prgMem->SetBorderShadowColor(0x404040);
    prgMem->SetProgColor(kMemPulse[0]);
    prgMem->SetShowPercent(true);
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
        // picCaption_MouseDown: the system moves the window with the pointer.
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
    // No sound device is no reason not to start: the program runs silent. The device opens
    // while the window is built.
    if (start_.sound) {
        Sound_Start(reinterpret_cast<intptr_t>(this));
        soundStarted_ = true;
    }
    Termination_Watch([this](int signo) { TerminationSignal(signo); });
    m_bActive = true;
    // The check runs from an activation change until the look has settled.
    tmrFocusChecker->SetEnabled(true);
    connect(this, &Form::ActiveChanged, this, [this] {
        awaitingActivation_ = false;
        tmrFocusChecker->SetEnabled(!unloaded_);
    });
    Lang_Init();
    LoadResIcons();
    {
        std::array<HDIB, kIconCount> icons{};
        std::copy(std::begin(g_dibIcons), std::end(g_dibIcons), icons.begin());
        FileList_SetIcons(*lstFiles, icons);
    }
    optionsPath_ = Options_Path(start_.programDir);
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
    // A settings file that cannot be written would lose every change at exit: said once, now.
    if (settings.OptionsWritable() && !FileIO_MaySave(optionsPath_))
        TellSettingsNotSaved(false);
    OpenCommandLine();
    FocusCurrentList();
}

void frmMain::OpenCommandLine()
{
    std::string arg = start_.commandLine;
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
        arg = arg.substr(1, arg.size() - 2);
    if (arg.empty())
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path(arg);
    if (path.is_relative())
        path = fs::path(start_.workingDir.empty() ? fs::current_path(ec).string() : start_.workingDir) / path;
    path = path.lexically_normal();
    if (fs::is_directory(path, ec)) {
        std::string folder = path.string();
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        lstFiles->SetPath(folder);
        return;
    }
    if (!fs::is_regular_file(path, ec))
        return;
    const std::string full = path.string();
    lstFiles->SetPath(path.parent_path().string());
    const std::string name = path.filename().string();
    for (int32_t row = 0; row < lstFiles->ListCount(); ++row) {
        if (lstFiles->List(row) == name) {
            lstFiles->SetListIndex(row);
            browser.lstFiles_DblClick();
            return;
        }
    }
    // Not listed (its extension is not in the pattern): opened all the same.
    viewer.View_OpenFile(full);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (unloaded_) {
        event->accept();
        return;
    }
    // Asked again when a close put off for a running operation comes: what was typed
    // meanwhile is not lost without a question.
    asking_ = true;
    const bool stay = std::any_of(parts_.begin(), parts_.end(), [](Page* part) { return !part->QueryUnload(); });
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
        for (Page* part : parts_)
            part->Abort();
        Form::closeEvent(event);
        return;
    }
    closeAsked_ = true;
    Form_Unload();
    event->accept();
}

void frmMain::TerminationSignal(int signo)
{
    if (signalClose_) {
        // The first one's close still asks or waits: no one may be there to answer.
        SaveSettings();
        std::_Exit(128 + signo);
    }
    signalClose_ = true;
    // A close that asks already: its answer decides.
    if (asking_)
        return;
    Termination_CancelModals();
    close();
}

void frmMain::SaveSettings()
{
    // A settings file that was there but could not be read stays as it is.
    if (settings.OptionsWritable() && !Options_Save(optionsPath_, g_Options))
        TellSettingsNotSaved(signalClose_ || !closeAsked_);
}

void frmMain::TellSettingsNotSaved(bool quiet) const
{
    const std::string text = "File access denied.\n" + optionsPath_;
    if (quiet)
        std::fprintf(stderr, "Error: %s\n", text.c_str());
    else
        Msg_Error(text);
}

void frmMain::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    m_bClosing = true;
    SaveSettings();
    g_bAbort = true;
    viewer.cmdAbort_Click();
    for (Page* part : parts_)
        part->Abort();
    tmrFocusChecker->SetEnabled(false);
    tmrMemory->SetEnabled(false);
    // The archive first, then the preview record, then the rest.
    archive.Unload();
    viewer.Unload();
    for (Page* part : parts_)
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

void frmMain::SetBtnSkin(StyleButton& button) { button.SetButtonPicture(frmRes.imgToolButton, 3, 3, 3, 3, 4); }

void frmMain::InitLayout()
{
    Form_Resize();
    for (int i = 1; i < kPageCount; ++i)
        picPage[static_cast<size_t>(i)]->SetBounds(picPage[0]->x(), picPage[0]->y(), picPage[0]->width(),
                                                   picPage[0]->height());
    // The tabs change their page or view on the press.
    for (StyleButton* button : cmdPage) {
        button->SetButtonPicture(frmRes.imgTab, 2, 2, 2, 1, 4);
        button->SetContentMargins(-1, -1, -1, 0);
        button->SetValueMouseDown(true);
    }
    for (StyleButton* button : cmdFileView) {
        button->SetButtonPicture(frmRes.imgTab, 2, 2, 2, 1, 4);
        button->SetContentMargins(-1, -1, -1, 0);
        button->SetValueMouseDown(true);
    }
    for (const char* name : kToolButtons)
        if (auto* button = Find<StyleButton>(name))
            SetBtnSkin(*button);
    // Buttons of the design that carry the tool skin beyond the list above.
    for (const DesignRow& row : design_)
        if (row.skin == CtlSkin::Tool)
            if (auto* button = Find<StyleButton>(row.name, row.index))
                SetBtnSkin(*button);
    const bool active = m_bActive;
    cmdMinT->SetButtonPicture(active ? frmRes.imgMinT1 : frmRes.imgMinT2, 0, 0, 0, 0, 4);
    cmdMin->SetButtonPicture(active ? frmRes.imgMin1 : frmRes.imgMin2, 0, 0, 0, 0, 4);
    cmdClose->SetButtonPicture(active ? frmRes.imgClose1 : frmRes.imgClose2, 0, 0, 0, 0, 4);
    if (auto* play = Find<StyleButton>("cmdPlay"))
        play->SetPicture(frmRes.imgPlay);
    if (auto* up = Find<StyleButton>("cmdSub"))
        up->SetPicture(LoadResPicture("FOLDERUP"));
    if (auto* root = Find<StyleButton>("cmdRoot"))
        root->SetPicture(LoadResPicture("DRIVE_T3"));
    viewer.View_UpdateToolbar();
    for (Page* part : parts_)
        part->Layout();
}

void frmMain::OnResize()
{
    ApplyAnchors(this);
    // Every page takes the rectangle of page 0, also when the window grows.
    if (picPage[0])
        for (int i = 1; i < kPageCount; ++i)
            picPage[static_cast<size_t>(i)]->SetBounds(picPage[0]->x(), picPage[0]->y(), picPage[0]->width(),
                                                       picPage[0]->height());
    Form::OnResize();
    if (loaded_)
        Form_Resize();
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
    for (const SeparatorLine& line : kSeparators)
        if (auto* strip = Find<PictureBox>(line.strip))
            strip->Line(0, line.y, strip->ScaleWidth(), line.y, line.colour);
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

void frmMain::FocusCurrentList()
{
    if (!lstFiles->isHidden() && cmdFileView[0]->Value())
        lstFiles->setFocus();
    else if (!lstPKG->isHidden() && cmdFileView[1]->Value())
        lstPKG->setFocus();
    else if (!lstDAT->isHidden() && cmdFileView[2]->Value())
        lstDAT->setFocus();
}

void frmMain::SubClassProc(int32_t step)
{
    FileListBox* lists[3] = {lstFiles, lstPKG, lstDAT};
    for (int i = 0; i < 3; ++i)
        if (cmdFileView[static_cast<size_t>(i)]->Value())
            lists[i]->SetTopIndex(lists[i]->TopIndex() - 3 * step);
}

void frmMain::GlobalDraw()
{
    if (Page* page = PageAt(browser.m_lCurPage); page && browser.m_lCurPage <= kPageAnimBuilder)
        page->Redraw();
}

int32_t frmMain::CurrentView() const
{
    for (int i = 0; i < 3; ++i)
        if (cmdFileView[static_cast<size_t>(i)]->Value())
            return i;
    return 0;
}

int32_t frmMain::CurrentPage() const
{
    for (int i = 0; i < kPageCount; ++i)
        if (cmdPage[static_cast<size_t>(i)]->Value())
            return i;
    return 0;
}

void frmMain::SelectPage(int32_t page)
{
    if (page >= 0 && page < kPageCount)
        cmdPage[static_cast<size_t>(page)]->SetValue(true);
}

void frmMain::SelectView(int32_t view)
{
    if (view >= 0 && view < 3)
        cmdFileView[static_cast<size_t>(view)]->SetValue(true);
}

void frmMain::DrawSkin(bool active)
{
    ++skinDraws_;
    lastSkinActive_ = active;
    Skin_Draw(*this, SkinPictures_FromRes(), active);
}

SurfaceWidget& frmMain::SkinCaptionBar() { return *picCaption; }

int32_t frmMain::SkinMemoryGaugeLeft() { return prgMem ? prgMem->x() : 0; }

// --- Timers ------------------------------------------------------------------------------------

void frmMain::tmrFocusChecker_Timer()
{
    const bool active = IsActive();
    // Under X the window manager activates a window a moment after it is shown: until it has (or
    // for half a second), the active look of the start stands instead of flickering.
    if (awaitingActivation_ && static_cast<int32_t>(activationWaitEnd_ - timeGetTime()) > 0)
        return;
    awaitingActivation_ = false;
    // Settled: nothing to check until the next activation change.
    if (active == m_bActive) {
        tmrFocusChecker->SetEnabled(false);
        return;
    }
    m_bActive = active;
    DrawSkin(active);
    cmdMinT->SetButtonPicture(active ? frmRes.imgMinT1 : frmRes.imgMinT2, 0, 0, 0, 0, 4);
    cmdMin->SetButtonPicture(active ? frmRes.imgMin1 : frmRes.imgMin2, 0, 0, 0, 0, 4);
    cmdClose->SetButtonPicture(active ? frmRes.imgClose1 : frmRes.imgClose2, 0, 0, 0, 0, 4);
    if (g_bAlphaView)
        SetWindowTopMost(&frmView_Get(), g_Options.ViewOnTop && active ? -1 : 0);
}

void frmMain::tmrMemory_Timer()
{
    MemoryStatus status = g_MemStatus;
    if (MemoryStatus_Parse(ReadFromStart(memInfoFd_, memInfoPath_), status))
        g_MemStatus = status;
    const uint64_t total = g_MemStatus.TotalPhys;
    const uint64_t avail = std::min(g_MemStatus.AvailPhys, total);
    constexpr uint64_t kMiB = 1048576, kKiB = 1024, kMaxGauge = 0x7FFFFFFF;
    const int32_t max = static_cast<int32_t>(std::min(total / kMiB, kMaxGauge));
    const int32_t used = static_cast<int32_t>(std::min((total - avail) / kMiB, kMaxGauge));
    // A gauge of no range would divide by zero: it keeps a range of one.
    prgMem->SetMax(std::max(max, 1));
    prgMem->SetValue(std::min(used, std::max(max, 1)));
    SetToolTipText(prgMem, g_sLang_FreeMemory + std::to_string(avail / kKiB) + " " + g_sLang_KB + " (" +
                               std::to_string(avail / kMiB) + " " + g_sLang_MB + ") / " +
                               std::to_string(total / kKiB) + " " + g_sLang_KB + " (" +
                               std::to_string(total / kMiB) + " " + g_sLang_MB + ")");
    const int64_t percent =
        max > 0 ? static_cast<int64_t>(prgMem->Value()) * 100 / static_cast<int64_t>(prgMem->Max()) : 0;
    const uint32_t colour = prgMem->ProgColor();
    if (percent < 97) {
        if (colour != kMemPulse[0])
            prgMem->SetProgColor(kMemPulse[0]);
        return;
    }
    for (int k = 0; k < 7; ++k)
        if (colour == kMemPulse[k]) {
            prgMem->SetProgColor(kMemPulse[k + 1]);
            return;
        }
    prgMem->SetProgColor(kMemPulse[0]);
}

// --- Work display ------------------------------------------------------------------------------

void frmMain::SetMax(int32_t max)
{
    prgWork->SetMax(max);
}

void frmMain::SetValue(int32_t value) { prgWork->SetValue(value); }

void frmMain::SetLabel(WorkLabel label, const std::string& text)
{
    const char* name = label == WorkLabel::Info ? "lblInfo" : label == WorkLabel::DatWork ? "lblDAT_Work" : "lblGAICR_Info";
    if (auto* target = Find<Label>(name))
        target->SetCaption(text);
}

void frmMain::Yield() { DoEvents(); }

// --- Frame: resizing from the 4-px edge ---------------------------------------------------------

int frmMain::FrameEdges(int x, int y) const
{
    if (WindowState() != vbNormal)
        return 0;
    int edges = 0;
    if (x < kFrame)
        edges |= kAnchorLeft;
    if (x >= width() - kFrame)
        edges |= kAnchorRight;
    if (y >= height() - kFrame)
        edges |= kAnchorBottom;
    return edges;
}

void frmMain::OnMouseDown(int16_t button, int16_t shift, float x, float y)
{
    if (button == vbLeftButton) {
        sizingEdges_ = FrameEdges(static_cast<int>(x), static_cast<int>(y));
        sizingStart_ = GetCursorPos();
        sizingGeometry_ = geometry();
    }
    Form::OnMouseDown(button, shift, x, y);
}

void frmMain::OnMouseMove(int16_t button, int16_t shift, float x, float y)
{
    if (sizingEdges_ && (button & vbLeftButton)) {
        const QPoint d = GetCursorPos() - sizingStart_;
        QRect g = sizingGeometry_;
        if (sizingEdges_ & kAnchorLeft)
            g.setLeft(std::min(g.left() + d.x(), g.right() - kDesignWidth + 1));
        if (sizingEdges_ & kAnchorRight)
            g.setRight(std::max(g.right() + d.x(), g.left() + kDesignWidth - 1));
        if (sizingEdges_ & kAnchorBottom)
            g.setBottom(std::max(g.bottom() + d.y(), g.top() + kDesignHeight - 1));
        setGeometry(g);
    } else {
        const int edges = FrameEdges(static_cast<int>(x), static_cast<int>(y));
        const bool corner = (edges & kAnchorBottom) && (edges & (kAnchorLeft | kAnchorRight));
        if (corner)
            setCursor((edges & kAnchorLeft) ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor);
        else if (edges & kAnchorBottom)
            setCursor(Qt::SizeVerCursor);
        else if (edges)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
    }
    Form::OnMouseMove(button, shift, x, y);
}

// The sizing pointer is the window's own: its controls would take it over.
void frmMain::leaveEvent(QEvent* event)
{
    if (!sizingEdges_)
        unsetCursor();
    Form::leaveEvent(event);
}

void frmMain::OnMouseUp(int16_t button, int16_t shift, float x, float y)
{
    sizingEdges_ = 0;
    Form::OnMouseUp(button, shift, x, y);
}
