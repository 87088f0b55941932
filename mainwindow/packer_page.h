// The PKG packer page: the folder and archive boxes with their pickers, the store-only
// check box, the start and pause buttons, the work log; also the browser's pack command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mainwindow/page.h"
#include "mainwindow/pack_run.h"
#include "mainwindow/shell_helpers.h"

class Label;
class PictureBox;
class StyleButton;
class TextBox;
class XP_CheckBox;
class XP_ListBox;

class PackerPage : public Page {
public:
    explicit PackerPage(frmMain& form) : Page(form, 7) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    void UpdateEnabling() override;
    bool Busy() const override { return run.busy; }
    void Abort() override;

    // --- Handlers ---------------------------------------------------------------------
    void cmdPack_Click();
    void cmdPack_OpenFolder_Click();
    void cmdPack_SaveFile_Click();
    void cmdPack_Pause_Click();
    void txtPack_Folder_Change();
    void txtPack_FileName_Change();
    // The browser's pack button (key "p"): fills the page from the selected folder row.
    void cmdPacker_Click();

    // The driver: the whole run from the busy state to the idle state.
    void Pack_Run(const std::string& fileName, const std::string& folder);
    void Pack_Log(const std::string& line);

    // busy (m_bPackBusy), abort (m_bPackAbort), paused (m_bPackPause).
    RunState run;
    // The error of the current run (0 between runs) and its totals.
    int32_t m_lPackError = 0;
    double m_dPackStored = 0;
    double m_dPackSource = 0;
    // Worker threads of a run; 0 one per core.
    int m_lPackThreads = 0;

    // --- Controls -------------------------------------------------------------------------
    TextBox* txtPack_Folder = nullptr;
    TextBox* txtPack_FileName = nullptr;
    Label* lblPack_Folder = nullptr;
    Label* lblPack_FileName = nullptr;
    StyleButton* cmdPack_OpenFolder = nullptr;
    StyleButton* cmdPack_SaveFile = nullptr;
    XP_CheckBox* chkPack_NotComperss = nullptr;
    StyleButton* cmdPack = nullptr;
    StyleButton* cmdPack_Pause = nullptr;
    XP_ListBox* lstPack_Work = nullptr;
    PictureBox* picPackInfo = nullptr;
    Label* lblPack_Work = nullptr;

    // The log and the work label are drawn at most this often while a run goes.
    static constexpr uint32_t kRepaintMs = 50;
    ThrottledWorkLog workLog{kRepaintMs};

private:
    class Host;
};
