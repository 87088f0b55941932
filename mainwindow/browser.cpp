#include "mainwindow/browser.h"

#include <filesystem>

#include <QApplication>
#include <QStorageInfo>
#include <QTimer>

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "mainwindow/frm_main.h"
#include "platform/ui/controls.h"
#include "platform/ui/yield.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/options.h"

namespace {

constexpr const char* kFilesPattern =
    "*.bmp;*.png;*.psd;*.jpg;*.jpeg;*.jpe;*.gi;*.gai;*.hai;*.pkg;*.mp3;*.wav;*.dat;*.aft;*.dds";

struct Shortcut {
    int16_t key;
    const char* button;
};

// The first row whose key matches acts; its button must be enabled and visible.
constexpr Shortcut kShortcuts[] = {
    {'\\', "cmdRoot"},       {27, "cmdAbort"},         {'s', "cmdSavePNG"},      {'a', "cmdSaveAllPNG"},
    {'j', "cmdSaveJPG"},     {'p', "cmdPacker"},       {'u', "cmdUnPacker"},     {'e', "cmdExtract"},
    {'g', "cmdCopyGICR"},    {'v', "cmdCopyGAICR"},    {'b', "cmdCopyGAICRAll"}, {'n', "cmdCopyAnimCR"},
    {'m', "cmdCopyAnimCRAll"}, {'-', "cmdZoomOut"},    {'=', "cmdZoomIn"},       {'+', "cmdZoomIn"},
    {' ', "cmdPlay"},
};

} // namespace

const char* Browser_ShortcutButton(int16_t keyAscii)
{
    for (const Shortcut& s : kShortcuts)
        if (s.key == keyAscii)
            return s.button;
    return nullptr;
}

std::string Browser_JoinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string Browser_VolumeRoot(const std::string& folder)
{
    if (folder.empty())
        return {};
    const QStorageInfo volume(QString::fromStdString(folder));
    if (!volume.isValid())
        return {};
    return volume.rootPath().toStdString();
}

// --- Binding -------------------------------------------------------------------------------

void Browser::Bind()
{
    lstFiles = f.lstFiles;
    txtPath = &f.Ctl<TextBox>("txtPath");
    cmdSub = &f.Ctl<StyleButton>("cmdSub");
    cmdRoot = &f.Ctl<StyleButton>("cmdRoot");

    // The pattern before the icons: the pattern icons are registered by its entries.
    lstFiles->SetStyle(1);
    lstFiles->SetPattern(kFilesPattern);
    f.lstDAT->SetFillType(kFillManual);
    f.lstDAT->SetStyle(1);

    for (int i = 0; i < 3; ++i) {
        StyleButton* view = f.cmdFileView[static_cast<size_t>(i)];
        QObject::connect(view, &StyleButton::Change, &f, [this, i] { cmdFileView_Change(i); });
        QObject::connect(view, &SurfaceWidget::DblClick, &f, [this, i] { cmdFileView_DblClick(i); });
    }
    for (int i = 0; i < kPageCount; ++i)
        QObject::connect(f.cmdPage[static_cast<size_t>(i)], &StyleButton::Change, &f, [this, i] { cmdPage_Change(i); });
    QObject::connect(f.picPage[0], &SurfaceWidget::Resize, &f, [this] { picPage_Resize(0); });

    // Backspace goes up, as in the archive and DAT lists.
    QObject::connect(lstFiles, &SurfaceWidget::KeyPress, &f, [this](int16_t& key) {
        if (key == 8)
            cmdSub_Click();
        else
            lstFiles_KeyPress(key);
    });
    // The view keys work in the DAT list too (its editor hands on the keys it does not
    // use; a key it handled and cleared comes here as 0).
    QObject::connect(f.lstDAT, &SurfaceWidget::KeyPress, &f, [this](int16_t& key) {
        if (key >= '1' && key <= '3')
            lstFiles_KeyPress(key);
    });
    QObject::connect(lstFiles, &FileListBox::Change, &f, [this] { lstFiles_Change(); });
    // The folder being entered is shown at once, with no row chosen in it (the pack and
    // unpack buttons go); its rows come when it is listed.
    QObject::connect(lstFiles, &FileListBox::Entering, &f, [this] {
        SetPathText(lstFiles->TargetPath());
        f.viewer.View_UpdateToolbar();
    });
    QObject::connect(lstFiles, &SurfaceWidget::MouseDown, &f,
                     [this](int16_t& b, int16_t& s, float& x, float& y) { lstFiles_MouseDown(b, s, x, y); });
    QObject::connect(lstFiles, &SurfaceWidget::Click, &f, [this] { lstFiles_Click(); });
    QObject::connect(lstFiles, &SurfaceWidget::DblClick, &f, [this] { lstFiles_DblClick(); });

    QObject::connect(txtPath, &TextBox::GotFocus, &f, [this] { txtPath_GotFocus(); });
    QObject::connect(txtPath, &TextBox::KeyPress, &f, [this](int16_t& key) { txtPath_KeyPress(key); });
    QObject::connect(txtPath, &TextBox::Change, &f, [this] {
        // Keys are dropped outside the file view, but Delete and paste are no key
        // presses: what they change there is put back.
        QWidget* focus = QApplication::focusWidget();
        const bool typing = focus && (focus == txtPath || txtPath->isAncestorOf(focus));
        if (!typing || f.CurrentView() == 0 || settingPath_)
            pathText_ = txtPath->Text();
        else
            SetPathText(pathText_);
    });
    QObject::connect(cmdSub, &StyleButton::Click, &f, [this] { cmdSub_Click(); });
    // Two quick clicks go up twice.
    QObject::connect(cmdSub, &SurfaceWidget::DblClick, &f, [this] { cmdSub_Click(); });
    QObject::connect(cmdRoot, &StyleButton::Click, &f, [this] { cmdRoot_Click(); });
}

