/*
 * Walks the folder tree of an open archive in a list and previews the files in it. m_PkgRoot holds
 * the tree, and m_sPkgDir, m_lPkgDir and m_PkgList describe the one folder shown; ShowNode sets
 * these three together, then builds the rows from them. A click goes from row to node to a copied
 * entry, which PKG_PreviewItem hands to the viewer. A double click either enters a folder, goes
 * up, or at the root closes the archive and returns to the file view. The tree has to be filled
 * before a folder is shown, because rows hold only indexes into it.
 */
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
#include "services/messages.h"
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
    // The last dot counts, so "a.tar.gz" gives "gz"; "readme." gives "", the same as a name
    // without a dot.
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
    // "units\hero\walk" gives "units\hero", and "units" gives "", the root.
    return slash == std::string::npos ? std::string() : innerPath.substr(0, slash);
}

namespace {

constexpr const char* kTreeRefused = "Not enough memory to list the archive.";
constexpr const char* kFoldersSkipped =
    "Some folders of the archive are not shown: their blocks loop, overlap others or lie too deep.";

} // namespace

void ArchiveBrowser::Bind()
{
    lstPKG = f.lstPKG;
    lstPKG->SetFillType(kFillManual);
    lstPKG->SetStyle(1);
    // The form is the context object, so Qt drops these connections when the form is destroyed.
    // The lambdas hold this object by pointer, so it must stay alive as long as the list can
    // signal.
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
    // A folder named ".." is a folder like any other: only row 0 leads up.
    if (type == PKG_Folder)
        return f.lstFiles->GetItemDib(kItemDibFolder);
    if (PKG_ItemKind(type) != kItemFile)
        return 0;
    const std::string ext = PKG_NameExt(name);
    // "*." alone would match the entry "*." of no pattern; a name without a dot has none.
    const HDIB dib = ext.empty() ? 0 : f.lstFiles->GetPatternDib("*." + ext);
    return dib > 0 ? dib : g_dibIcons[kIconNULL];
}

void ArchiveBrowser::PKG_ShowFolder(const std::string& folder)
{
    ShowNode(PKG_FindFolder(m_PkgRoot, folder), folder);
}

void ArchiveBrowser::ShowNode(int32_t node, const std::string& folder)
{
    m_sPkgDir = folder;
    m_lPkgDir = node;
    m_PkgList = PKG_ListFolder(m_PkgRoot, node);
    const int32_t count = static_cast<int32_t>(m_PkgList.size());
    lstPKG->Clear();
    // The parent row is added even at the root, which keeps row r at m_PkgList[r - 1] everywhere.
    // In an empty folder it is also the last row, so it has to do the repaint.
    lstPKG->AddItem("..", kItemParent, g_dibIcons[kIconFolderUp], -1, count == 0);
    // Icons by extension, looked up once each: a folder may hold many thousand files.
    std::map<std::string, HDIB> icons;
    for (int32_t i = 0; i < count; ++i) {
        const PKG_Item& item = *PKG_RowEntry(i + 1);
        HDIB icon = 0;
        if (PKG_ItemKind(item.Type) == kItemFile) {
            std::string ext = PKG_NameExt(item.Name);
            // Lower-cased keys let "PNG" and "png" share one lookup; the first spelling met
            // decides the icon for both. The unsigned char parameter matters because tolower is
            // undefined for negative values, which bytes above 127 can be as plain char.
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            auto found = icons.find(ext);
            if (found == icons.end())
                found = icons.emplace(ext, PKG_ItemIcon(item.Name, item.Type)).first;
            icon = found->second;
        } else {
            icon = PKG_ItemIcon(item.Name, item.Type);
        }
        // Only the last row repaints: the list is drawn once.
        lstPKG->AddItem(item.Name, PKG_ItemKind(item.Type), icon, -1, i + 1 == count);
    }
}

void ArchiveBrowser::PKG_Forget()
{
    PKG_Close(m_hPkg);
    m_sPkgName.clear();
    m_sPkgPath.clear();
    m_sPkgDir.clear();
    m_PkgRoot = {};
    m_lPkgDir = kPkgTreeRoot;
    // The list goes together with the tree: its indexes would otherwise point into nodes that are
    // gone.
    m_PkgList = {};
    lstPKG->Clear();
}

const PKG_Item* ArchiveBrowser::PKG_RowEntry(int32_t row) const
{
    if (row < 1 || row > static_cast<int32_t>(m_PkgList.size()))
        return nullptr;
    // Row 3, for example, is the node number stored in m_PkgList[2]. The pointer leads into the
    // tree and is good only until m_PkgRoot is replaced.
    return &m_PkgRoot.Nodes[static_cast<size_t>(m_PkgList[static_cast<size_t>(row - 1)])].Item;
}

