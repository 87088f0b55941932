/*
 * Starts, shows and stops a pack from the window, while the packing itself is done by the free
 * function Pack_Run. The start button checks for an existing archive, then the member Pack_Run
 * marks the page busy and calls the free function, which returns only when the pack has ended.
 * Meanwhile it calls back through Host, which turns its requests into log lines, label texts,
 * yields and pause waits. Clicks handled during a yield only change the flags in run, and Host
 * reports those back. Bind has to come before the handlers, as the control pointers are null until
 * then.
 */
#include "mainwindow/packer_page.h"

#include "controls/check_box.h"
#include "controls/file_list.h"
#include "controls/folder_dialog.h"
#include "controls/save_dialog.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "mainwindow/frm_main.h"
#include "platform/ui/controls.h"
#include "platform/ui/picture.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/options.h"

namespace {

constexpr const char* kFolderPrompt = "\r\nВыберите папку для запаковки:";

} // namespace

// What a run needs of the window: the page's log and label, its paced yield, the pause.
class PackerPage::Host : public PackHost {
public:
    // Holds a reference only; the object lives on the stack of the member Pack_Run, so it cannot
    // outlast the page's call.
    explicit Host(PackerPage& page) : p_(page) {}

    void Log(const std::string& line) override { p_.Pack_Log(line); }
    void SetWorkLabel(const std::string& text) override { p_.workLog.SetWork(text); }
    void Yield() override { p_.workLog.Step(); }
    bool WaitWhilePaused() override
    {
        if (p_.run.paused)
            p_.workLog.Flush();  // where the run stands is in view while it waits
        return p_.run.WaitWhilePaused(p_.f.m_bClosing);
    }
    bool Aborted() override { return p_.run.Stopped(p_.f.m_bClosing); }
    // Read from the control at the time of the call. UpdateEnabling locks the box while a run is
    // busy, so the user cannot change the answer midway.
    bool StoreOnly() override { return p_.chkPack_NotComperss->Value() == 1; }
    void ShowError(const std::string& text) override
    {
        p_.workLog.Flush();
        Msg_Error(text);
    }
    void Beep() override { Shell_Beep(); }

private:
    PackerPage& p_;
};

// Ctl stops the program on a missing control, so the names here must match the design rows
// exactly.
void PackerPage::Bind()
{
    txtPack_Folder = &f.Ctl<TextBox>("txtPack_Folder");
    txtPack_FileName = &f.Ctl<TextBox>("txtPack_FileName");
    lblPack_Folder = &f.Ctl<Label>("lblPack_Folder");
    lblPack_FileName = &f.Ctl<Label>("lblPack_FileName");
    cmdPack_OpenFolder = &f.Ctl<StyleButton>("cmdPack_OpenFolder");
    cmdPack_SaveFile = &f.Ctl<StyleButton>("cmdPack_SaveFile");
    chkPack_NotComperss = &f.Ctl<XP_CheckBox>("chkPack_NotComperss");
    cmdPack = &f.Ctl<StyleButton>("cmdPack");
    cmdPack_Pause = &f.Ctl<StyleButton>("cmdPack_Pause");
    lstPack_Work = &f.Ctl<XP_ListBox>("lstPack_Work");
    picPackInfo = &f.Ctl<PictureBox>("picPackInfo");
    lblPack_Work = &f.Ctl<Label>("lblPack_Work");
    // The same row height the design used to work out the height of the log, so the list shows
    // whole rows.
    lstPack_Work->SetItemHeight(kWorkLogRowHeight);
    workLog.Bind(*lstPack_Work, *lblPack_Work);
    // The check box sits straight on the page.
    chkPack_NotComperss->SetBackColor(f.Ctl<PictureBox>("picPage", kPagePacker).BackColor());

    // The form is the context object, so Qt drops these connections when it is destroyed; the
    // lambdas hold this page, which must live as long as they can fire.
    QObject::connect(cmdPack, &StyleButton::Click, &f, [this] { cmdPack_Click(); });
    QObject::connect(cmdPack_OpenFolder, &StyleButton::Click, &f, [this] { cmdPack_OpenFolder_Click(); });
    QObject::connect(cmdPack_SaveFile, &StyleButton::Click, &f, [this] { cmdPack_SaveFile_Click(); });
    QObject::connect(cmdPack_Pause, &StyleButton::Click, &f, [this] { cmdPack_Pause_Click(); });
    QObject::connect(txtPack_Folder, &TextBox::Change, &f, [this] { txtPack_Folder_Change(); });
    QObject::connect(txtPack_FileName, &TextBox::Change, &f, [this] { txtPack_FileName_Change(); });
    // The browser's toolbar button, once the viewer's toolbar has it.
    if (auto* button = f.Find<StyleButton>("cmdPacker"))
        QObject::connect(button, &StyleButton::Click, &f, [this] { cmdPacker_Click(); });
}

