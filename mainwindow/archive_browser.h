// Archive browsing in the browser's PKG view: one folder of the open archive in
// lstPKG, walking into folders and back out, and the preview of an entry straight
// from the archive. Inner paths keep "\" between their folders (as the archive
// stores them); the path box and the logs show them with "/".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/pkg.h"
#include "mainwindow/page.h"
#include "platform/graphics/vxgf.h"
#include "services/buffers.h"

class FileListBox;

// The row kind of an archive entry: 1 folder, 2 file, 0 anything else.
int32_t PKG_ItemKind(int32_t type);
// The text after the last "." of a name ("" when it has none).
std::string PKG_NameExt(const std::string& name);
// An inner path as the user sees it: "\" shown as "/".
std::string PKG_DisplayPath(const std::string& innerPath);
// The parent of an inner folder path ("" at the root).
std::string PKG_ParentDir(const std::string& innerPath);

class ArchiveBrowser : public Page {
public:
    explicit ArchiveBrowser(frmMain& form) : Page(form, -1) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    void Unload() override;

    // --- Entry points -------------------------------------------------------------------
    // Lists one folder of the archive by its inner path ("" the root); row 0 ends selected.
    void PKG_ShowFolder(const std::string& folder);
    // Previews one entry (nothing while the preview is busy or no archive is open).
    void PKG_PreviewItem(const PKG_Item& item);
    // The icon of a row: the file list's pattern icon for a file's extension (the
    // blank page when none is registered), the folder or parent icon for a folder.
    HDIB PKG_ItemIcon(const std::string& name, int32_t type) const;
    // The path box text for a folder of the open archive.
    std::string PKG_PathText(const std::string& folder) const;
    // Forgets the open archive: fields, rows and file (after a failed open, on leaving).
    void PKG_Forget();
    // The entry of a row (row r is node m_PkgList[r - 1]); nullptr for the parent row or none.
    const PKG_Item* PKG_RowEntry(int32_t row) const;
    // Entering the archive's view: says what of the archive the view cannot show (a tree
    // refused for memory, folders skipped); nothing for a whole tree.
    void PKG_TellUnlisted() const;

    // --- Event handlers ------------------------------------------------------------------
    void lstPKG_MouseDown(int16_t button, int16_t shift, float x, float y);
    void lstPKG_Click() { lstPKG_MouseDown(0, 0, 0, 0); }
    void lstPKG_DblClick();
    void lstPKG_KeyPress(int16_t& keyAscii);

    // --- The open archive (opened by the viewer's View_OpenFile) --------------------------
    // File number of the open archive, 0 when none.
    int32_t m_hPkg = 0;
    // Full path of the open archive (doubled separators collapsed), its file name.
    std::string m_sPkgPath;
    std::string m_sPkgName;
    // The folder shown: "" the root, else its inner path without leading or trailing "\".
    std::string m_sPkgDir;
    // Every entry of the archive, each name held once.
    PKG_Tree m_PkgRoot;
    // The folder shown as a node of m_PkgRoot: kPkgTreeRoot, or kPkgNoFolder for a path not in it.
    int32_t m_lPkgDir = kPkgTreeRoot;
    // The nodes of the folder shown, in the order of the rows (row r is node r - 1).
    std::vector<int32_t> m_PkgList;
    // The bytes of the entry in the preview; none for a sound, which plays from the archive's.
    ByteBuf m_bufEntry;
    // File error of the last failed archive open, 0 when none.
    int32_t m_lPkgError = 0;

private:
    // The node of the selected row, -1 for the parent row or none.
    int32_t SelectedNode() const;
    // Lists the folder node whose inner path is folder.
    void ShowNode(int32_t node, const std::string& folder);
    void ShowPathBox(const std::string& folder);

    FileListBox* lstPKG = nullptr;
};
