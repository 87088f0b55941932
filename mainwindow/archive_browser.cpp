#include "mainwindow/archive_browser.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "formats/plugins.h"
#include "mainwindow/frm_main.h"
#include "platform/ui/yield.h"
#include "services/files.h"
#include "services/ui/res_icons.h"

int32_t PKG_ItemKind(int32_t type)
{
    switch (type) {
    case PKG_Folder: return kItemFolder;
    case PKG_Stored:
    case PKG_Packed: return kItemFile;
    default: return kItemDrive;
    }
}

std::string PKG_NameExt(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string PKG_DisplayPath(const std::string& innerPath)
{
    std::string shown = innerPath;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    return shown;
}

std::string PKG_ParentDir(const std::string& innerPath)
{
    const size_t slash = innerPath.rfind('\\');
    return slash == std::string::npos ? std::string() : innerPath.substr(0, slash);
}

namespace {

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

void ArchiveBrowser::Bind()
{
    lstPKG = f.lstPKG;
    lstPKG->SetFillType(kFillManual);
    lstPKG->SetStyle(1);
    QObject::connect(lstPKG, &SurfaceWidget::MouseDown, &f,
                     [this](int16_t& b, int16_t& s, float& x, float& y) { lstPKG_MouseDown(b, s, x, y); });
    QObject::connect(lstPKG, &SurfaceWidget::Click, &f, [this] { lstPKG_Click(); });
    QObject::connect(lstPKG, &SurfaceWidget::DblClick, &f, [this] { lstPKG_DblClick(); });
    QObject::connect(lstPKG, &SurfaceWidget::KeyPress, &f, [this](int16_t& key) { lstPKG_KeyPress(key); });
}

void ArchiveBrowser::Unload() { PKG_Close(m_hPkg); }

// --- Rows -------------------------------------------------------------------------------

HDIB ArchiveBrowser::PKG_ItemIcon(const std::string& name, int32_t type) const
{
    if (type == PKG_Folder)
        return f.lstFiles->GetItemDib(Trim(name) == ".." ? kItemDibParent : kItemDibFolder);
    if (PKG_ItemKind(type) != kItemFile)
        return 0;
    const std::string ext = PKG_NameExt(name);
    // "*." alone would match the entry "*." of no pattern; a name without a dot has none.
    const HDIB dib = ext.empty() ? 0 : f.lstFiles->GetPatternDib("*." + ext);
    return dib > 0 ? dib : g_dibIcons[kIconNULL];
}

void ArchiveBrowser::PKG_ShowFolder(const std::string& folder)
{
    m_sPkgDir = folder;
    m_PkgList = PKG_ListFolder(m_PkgRoot, folder);
    lstPKG->Clear();
    lstPKG->AddItem("..", kItemParent, g_dibIcons[kIconFolderUp], -1, m_PkgList.Count() == 0);
    // Icons by extension, looked up once each: a folder may hold many thousand files.
    std::map<std::string, HDIB> icons;
    for (int32_t i = 0; i < m_PkgList.Count(); ++i) {
        const PKG_Item& item = m_PkgList.Items[static_cast<size_t>(i)];
        HDIB icon = 0;
        if (PKG_ItemKind(item.Type) == kItemFile) {
            std::string ext = PKG_NameExt(item.Name);
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            auto found = icons.find(ext);
            if (found == icons.end())
                found = icons.emplace(ext, PKG_ItemIcon(item.Name, item.Type)).first;
            icon = found->second;
        } else {
            icon = PKG_ItemIcon(item.Name, item.Type);
        }
        // Only the last row repaints: the list is drawn once.
        lstPKG->AddItem(item.Name, PKG_ItemKind(item.Type), icon, -1, i + 1 == m_PkgList.Count());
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
    lstPKG->Clear();
}

std::string ArchiveBrowser::PKG_PathText(const std::string& folder) const
{
    if (folder.empty())
        return m_sPkgPath;
    return FixPath(m_sPkgPath + "/" + PKG_DisplayPath(folder));
}

void ArchiveBrowser::ShowPathBox(const std::string& folder)
{
    f.browser.SetPathText(PKG_PathText(folder));
}

const PKG_Item* ArchiveBrowser::SelectedEntry() const
{
    const int32_t r = lstPKG->ListIndex();
    if (r < 1 || r > m_PkgList.Count())
        return nullptr;
    return &m_PkgList.Items[static_cast<size_t>(r - 1)];
}

// --- Selecting and previewing ----------------------------------------------------------------

void ArchiveBrowser::lstPKG_MouseDown(int16_t, int16_t, float, float)
{
    ShowPathBox(m_sPkgDir);
    ViewerPage& viewer = f.viewer;
    if (auto* extract = f.Find<StyleButton>("cmdExtract"))
        extract->SetEnabled(lstPKG->ListIndex() >= 1 && !viewer.m_bBusy);
    viewer.Info_ShowFileCount(m_PkgList.Count());
    const PKG_Item* entry = SelectedEntry();
    if (!entry || entry->Type == PKG_Folder)
        return;
    viewer.Info_ShowFileSize(entry->Size, m_PkgList.Count());
    if (f.browser.m_bSwitchingView || viewer.m_bBusy || viewer.View_IsCurrentEntry(m_sPkgPath, *entry))
        return;
    // A copy: the rows may be rebuilt while the preview yields.
    const PKG_Item item = *entry;
    PKG_PreviewItem(item);
    DoEvents();
}

void ArchiveBrowser::PKG_PreviewItem(const PKG_Item& item)
{
    if (f.viewer.m_bBusy || m_hPkg == 0)
        return;
    // A corrupt entry shows nothing rather than half-unpacked bytes.
    f.viewer.View_OpenEntry(m_sPkgPath, item, [this, &item] { return Plugin_OpenEntry(m_hPkg, item, m_bufEntry); });
}

// --- Opening rows and keys ----------------------------------------------------------------------

void ArchiveBrowser::lstPKG_DblClick()
{
    const int32_t r = lstPKG->ListIndex();
    if (r <= 0) {
        if (m_sPkgDir.empty()) {
            // Out of the archive; the preview keeps showing the last entry.
            PKG_Forget();
            f.SelectView(0);
            return;
        }
        const std::string left = m_sPkgDir;
        const std::string parent = PKG_ParentDir(left);
        PKG_ShowFolder(parent);
        ShowPathBox(parent);
        for (int32_t i = 0; i < m_PkgList.Count(); ++i)
            if (m_PkgList.Items[static_cast<size_t>(i)].FullPath == left) {
                lstPKG->SetListIndex(i + 1);
                break;
            }
        return;
    }
    const PKG_Item* entry = SelectedEntry();
    if (!entry || entry->Type != PKG_Folder)
        return;
    const std::string folder = entry->FullPath;
    ShowPathBox(folder);
    PKG_ShowFolder(folder);
    if (auto* extract = f.Find<StyleButton>("cmdExtract"))
        extract->SetEnabled(false);
    f.viewer.Info_ShowFileCount(m_PkgList.Count());
}

void ArchiveBrowser::lstPKG_KeyPress(int16_t& keyAscii)
{
    if (keyAscii == 8)
        f.browser.cmdSub_Click();
    else
        f.browser.lstFiles_KeyPress(keyAscii);
}
