// The main window frmMain: the shell (caption bar, frame, browser column, page
// buttons, status line, timers) and one object per page.
//
// How the pages are built
// - Every page and browser part is a class derived from Page (mainwindow/page.h) in
//   its own file pair: ViewerPage, DatEditorPage, UnpackerPage, PackerPage,
//   SettingsPage, Browser, ArchiveBrowser here, and from HostedPage
//   (mainwindow/page_host.h): GICreatorPage, GaiEditorPage, HaiEditorPage,
//   AnimBuilderPage in editors/. frmMain holds one of each as a
//   public member (viewer, gicr, gaicr, haicr, animcr, dat, unpack, pack, settings,
//   browser, archive) and calls the PagePart hooks on all of them.
// - Controls: a part adds its design rows in Design() (its own <part>_design.cpp,
//   one DesignRow per control: name, kind, container, index of a control array,
//   rectangle in the container, anchors, caption, tool tip, initial Enabled/Visible/
//   Value, font, skin). DesignForm (mainwindow/design.h) makes every control of the
//   table, containers first; then frmMain calls Bind() on each part, where it looks
//   its controls up by name (f.Ctl<StyleButton>("cmdPlay"), f.Ctl<PictureBox>("picPage",
//   3)) into its own pointer fields and connects their events to its handlers, named as
//   the events:
//     QObject::connect(cmdPlay, &StyleButton::Click, &f, [this] { cmdPlay_Click(); });
//   A name that is not in the table stops the program at once (a typo shows on the
//   first start). Find() answers nullptr instead, for controls of another page
//   that may not exist yet.
// - Containers: "" is the window; a page's controls go in its picPage(i) (720 x 670
//   in the design, all nine on one rectangle that follows the window); strips such
//   as picToolBar, picInfo or picDAT_ToolBar are picture boxes of their page. Rows
//   of a container come after the container's row. A control follows its container
//   by its anchors (left+right stretches, right alone moves); what anchors cannot
//   do goes in the part's Resized(). The shell draws the strips' separator lines
//   and gives every StyleButton of CtlSkin::Tool the tool skin in InitLayout.
// - Tests: tests/mainwindow/main_window_fixture.h starts the real window in a
//   temporary home (MainWindowTest::Start, C<T>("name") for a control);
//   tests/mainwindow/game_files.h makes a folder of game files.
// - Reaching others: a part reaches the window as f (frmMain&) and the other parts
//   through it (f.viewer.View_OpenFile(...), f.gaicr.GAICR_AddFrameFromDIB(...)); an
//   editor page reaches it as f (PageHost&) for what the shell gives the editors.
//   Fields several parts use live in the part that owns them (the preview m_File in
//   viewer, the open archive m_hPkg in archive); the shell's own are here.
// - Shared helpers (mainwindow/shell_helpers.h): WorkLog_Add (the 23-row work log),
//   RunState (busy, abort, pause wait that yields), IsDrivePath, Shell_Beep. The
//   window is the WorkDisplay of services/work.h (prgWork, lblInfo, lblDAT_Work,
//   lblGAICR_Info; its yield is DoEvents). m_bClosing is set once a close is asked
//   while an operation yields: every loop that yields polls it and stops; the
//   close runs when the operation has returned, asking the pages again about what
//   changed since their answer.
// - Termination signals (SIGTERM, SIGINT, SIGHUP) close the window as its close
//   button does; a second one while that close still asks or waits ends the program
//   at once, after the settings are saved, removing the temporary files of the writes
//   under way.
// - Enabling and busy: each page keeps its enabling in UpdateEnabling() and answers
//   Busy() while its long operation runs; GlobalDraw() redraws the page shown.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCursor>
#include <QIcon>
#include <QPointer>

#include "mainwindow/archive_browser.h"
#include "mainwindow/browser.h"
#include "mainwindow/dat_editor_page.h"
#include "mainwindow/design.h"
#include "mainwindow/packer_page.h"
#include "mainwindow/page_host.h"
#include "mainwindow/settings_page.h"
#include "mainwindow/unpacker_page.h"
#include "mainwindow/viewer_page.h"
#include "editors/anim_builder_page.h"
#include "editors/gai_editor_page.h"
#include "editors/gi_creator_page.h"
#include "editors/hai_editor_page.h"
#include "platform/ui/form.h"
#include "services/ui/skin.h"
#include "services/work.h"

class FileListBox;
class Flat_ProgressBar;
class IntervalTimer;
class Label;
class PictureBox;
class StyleButton;
class XP_ProgressBar;

// What the program was started with.
struct StartInfo {
    // Where Options.ini is looked for first (the program's folder).
    std::string programDir;
    // The command-line argument ("" for none).
    std::string commandLine;
    // The process's working folder (a relative argument is taken from it).
    std::string workingDir;
    // Sound output; tests leave it off.
    bool sound = true;
};

constexpr const char* kMainCaption = "QV Tarnwick 1.3.2 Final";

class frmMain : public PageHost, public SkinHost, public WorkDisplay {
    Q_OBJECT
public:
    explicit frmMain(StartInfo info);
    ~frmMain() override;

    // --- The design --------------------------------------------------------------
    const DesignTable& Design() const { return design_; }
    // The controls and timers of the table (PageHost: Find, Find<T>, Ctl<T>, Tmr).
    using PageHost::Find;
    QWidget* Find(const std::string& name, int index = -1) const override;
    IntervalTimer* FindTimer(const std::string& name) const;
    IntervalTimer& Tmr(const std::string& name) const override;
    PagePart* PageAt(int32_t pageIndex) const;

