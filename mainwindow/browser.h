// The browser column: the three views (files, archive, DAT tree) sharing one place,
// the path box, up and root, the page buttons, and the viewer's one-key shortcuts.
#pragma once

#include <cstdint>
#include <string>

#include "mainwindow/page.h"

class FileListBox;
class StyleButton;
class TextBox;

// The button a shortcut key acts on, for the keys that act on page 0 outside the
// DAT view; nullptr for any other key. Letters act in lower case only.
const char* Browser_ShortcutButton(int16_t keyAscii);
// folder & "/" & name, without doubling the separator at the root ("/" & "x" is "/x").
std::string Browser_JoinPath(const std::string& folder, const std::string& name);
// The root of the volume holding the folder ("" for the drive list or a path whose
// volume is not known).
std::string Browser_VolumeRoot(const std::string& folder);

class Browser : public Page {
public:
    explicit Browser(frmMain& form) : Page(form, -1) {}

    void Design(DesignTable& table) override;
    void Bind() override;

    // --- Event handlers ------------------------------------------------------------------
    void cmdFileView_Change(int index);
    void cmdFileView_DblClick(int index);
    void cmdPage_Change(int index);
    void picPage_Resize(int index);
    // The shortcut table; the archive and DAT lists hand on the keys they do not use.
    void lstFiles_KeyPress(int16_t& keyAscii);
    void lstFiles_Change();
    void lstFiles_MouseDown(int16_t button, int16_t shift, float x, float y);
    void lstFiles_Click() { lstFiles_MouseDown(0, 0, 0, 0); }
    // The double-click of a file row (a PKG archive enters the archive view).
    void lstFiles_DblClick();
    // The file or folder named on the command line (relative to the working folder):
    // its folder listed, the file selected and opened as a double-click opens it (one
    // not listed is opened all the same).
    void OpenCommandLine(std::string arg, const std::string& workingDir);
    void txtPath_GotFocus();
    void txtPath_KeyPress(int16_t& keyAscii);
    void cmdSub_Click();
    void cmdRoot_Click();

    // The path box takes a text the user did not type.
    void SetPathText(const std::string& text);
    // The path of the selected file row ("" for a drive, folder or parent row).
    std::string CandidatePath() const;

    // A view change runs: selecting a row opens no preview meanwhile.
    bool m_bSwitchingView = false;
    // The last page selected among 0..4, the one GlobalDraw redraws.
    int32_t m_lCurPage = 0;

private:
    // The object count of lstFiles (the ".." row is not counted in a folder).
    void ShowFileCount();
    FileListBox* lstFiles = nullptr;
    TextBox* txtPath = nullptr;
    StyleButton* cmdSub = nullptr;
    StyleButton* cmdRoot = nullptr;
    // What the path box shows; in the archive and DAT views an edit is put back.
    std::string pathText_;
    bool settingPath_ = false;
};
