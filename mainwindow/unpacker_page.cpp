/*
 * Runs the PKG unpacker page and carries out the browser's unpack and extract commands. A whole
 * archive or an archive folder becomes an UnpackJob that goes through UnPack_Run to
 * UnPack_Execute, while a single file is written straight through UnPack_WriteEntry. Both ways
 * share the one run state and reach the window through Host, so the start button, the pause button
 * and a close act on either. The window is serviced during a run, so handlers can be entered while
 * an earlier click is still on the stack; that is why several of them test run.busy first.
 */
#include "mainwindow/unpacker_page.h"

#include "controls/file_list.h"
#include "controls/folder_dialog.h"
#include "controls/open_dialog.h"
#include "controls/save_dialog.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "mainwindow/frm_main.h"
#include "platform/fileio/save.h"
#include "platform/ui/controls.h"
#include "platform/ui/picture.h"
#include "services/buffers.h"
#include "services/files.h"
#include "services/language.h"
#include "services/messages.h"
#include "services/options.h"

namespace {

constexpr const char* kFolderPrompt = "\r\nВыберите папку, в которую распаковать файлы:";

} // namespace

// What a run needs of the window: the page's log and label, its paced yield, the pause.
class UnpackerPage::Host : public UnpackHost {
public:
    explicit Host(UnpackerPage& page) : p_(page) {}

    void Log(const std::string& line) override { p_.UnPack_Log(line); }
    void ShowWork(const std::string& path) override { p_.workLog.SetWork(path); }
    void Yield() override { p_.workLog.Step(); }
    bool WaitWhilePaused() override
    {
        if (p_.run.paused)
            p_.workLog.Flush();  // where the run stands is in view while it waits
        return p_.run.WaitWhilePaused(p_.f.m_bClosing);
    }
    bool Stopped() override { return p_.run.Stopped(p_.f.m_bClosing); }
    void ShowError(const std::string& text) override
    {
        // The log is drawn at intervals, so lines may still be held back; they are brought out
        // before the box covers the moment they explain.
        p_.workLog.Flush();
        Msg_Error(text);
    }
    void Beep() override { Shell_Beep(); }
    bool AcceptsFolder(const std::string& folder) override { return IsDrivePath(folder); }

private:
    UnpackerPage& p_;
};

UnpackerPage::UnpackerPage(frmMain& form) : Page(form, kPageUnPacker) {}

UnpackerPage::~UnpackerPage() = default;

// Until this has run the control pointers are null, so nothing that touches them may be called
// earlier; Abort is the exception and tests its pointer.
void UnpackerPage::Bind()
{
    txtUnPack_FileName = &f.Ctl<TextBox>("txtUnPack_FileName");
    txtUnPack_Folder = &f.Ctl<TextBox>("txtUnPack_Folder");
    lblUnPack_FileName = &f.Ctl<Label>("lblUnPack_FileName");
    lblUnPack_Folder = &f.Ctl<Label>("lblUnPack_Folder");
    cmdUnPack_OpenFile = &f.Ctl<StyleButton>("cmdUnPack_OpenFile");
    cmdUnPack_OpenFolder = &f.Ctl<StyleButton>("cmdUnPack_OpenFolder");
    cmdUnPack = &f.Ctl<StyleButton>("cmdUnPack");
    cmdUnPack_Pause = &f.Ctl<StyleButton>("cmdUnPack_Pause");
    lstUnPack_Work = &f.Ctl<XP_ListBox>("lstUnPack_Work");
    picUnPack_Info = &f.Ctl<PictureBox>("picUnPack_Info");
    lblUnPack_Work = &f.Ctl<Label>("lblUnPack_Work");
    // The log needs its list and label before a run can start, so it is bound ahead of the click
    // connections.
    workLog.Bind(*lstUnPack_Work, *lblUnPack_Work);

    // The form is the context object, so Qt drops these connections when the form is destroyed.
    // The lambdas hold this, so the page must live as long as the controls can still signal.
    QObject::connect(cmdUnPack, &StyleButton::Click, &f, [this] { cmdUnPack_Click(); });
    QObject::connect(cmdUnPack_OpenFile, &StyleButton::Click, &f, [this] { cmdUnPack_OpenFile_Click(); });
    QObject::connect(cmdUnPack_OpenFolder, &StyleButton::Click, &f, [this] { cmdUnPack_OpenFolder_Click(); });
    QObject::connect(cmdUnPack_Pause, &StyleButton::Click, &f, [this] { cmdUnPack_Pause_Click(); });
    QObject::connect(txtUnPack_FileName, &TextBox::Change, &f, [this] { txtUnPack_FileName_Change(); });
    QObject::connect(txtUnPack_Folder, &TextBox::Change, &f, [this] { txtUnPack_Folder_Change(); });
    // The browser's toolbar buttons.
    QObject::connect(&f.Ctl<StyleButton>("cmdUnPacker"), &StyleButton::Click, &f, [this] { cmdUnPacker_Click(); });
    QObject::connect(&f.Ctl<StyleButton>("cmdExtract"), &StyleButton::Click, &f, [this] { cmdExtract_Click(); });
}

