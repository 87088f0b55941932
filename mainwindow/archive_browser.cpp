#include "mainwindow/archive_browser.h"

#include "controls/file_list.h"
#include "mainwindow/frm_main.h"

void ArchiveBrowser::Bind() { f.lstPKG->SetFillType(kFillManual); }

void ArchiveBrowser::Unload() { PKG_Close(m_hPkg); }

void ArchiveBrowser::PKG_ShowFolder(const std::string& folder)
{
    m_sPkgDir = folder;
    m_PkgList = PKG_ListFolder(m_PkgRoot, folder);
    FileListBox& list = *f.lstPKG;
    list.Clear();
    list.AddItem("..", -1, list.GetItemDib(6), -1, m_PkgList.Count() == 0);
    for (int32_t i = 0; i < m_PkgList.Count(); ++i) {
        const PKG_Item& item = m_PkgList.Items[static_cast<size_t>(i)];
        const bool folderRow = item.Type == PKG_Folder;
        const int32_t kind = folderRow ? 1 : (item.Type == PKG_Stored || item.Type == PKG_Packed) ? 2 : 0;
        list.AddItem(item.Name, kind, folderRow ? list.GetItemDib(5) : 0, -1, i + 1 == m_PkgList.Count());
    }
}

void ArchiveBrowser::PKG_Forget()
{
    PKG_Close(m_hPkg);
    m_sPkgName.clear();
    m_sPkgPath.clear();
    m_sPkgDir.clear();
    m_PkgRoot = {};
    m_PkgList = {};
    f.lstPKG->Clear();
}