void ArchiveBrowser::PKG_TellUnlisted() const
{
    if (m_PkgRoot.Refused)
        Msg_Error(kTreeRefused);
    else if (m_PkgRoot.Skipped > 0)
        Msg_Error(kFoldersSkipped);
}

std::string ArchiveBrowser::PKG_PathText(const std::string& folder) const
{
    if (folder.empty())
        return m_sPkgPath;
    // With the archive "/d/a.pkg" and the folder "x\y", the text given to FixPath is
    // "/d/a.pkg/x/y".
    return FixPath(m_sPkgPath + "/" + PKG_DisplayPath(folder));
}

void ArchiveBrowser::ShowPathBox(const std::string& folder)
{
    f.browser.SetPathText(PKG_PathText(folder));
}

int32_t ArchiveBrowser::SelectedNode() const
{
    const int32_t r = lstPKG->ListIndex();
    return PKG_RowEntry(r) ? m_PkgList[static_cast<size_t>(r - 1)] : -1;
}

// --- Selecting and previewing ----------------------------------------------------------------

void ArchiveBrowser::lstPKG_MouseDown(int16_t, int16_t, float, float)
{
    ShowPathBox(m_sPkgDir);
    ViewerPage& viewer = f.viewer;
    if (auto* extract = f.Find<StyleButton>("cmdExtract"))
        extract->SetEnabled(lstPKG->ListIndex() >= 1 && !viewer.m_bBusy);
    const int32_t count = static_cast<int32_t>(m_PkgList.size());
    viewer.Info_ShowFileCount(count);
    const int32_t node = SelectedNode();
    // The sign test comes first, since -1 must not reach the node index. The path box, the button
    // and the file count are already up to date for the parent row and folders by now.
    if (node < 0 || m_PkgRoot.Nodes[static_cast<size_t>(node)].Item.Type == PKG_Folder)
        return;
    // A copy with its path: the rows may be rebuilt while the preview yields.
    PKG_Item item = m_PkgRoot.Nodes[static_cast<size_t>(node)].Item;
    viewer.Info_ShowFileSize(item.Size, count);
    // Browser::cmdFileView_Change calls the click handler while switching views, so that pass
    // refreshes the display without opening an entry.
    if (f.browser.m_bSwitchingView || viewer.m_bBusy)
        return;
    item.FullPath = PKG_TreePath(m_PkgRoot, node);
    if (viewer.View_IsCurrentEntry(m_sPkgPath, item))
        return;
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
    // No selection (-1) counts as the parent row. Browser::cmdSub_Click relies on this branch: it
    // selects row 0 and calls this handler to go up.
    if (r <= 0) {
        if (m_sPkgDir.empty()) {
            // Out of the archive; the preview keeps showing the last entry.
            PKG_Forget();
            f.SelectView(0);
            return;
        }
        // Up to the folder's own parent, its row selected; a path not in the tree goes up by its text.
        const int32_t left = m_lPkgDir;
        if (left >= 0) {
            const int32_t parent = m_PkgRoot.Nodes[static_cast<size_t>(left)].Parent;
            ShowNode(parent, PKG_TreePath(m_PkgRoot, parent));
        } else {
            PKG_ShowFolder(PKG_ParentDir(m_sPkgDir));
        }
        ShowPathBox(m_sPkgDir);
        const auto row = std::find(m_PkgList.begin(), m_PkgList.end(), left);
        if (left >= 0 && row != m_PkgList.end())
            lstPKG->SetListIndex(static_cast<int32_t>(row - m_PkgList.begin()) + 1);
        return;
    }
    const int32_t node = SelectedNode();
    if (node < 0 || m_PkgRoot.Nodes[static_cast<size_t>(node)].Item.Type != PKG_Folder)
        return;
    const std::string folder = PKG_TreePath(m_PkgRoot, node);
    ShowPathBox(folder);
    ShowNode(node, folder);
    if (auto* extract = f.Find<StyleButton>("cmdExtract"))
        extract->SetEnabled(false);
    f.viewer.Info_ShowFileCount(static_cast<int32_t>(m_PkgList.size()));
}

void ArchiveBrowser::lstPKG_KeyPress(int16_t& keyAscii)
{
    // 8 is Backspace. Other keys share the file list's handler, where 1 to 3 switch views and the
    // rest may press a toolbar button.
    if (keyAscii == 8)
        f.browser.cmdSub_Click();
    else
        f.browser.lstFiles_KeyPress(keyAscii);
}