void UnpackerPage::UpdateEnabling()
{
    txtUnPack_FileName->setEnabled(!run.busy);
    txtUnPack_Folder->setEnabled(!run.busy);
    // The start button is left enabled here because it doubles as the abort button: the caption
    // follows the same run.busy that cmdUnPack_Click tests.
    cmdUnPack->SetCaption(run.busy ? "Прервать" : "Распаковать");
    ShowPauseCaption(*cmdUnPack_Pause, run.paused);
}

void UnpackerPage::Abort()
{
    // A close: the run stops at its next entry, and a paused one stops waiting.
    run.abort = true;
    run.paused = false;
    // A close can come before Bind has filled the pointers, so the caption is touched only once
    // the button exists.
    if (cmdUnPack_Pause)
        ShowPauseCaption(*cmdUnPack_Pause, run.paused);
}

// --- The run ---------------------------------------------------------------------------------

void UnpackerPage::cmdUnPack_Click()
{
    // This click arrives while the first one is still inside its run further up the stack. It only
    // raises the flag and returns, so that the run can go on and see it at its next check.
    if (run.busy) {
        run.abort = true;
        return;
    }
    UnpackJob job;
    job.fileName = txtUnPack_FileName->Text();
    job.folder = txtUnPack_Folder->Text();
    UnPack_Run(job);
}

// Returns only when the run is over. Begin must precede the first UpdateEnabling and End the
// second, because that method reads run.busy to lock or release the boxes and to choose the
// caption.
void UnpackerPage::UnPack_Run(const UnpackJob& job)
{
    run.Begin();
    UpdateEnabling();
    workLog.Begin();
    // Lives on the stack for this one call, which is enough because UnPack_Execute does its work
    // before returning.
    Host host(*this);
    const UnpackResult result = UnPack_Execute(host, job);
    m_lUnPackError = result.error;
    workLog.End();
    run.End();
    // Lowered so that an abort of this run is not left standing for the next one.
    run.abort = false;
    m_lUnPackError = 0;
    UpdateEnabling();
}

void UnpackerPage::UnPack_Log(const std::string& line) { workLog.Add(line); }

void UnpackerPage::cmdUnPack_Pause_Click()
{
    run.TogglePause();
    ShowPauseCaption(*cmdUnPack_Pause, run.paused);
}

// --- Pickers and boxes -------------------------------------------------------------------

void UnpackerPage::cmdUnPack_OpenFile_Click()
{
    if (run.busy)
        return;
    if (!PickPkgArchive(*f.dlgOpen, *txtUnPack_FileName))
        return;
    const std::string path = f.dlgOpen->FileName();
    txtUnPack_FileName->SetText(path);
    // The target is the path less its last four characters, whatever they are: "D:/maps/city.pkg"
    // gives "D:/maps/city". A path of four characters or fewer gives an empty folder, and the size
    // test also keeps the unsigned subtraction from wrapping.
    txtUnPack_Folder->SetText(path.size() > 4 ? path.substr(0, path.size() - 4) : std::string());
}

void UnpackerPage::cmdUnPack_OpenFolder_Click()
{
    if (run.busy)
        return;
    FolderDialog& dlg = *f.dlgFolder;
    dlg.SetDialogPrompt(kFolderPrompt);
    // After a confirmed dialog InitDir holds the chosen folder; on cancel the box keeps its text.
    if (dlg.Show())
        txtUnPack_Folder->SetText(dlg.InitDir());
}

// The option follows the box at each change, so there is no separate step that stores it.
void UnpackerPage::txtUnPack_FileName_Change() { g_Options.UnPack_FileName = txtUnPack_FileName->Text(); }

void UnpackerPage::txtUnPack_Folder_Change() { g_Options.UnPack_Folder = txtUnPack_Folder->Text(); }

// --- The browser's commands ------------------------------------------------------------------

void UnpackerPage::cmdUnPacker_Click()
{
    const std::string path = FixPath(f.lstFiles->Path() + "/" + f.lstFiles->FileName());
    txtUnPack_FileName->SetText(path);
    // The proposed target lies beside the archive, under the title GetFileTitle gives for it.
    // Nothing is unpacked yet: the run waits for the start button.
    txtUnPack_Folder->SetText(FixPath(GetPath(path) + "/" + GetFileTitle(path)));
    f.SelectPage(kPageUnPacker);
}