void Browser::SetPathText(const std::string& text)
{
    settingPath_ = true;
    txtPath->SetText(text);
    pathText_ = text;
    settingPath_ = false;
}

// --- Views and pages -------------------------------------------------------------------------

void Browser::cmdFileView_Change(int index)
{
    // Tabs: the selected one on top, the others with lower indexes above higher ones.
    for (int i = 2; i >= 0; --i)
        f.cmdFileView[static_cast<size_t>(i)]->raise();
    f.cmdFileView[static_cast<size_t>(index)]->raise();
    m_bSwitchingView = true;
    if (auto* extract = f.Find<StyleButton>("cmdExtract"))
        extract->setVisible(f.cmdFileView[1]->Value());
    FileListBox* lists[3] = {lstFiles, f.lstPKG, f.lstDAT};
    for (int i = 0; i < 3; ++i)
        lists[i]->setVisible(f.cmdFileView[static_cast<size_t>(i)]->Value());
    if (!lstFiles->isHidden()) {
        lstFiles->setFocus();
        lstFiles_Click();
    }
    if (!f.lstPKG->isHidden()) {
        f.lstPKG->setFocus();
        f.archive.lstPKG_Click();
    }
    if (!f.lstDAT->isHidden()) {
        f.lstDAT->setFocus();
        // The DAT editor's handler.
        emit f.lstDAT->Click();
    }
    f.viewer.View_UpdateToolbar();
    m_bSwitchingView = false;
}

void Browser::cmdFileView_DblClick(int index) { f.SelectPage(index == 2 ? kPageDATEditor : kPageViewer); }

void Browser::cmdPage_Change(int)
{
    for (int i = 0; i < kPageCount; ++i) {
        const bool set = f.cmdPage[static_cast<size_t>(i)]->Value();
        f.picPage[static_cast<size_t>(i)]->setVisible(set);
        if (set && i <= kPageAnimBuilder) {
            m_lCurPage = i;
            f.GlobalDraw();
        }
    }
}

void Browser::picPage_Resize(int index)
{
    if (index != 0)
        return;
    PictureBox* page = f.picPage[0];
    for (const char* name : {"picToolBar", "picInfo"})
        if (auto* strip = f.Find<PictureBox>(name))
            if (strip->width() != page->ScaleWidth())
                strip->SetBounds(strip->x(), strip->y(), page->ScaleWidth(), strip->height());
}

// --- Keys ----------------------------------------------------------------------------------------

void Browser::lstFiles_KeyPress(int16_t& keyAscii)
{
    if (keyAscii >= '1' && keyAscii <= '3') {
        f.SelectView(keyAscii - '1');
        return;
    }
    if (f.CurrentPage() != kPageViewer || f.CurrentView() == 2)
        return;
    const char* name = Browser_ShortcutButton(keyAscii);
    if (!name)
        return;
    // Only what the user could click: a disabled or hidden button stays still
    // (during Save All the save buttons are disabled, not hidden).
    auto* button = f.Find<StyleButton>(name);
    if (!button || !button->isEnabled() || !button->isVisibleTo(&f))
        return;
    emit button->Click();
}

// --- The file list ------------------------------------------------------------------------------

void Browser::ShowFileCount()
{
    const int32_t count = lstFiles->ListCount();
    f.viewer.Info_ShowFileCount(lstFiles->Path().empty() ? count : count - 1);
}

std::string Browser::CandidatePath() const
{
    const FileListModel& model = lstFiles->Model();
    if (!model.HasCurrent())
        return {};
    const FileListItem& row = model.Rows()[static_cast<size_t>(model.ListIndex())];
    if (row.Kind != kItemFile || row.Name.empty())
        return {};
    return Browser_JoinPath(lstFiles->Path(), row.Name);
}

