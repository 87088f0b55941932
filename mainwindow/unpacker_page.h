// The PKG unpacker page: the archive and target boxes with their pickers, the start
// and pause buttons, the work log; also the browser's unpack and extract commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/pkg.h"
#include "mainwindow/page.h"
#include "mainwindow/shell_helpers.h"
#include "mainwindow/unpack_run.h"

class Label;
class PictureBox;
class StyleButton;
class TextBox;
class XP_ListBox;

// The row of the browser's archive view that the extract command works on.
struct ExtractSelection {
    std::string archivePath;  // the archive open in the browser (m_sPkgPath)
    int32_t archive = 0;      // and its handle (m_hPkg)
    int32_t row = -1;         // lstPKG.ListIndex: 0 is the ".." row
    PKG_Item entry;           // the entry of that row
};

class UnpackerPage : public Page {
public:
    explicit UnpackerPage(frmMain& form);
    ~UnpackerPage() override;

    void Design(DesignTable& table) override;
    void Bind() override;
    void UpdateEnabling() override;
    bool Busy() const override { return run.busy; }
    // A close: the run stops at its next entry, a pause is released.
    void Abort() override;

    // --- Handlers ---------------------------------------------------------------------
    void cmdUnPack_Click();
    void cmdUnPack_OpenFile_Click();
    void cmdUnPack_OpenFolder_Click();
    void cmdUnPack_Pause_Click();
    void txtUnPack_FileName_Change();
    void txtUnPack_Folder_Change();
    // The browser's unpack button (key "u"): fills the page from the file list's archive.
    void cmdUnPacker_Click();
    // The browser's extract button (key "e"): the row selected in the archive view.
    void cmdExtract_Click();
    // The same on a given row: lstPKG.ListIndex, its m_PkgList entry and m_sPkgPath.
    void cmdExtract_Click(const ExtractSelection& selection);

    // The driver: the whole run from the busy state to the idle state.
    void UnPack_Run(const UnpackJob& job);
    void UnPack_Log(const std::string& line);

    // The run: busy (m_bUnPackBusy), the abort of the start button (m_bUnPackAbort),
    // the pause button's flag (m_bUnPackPause).
    RunState run;
    // The error of the current run (0 between runs).
    int32_t m_lUnPackError = 0;

    // --- Controls -------------------------------------------------------------------------
    TextBox* txtUnPack_FileName = nullptr;
    TextBox* txtUnPack_Folder = nullptr;
    Label* lblUnPack_FileName = nullptr;
    Label* lblUnPack_Folder = nullptr;
    StyleButton* cmdUnPack_OpenFile = nullptr;
    StyleButton* cmdUnPack_OpenFolder = nullptr;
    StyleButton* cmdUnPack = nullptr;
    StyleButton* cmdUnPack_Pause = nullptr;
    XP_ListBox* lstUnPack_Work = nullptr;
    PictureBox* picUnPack_Info = nullptr;
    Label* lblUnPack_Work = nullptr;

    // The log and the work label are drawn at most this often while a run goes.
    static constexpr uint32_t kRepaintMs = 100;
    ThrottledWorkLog workLog{kRepaintMs};  // interval 0: drawn and yielding after every entry (the benchmark's comparison)

private:
    class Host;
};
