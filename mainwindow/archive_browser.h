// Archive browsing in the browser's PKG view.
#pragma once

#include <cstdint>
#include <string>

#include "formats/pkg.h"
#include "mainwindow/page.h"
#include "services/buffers.h"

class ArchiveBrowser : public Page {
public:
    explicit ArchiveBrowser(frmMain& form) : Page(form, -1) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    void Unload() override;

    // Lists one folder of the open archive in lstPKG ("" the root): the ".." row, then
    // the folder's entries.
    void PKG_ShowFolder(const std::string& folder);
    // Forgets the open archive: fields, rows and file (after a failed open, on leaving).
    void PKG_Forget();

    // The open archive (set by the viewer's View_OpenFile).
    int32_t m_hPkg = 0;
    std::string m_sPkgPath;
    std::string m_sPkgName;
    // The folder listed, "" for the root.
    std::string m_sPkgDir;
    // Error number of the last failed open, 0 when none.
    int32_t m_lPkgError = 0;
    PKG_ItemList m_PkgRoot;
    // The entries of the folder listed, in the order of the rows (row r is entry r - 1).
    PKG_ItemList m_PkgList;
    // The bytes of the entry in the preview.
    ByteBuf m_bufEntry;
};