void Browser::lstFiles_Change()
{
    g_Options.Dir = lstFiles->Path();
    SetPathText(lstFiles->Path());
    ShowFileCount();
}

void Browser::lstFiles_MouseDown(int16_t, int16_t, float, float)
{
    ViewerPage& viewer = f.viewer;
    viewer.View_UpdateToolbar();
    SetPathText(lstFiles->TargetPath());
    const std::string candidate = CandidatePath();
    if (candidate.empty() || !FileExists(candidate)) {
        ShowFileCount();
        if (!candidate.empty() && !m_bSwitchingView)
            viewer.View_EndUnseen();
        return;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(candidate, ec);
    viewer.Info_ShowFileSize(ec ? 0 : static_cast<int64_t>(size), lstFiles->ListCount() - 1);
    if (m_bSwitchingView)
        return;
    // The file in the preview, or the archive open, is not opened again.
    if (candidate == viewer.m_sCurFile)
        return;
    if (candidate == f.archive.m_sPkgPath) {
        viewer.View_EndUnseen();
        return;
    }
    viewer.View_OpenFile(candidate);
    DoEvents();
}

void Browser::lstFiles_DblClick()
{
    if (!IsPKGFile(lstFiles->FileName()))
        return;
    lstFiles_Click();
    const ArchiveBrowser& archive = f.archive;
    const std::string candidate = CandidatePath();
    if (archive.m_hPkg != 0 && !candidate.empty() && archive.m_sPkgPath == FixPath(candidate)) {
        f.SelectView(1);
        archive.PKG_TellUnlisted();
    } else if (archive.m_lPkgError != 0)
        Msg_FileError(archive.m_lPkgError);
}

// --- Path box, up and root -------------------------------------------------------------------------

void Browser::OpenCommandLine(std::string arg, const std::string& workingDir)
{
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
        arg = arg.substr(1, arg.size() - 2);
    if (arg.empty())
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path(arg);
    if (path.is_relative())
        path = fs::path(workingDir.empty() ? fs::current_path(ec).string() : workingDir) / path;
    path = path.lexically_normal();
    if (fs::is_directory(path, ec)) {
        std::string folder = path.string();
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        lstFiles->SetPath(folder);
        return;
    }
    if (!fs::is_regular_file(path, ec))
        return;
    const std::string full = path.string();
    lstFiles->SetPath(path.parent_path().string());
    // The file is looked for in its folder's rows: a long listing is waited for.
    lstFiles->Model().TakeListing();
    const std::string name = path.filename().string();
    for (int32_t row = 0; row < lstFiles->ListCount(); ++row) {
        if (lstFiles->List(row) == name) {
            lstFiles->SetListIndex(row);
            lstFiles_DblClick();
            return;
        }
    }
    // Not listed (its extension is not in the pattern): opened all the same.
    f.viewer.View_OpenFile(full);
}

void Browser::txtPath_GotFocus()
{
    const auto selectAll = [this] {
        txtPath->SetSelStart(0);
        txtPath->SetSelLength(static_cast<int>(QString::fromStdString(txtPath->Text()).size()));
    };
    selectAll();
    // A click that gave the focus puts the caret after this: select once it is through.
    QTimer::singleShot(0, txtPath, selectAll);
}

void Browser::txtPath_KeyPress(int16_t& keyAscii)
{
    if (f.CurrentView() != 0) {
        keyAscii = 0;
        return;
    }
    if (keyAscii != 13)
        return;
    keyAscii = 0;
    lstFiles->SetPath(txtPath->Text());
    f.FocusCurrentList();
}

void Browser::cmdSub_Click()
{
    const int32_t view = f.CurrentView();
    if (view == 0) {
        lstFiles->GoUp();
    } else if (view == 1) {
        f.lstPKG->SetListIndex(0);
        f.archive.lstPKG_DblClick();
    } else if (view == 2) {
        f.lstDAT->SetListIndex(0);
        // The DAT editor's handler.
        emit f.lstDAT->DblClick();
    }
    f.FocusCurrentList();
}

void Browser::cmdRoot_Click()
{
    const int32_t view = f.CurrentView();
    const std::string path = lstFiles->TargetPath();
    if (view == 0) {
        // The root of the volume the folder is on; nothing when already there.
        const std::string root = Browser_VolumeRoot(path);
        if (!root.empty() && root != path)
            lstFiles->SetPath(root);
    } else if (view == 1) {
        ArchiveBrowser& archive = f.archive;
        if (archive.m_hPkg > 0 && !archive.m_sPkgDir.empty()) {
            archive.PKG_ShowFolder("");
            f.lstPKG->SetListIndex(0);
        }
    } else if (view == 2) {
        f.dat.DAT_ShowNode("", 0);
        f.lstDAT->SetListIndex(0);
    }
    f.FocusCurrentList();
}