    // --- Start-up and shut-down -----------------------------------------------------
    // Form_Load: brings every service up and shows the window, then opens the
    // command-line file.
    void Form_Load();
    // Form_Unload: the shut-down; runs once.
    void Form_Unload();
    // A termination signal: the close, or at once after a first one.
    void TerminationSignal(int signo);
    bool Unloaded() const { return unloaded_; }
    const StartInfo& Start() const { return start_; }

signals:
    // The window's close has shut the program down: its run is over.
    void ShutDown();

public:
    // --- Shell -------------------------------------------------------------------
    void SetBtnSkin(StyleButton& button);
    void InitLayout();
    void Form_Resize();
    void FocusCurrentList();
    std::array<FileListBox*, 3> Lists() const;
    // One wheel step: +1 away from the user, -1 towards.
    void SubClassProc(int32_t step);
    // Redraws the page shown (viewer or an editor).
    void GlobalDraw();
    void cmdMinT_Click();
    void cmdMin_Click();
    void cmdClose_Click();
    void picCaption_Resize();
    void tmrFocusChecker_Timer();
    void tmrMemory_Timer();
    // The browser view selected (0 files, 1 archive, 2 DAT tree), the page shown.
    int32_t CurrentView() const;
    int32_t CurrentPage() const;
    void SelectPage(int32_t page) override;
    void SelectView(int32_t view);

    // --- Shared state ---------------------------------------------------------------
    // (PageHost: m_bClosing and the dialogs all pages share.)
    bool m_bActive = false;
    QCursor m_curHandOpen, m_curHandClosed;
    QIcon m_picTrayIcon;
    // The skin paints since start and the look of the last (tests count the repaints).
    int32_t SkinDrawCount() const { return skinDraws_; }
    bool LastSkinActive() const { return lastSkinActive_; }

    // --- Shell controls -------------------------------------------------------------
    PictureBox* picCaption = nullptr;
    StyleButton* cmdMinT = nullptr;
    StyleButton* cmdMin = nullptr;
    StyleButton* cmdClose = nullptr;
    Flat_ProgressBar* prgMem = nullptr;
    std::array<PictureBox*, kPageCount> picPage{};
    std::array<StyleButton*, kPageCount> cmdPage{};
    std::array<StyleButton*, 3> cmdFileView{};
    FileListBox* lstFiles = nullptr;
    FileListBox* lstPKG = nullptr;
    FileListBox* lstDAT = nullptr;
    Label* lblFiles = nullptr;
    XP_ProgressBar* prgWork = nullptr;
    IntervalTimer* tmrFocusChecker = nullptr;
    IntervalTimer* tmrMemory = nullptr;

    // --- The pages --------------------------------------------------------------------
    ViewerPage viewer;
    GICreatorPage gicr;
    GaiEditorPage gaicr;
    HaiEditorPage haicr;
    AnimBuilderPage animcr;
    DatEditorPage dat;
    UnpackerPage unpack;
    PackerPage pack;
    SettingsPage settings;
    Browser browser;
    ArchiveBrowser archive;

    // --- PageHost: what the editor pages take from the viewer and each other ----------------
    HandoffSource ViewerFrames() const override { return Handoff_ViewerSource(viewer); }
    GaiEditorPage& GaiEditor() override { return gaicr; }

    // --- WorkDisplay --------------------------------------------------------------------
    void SetMax(int32_t max) override;
    void SetValue(int32_t value) override;
    void SetLabel(WorkLabel label, const std::string& text) override;
    void Yield() override;

    // --- SkinHost -------------------------------------------------------------------------
    SurfaceWidget& SkinSurface() override { return *this; }
    SurfaceWidget& SkinCaptionBar() override;
    int32_t SkinMemoryGaugeLeft() override;
    std::string SkinCaption() override { return Caption(); }
    bool SkinMaximized() override { return WindowState() == vbMaximized; }
    void SkinSetRegion(const QRegion& region) override { SetWindowRegion(region); }
    // Paints the skin in a look (counted).
    void DrawSkin(bool active);

protected:
    void OnResize() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[noreturn]] void MissingControl(const std::string& name, int index) const override;
    void ShellDesign(DesignTable& table);
    void BindShell();
    // A page or the caption bar took a new size (its controls already follow it).
    void ContainerResized(QWidget* container);
    // Page 1 to 8 on page 0's rectangle.
    void StackPages();
    // The skin (frm_main_skin.cpp): the buttons' skins and pictures, the memory gauge's
    // colours, the caption buttons in the active or inactive look, the strips' lines.
    void SkinButtons();
    void SkinMemoryGauge();
    void SetCaptionButtonPictures(bool active);
    void DrawSeparators();
    // Options.ini at shut-down; a failure is told (on standard error when no one may
    // be there to answer).
    void SaveSettings();
    // The memory timer runs while the window is seen (shown, not minimised).
    void MemoryGaugeFollowsWindow();

    StartInfo start_;
    DesignTable design_;
    DesignForm form_;
    // Every part, pages by PageIndex first, then the browser's.
    std::vector<PagePart*> parts_;
    WorkDisplay* previousDisplay_ = nullptr;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool soundStarted_ = false;
    // The close under way was asked by the user (or the window system), or by a signal.
    bool closeAsked_ = false;
    bool signalClose_ = false;
    // The close asks the pages.
    bool asking_ = false;
    int32_t skinDraws_ = 0;
    // The foreground check waits for the window's first activation after it is shown, this long at most.
    static constexpr uint32_t kActivationWaitMs = 500;
    uint32_t activationWaitEnd_ = 0;
    bool awaitingActivation_ = false;
    bool lastSkinActive_ = true;
};