// The start button stays enabled during a run because it then serves as the abort button. The
// pickers are not disabled either; their handlers return early while busy.
void PackerPage::UpdateEnabling()
{
    txtPack_Folder->setEnabled(!run.busy);
    txtPack_FileName->setEnabled(!run.busy);
    chkPack_NotComperss->setEnabled(!run.busy);
    cmdPack->SetCaption(run.busy ? "Прервать" : "Запаковать");
    ShowPauseCaption(*cmdPack_Pause, run.paused);
}

// Sets the abort flag only when a run is going, so an idle page keeps none. The pause button is
// tested because this may be called before Bind.
void PackerPage::Abort()
{
    // The close stops the run (m_bClosing); a paused run must not keep waiting for it.
    run.abort = run.busy;
    run.paused = false;
    if (cmdPack_Pause)
        ShowPauseCaption(*cmdPack_Pause, run.paused);
}

// --- The run ---------------------------------------------------------------------------------

void PackerPage::cmdPack_Click()
{
    // This click arrives from inside the running pack's yield. It only raises the flag and
    // returns, and the run stops when it next asks Aborted; going on would start a second run
    // inside the first.
    if (run.busy) {
        run.abort = true;
        return;
    }
    const std::string fileName = txtPack_FileName->Text();
    const std::string folder = txtPack_Folder->Text();
    // Any answer but Yes leaves before the run state is touched.
    if (FileExists(fileName) &&
        MsgBox("Файл " + GetFileName(fileName) + " уже существует. Заменить?", MsgIcon::Question,
               MsgButtons::YesNo) != MsgResult::Yes)
        return;
    Pack_Run(fileName, folder);
}

void PackerPage::Pack_Run(const std::string& fileName, const std::string& folder)
{
    // The run's own copies: the boxes may change while it yields.
    const std::string archive = fileName, source = folder;
    // The state is begun before UpdateEnabling, which reads busy and paused to choose what is
    // locked and which captions show.
    run.Begin();
    m_dPackStored = m_dPackSource = 0;
    UpdateEnabling();
    workLog.Begin();
    Host host(*this);
    // The leading :: is needed: without it the name would find this class's own two-argument
    // Pack_Run.
    const PackResult result = ::Pack_Run(host, archive, source, m_lPackThreads);
    m_lPackError = result.Error;
    // The totals stay readable until the next run clears them. A double holds whole byte counts
    // exactly up to 2^53.
    m_dPackStored = static_cast<double>(result.Stored);
    m_dPackSource = static_cast<double>(result.Source);
    workLog.End();
    run.End();
    // An abort asked for during this run must not linger into the idle state.
    run.abort = false;
    m_lPackError = 0;
    // Called again after run.End, so that the boxes are unlocked and the start caption returns.
    UpdateEnabling();
}

void PackerPage::Pack_Log(const std::string& line) { workLog.Add(line); }

void PackerPage::cmdPack_Pause_Click()
{
    run.TogglePause();
    ShowPauseCaption(*cmdPack_Pause, run.paused);
}

// --- Pickers and boxes -------------------------------------------------------------------

void PackerPage::cmdPack_OpenFolder_Click()
{
    if (run.busy)
        return;
    FolderDialog& dlg = *f.dlgFolder;
    dlg.SetDialogPrompt(kFolderPrompt);
    if (!dlg.Show())
        return;
    // The archive is proposed beside the folder and replaces any name typed before: /data/maps
    // gives /data/maps.pkg.
    txtPack_Folder->SetText(dlg.InitDir());
    txtPack_FileName->SetText(dlg.InitDir() + ".pkg");
}

void PackerPage::cmdPack_SaveFile_Click()
{
    if (run.busy)
        return;
    if (PickPkgArchive(*f.dlgSave, *txtPack_FileName))
        txtPack_FileName->SetText(f.dlgSave->FileName());
}

// Keeps the options record in step with the box; the settings page writes the record to disk.
void PackerPage::txtPack_Folder_Change() { g_Options.Pack_Folder = txtPack_Folder->Text(); }

void PackerPage::txtPack_FileName_Change() { g_Options.Pack_FileName = txtPack_FileName->Text(); }

// Only fills the boxes and shows the page; the pack still waits for the start button. A run
// already going works on its own copies of the paths.
void PackerPage::cmdPacker_Click()
{
    const std::string folder = FixPath(f.lstFiles->Path() + "/" + f.lstFiles->FolderName());
    txtPack_Folder->SetText(folder);
    txtPack_FileName->SetText(folder + ".pkg");
    f.SelectPage(kPagePacker);
}