void UnpackerPage::cmdExtract_Click()
{
    const ArchiveBrowser& a = f.archive;
    ExtractSelection selection;
    selection.archivePath = a.m_sPkgPath;
    selection.archive = a.m_hPkg;
    selection.row = f.lstPKG->ListIndex();
    // The entry is copied, not pointed to, so the selection stays whole if the browser's list
    // changes while a dialog is open. A row without an entry becomes -1, which the overload below
    // ignores.
    if (const PKG_Item* entry = a.PKG_RowEntry(selection.row))
        selection.entry = *entry;
    else
        selection.row = -1;
    cmdExtract_Click(selection);
}

void UnpackerPage::cmdExtract_Click(const ExtractSelection& selection)
{
    if (run.busy) {
        Msg_Error(g_sLang_UnPackerBusy);
        return;
    }
    // Covers both -1, no entry, and 0, the ".." row; neither has anything to extract.
    if (selection.row <= 0)
        return;
    const PKG_Item& entry = selection.entry;
    if (entry.Type == PKG_Folder) {
        // Tested before the dialog opens, because the name becomes a folder level under the
        // target: one such as ".." would lead out of the chosen folder.
        if (!UnPack_NameIsSafe(entry.Name)) {
            // No folder of that name can be made in the target: the log says so, as an unpack's does.
            f.SelectPage(kPageUnPacker);
            workLog.Begin();
            UnPack_Log(kUnpackBadName + UnPack_ShownName(entry.Name));
            workLog.End();
            return;
        }
        FolderDialog& dlg = *f.dlgFolder;
        dlg.SetDialogPrompt(kFolderPrompt);
        if (!dlg.Show())
            return;
        f.SelectPage(kPageUnPacker);
        UnpackJob job;
        job.fileName = selection.archivePath;
        job.folder = FixPath(dlg.InitDir());
        job.fromOpenArchive = true;
        job.openArchive = selection.archive;
        // For a folder entry Offset is the place of its block in the archive, which is where the
        // run starts reading. With the entry "gfx" and the target "D:/out", files land under
        // "D:/out/gfx" and their log names begin with "gfx/".
        job.dirOffset = entry.Offset;
        job.subFolder = entry.Name;
        job.logPrefix = entry.Name + "/";
        UnPack_Run(job);
        return;
    }
    // An entry that is neither a folder nor one of the two file kinds is passed over without a
    // message.
    if (entry.Type != PKG_Stored && entry.Type != PKG_Packed)
        return;
    if (!UnPack_NameIsSafe(entry.Name)) {
        // No file can bear it as its name: refused as the unpacker refuses it.
        Msg_Error(kUnpackBadNameBox + UnPack_ShownName(entry.Name));
        return;
    }
    SaveDialog& dlg = *f.dlgSave;
    dlg.SetFilter(g_sLang_AllFiles + " (*.*)|*.*");
    dlg.SetInitDir(g_Options.OpenDir);
    dlg.SetFileName(entry.Name);
    if (!dlg.Show())
        return;
    const std::string path = dlg.FileName();
    // Remembered only after the dialog is confirmed, so a cancel leaves the starting folder as it
    // was.
    g_Options.OpenDir = GetPath(path);
    // The entry's own bytes through a handle of our own: the preview's buffer may hold
    // another entry, and the browser may close its archive meanwhile.
    int32_t archive = PKG_Share(selection.archive);
    // Zero means no handle was obtained. Leaving here is simple because the run has not begun and
    // there is nothing to close.
    if (archive == 0) {
        Msg_Error(kUnpackCannotRead);
        return;
    }
    // A run of its own: the window is serviced while a large entry is written, and the page's
    // start button or a close stops it there.
    run.Begin();
    UpdateEnabling();
    Host host(*this);
    FileIO_Replacement file;
    // When the target cannot be begun, the archive is not read at all and the result counts as a
    // write failure, so the reason is reported from errno.
    const UnpackWrite written =
        file.Begin(path) ? UnPack_WriteEntry(host, archive, entry, file) : UnpackWrite::WriteFailed;
    // Taken at once: closing the archive and updating the controls may overwrite errno before the
    // message needs it.
    const int err = errno;
    PKG_Close(archive);
    run.End();
    run.abort = false;
    UpdateEnabling();
    // Done and Stopped both end without a box; only the two failures are reported, after the page
    // is idle again.
    if (written == UnpackWrite::ReadFailed)
        Msg_Error(kUnpackCannotRead);
    if (written == UnpackWrite::WriteFailed)
        Msg_WriteError(err);
}
