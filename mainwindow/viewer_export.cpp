// The viewer's frame export: the current frame as PNG or JPEG, every frame as a
// numbered series of PNG files, and the frames as the editors' hand-offs read them.
#include <algorithm>
#include <cerrno>

#include "controls/save_dialog.h"
#include "editors/handoff.h"
#include "formats/plugins.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/status_text.h"
#include "mainwindow/viewer_page.h"
#include "platform/graphics/vxgf.h"
#include "services/files.h"
#include "services/language.h"
#include "services/messages.h"
#include "services/options.h"
#include "services/work.h"

HDIB ViewerPage::ExportFrame(int32_t frame) const
{
    if (m_File.Kind != PluginKind::Pictures || frame < 0 || frame >= m_File.Count ||
        static_cast<size_t>(frame) >= m_File.Handles.size())
        return 0;
    return m_File.Handles[static_cast<size_t>(frame)];
}

int32_t ViewerPage::JpegQualityArg()
{
    // The setting runs 0..100; the writer takes 1..100.
    return std::clamp(g_Options.JPEGQuality + 28, 1, 100);
}

bool ViewerPage::AskExportPath(const std::string& filter, const std::string& proposed, std::string& chosen)
{
    SaveDialog& dlg = *f.dlgSave;
    dlg.SetFilter(filter);
    dlg.SetFlags(FileDialogControl::kFlagOverwritePrompt);
    dlg.SetInitDir(g_Options.OpenDir);
    dlg.SetFileName(proposed);
    if (!dlg.Show() || dlg.FileName().empty())
        return false;
    chosen = dlg.FileName();
    return true;
}

void ViewerPage::SaveCurFrame(bool jpeg)
{
    if (m_bBusy || m_File.Kind != PluginKind::Pictures)
        return;
    const std::string filter = jpeg ? g_sLang_JPGFiles + " (*.jpg)|*.jpg;*.jpe;*.jpeg" : g_sLang_PNGFiles + " (*.png)|*.png";
    std::string path;
    if (!AskExportPath(filter, View_FrameFileName(m_sCurFile, m_lCurFrame), path))
        return;
    const HDIB dib = ExportFrame(m_lCurFrame);
    if (!dib)
        return;
    g_Options.OpenDir = GetPath(path);
    const bool written = jpeg ? VXGF_Write_JPEG_File(path.c_str(), dib, JpegQualityArg())
                              : VXGF_Write_PNG_File(path.c_str(), dib);
    if (!written)
        Msg_WriteError(errno);
}

void ViewerPage::cmdSavePNG_Click() { SaveCurFrame(false); }

void ViewerPage::cmdSaveJPG_Click() { SaveCurFrame(true); }

void ViewerPage::cmdSaveAllPNG_Click()
{
    if (m_bBusy || m_File.Kind != PluginKind::Pictures)
        return;
    // Numbered files of part of an animation would pass for all of it.
    if (const std::string cut = Info_CutMessage(m_File); !cut.empty()) {
        Msg_Error(cut);
        return;
    }
    std::string path;
    if (!AskExportPath(g_sLang_PNGFiles + " (*.png)|*.png", View_FrameFileName(m_sCurFile, -1),
                       path))
        return;
    if (m_File.Count < 1)
        return;
    // Only the typed name's title counts: a typed extension is dropped.
    const std::string folder = GetPath(path);
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const int32_t count = m_File.Count;
    const uint64_t serial = PreviewSerial();

    m_bBusy = true;
    View_UpdateToolbar();
    Work_SetMax(count, "");
    int32_t failed = 0;
    int firstError = 0;  // the reason told for the series
    for (int32_t i = 0; i < count; ++i) {
        // Lets the messages run: Abort, Esc or a close stop the series after this frame.
        Work_SetValue(i, g_sLang_SavingPNG + std::to_string(i + 1) + " / " + std::to_string(count));
        if (PreviewSerial() != serial)
            break;
        const HDIB dib = ExportFrame(i);
        // Numbered files replace old ones without a question.
        const std::string name = dir + View_FrameFileName(path, i) + ".png";
        if (!dib || !VXGF_Write_PNG_File(name.c_str(), dib)) {
            if (failed++ == 0)
                firstError = dib ? errno : 0;
        }
        if (g_bAbort || f.m_bClosing)
            break;
    }
    g_bAbort = false;
    g_Options.OpenDir = folder;
    m_bBusy = false;
    View_UpdateToolbar();
    Work_Clear();
    Info_ShowType();
    if (failed > 0 && !f.m_bClosing)
        Msg_WriteError(firstError);
}

HandoffSource Handoff_ViewerSource(const ViewerPage& viewer)
{
    const ViewerPage* v = &viewer;
    HandoffSource s;
    s.isPicture = [v] { return v->m_File.Kind == PluginKind::Pictures; };
    // Count and Handles agree for a filled record; the smaller one is what exists.
    s.count = [v] {
        return static_cast<int32_t>(std::min<int64_t>(v->m_File.Count, static_cast<int64_t>(v->m_File.Handles.size())));
    };
    s.currentFrame = [v] { return v->m_lCurFrame; };
    s.handle = [v](int32_t i) {
        return i >= 0 && static_cast<size_t>(i) < v->m_File.Handles.size() ? HDIB(v->m_File.Handles[i]) : HDIB(0);
    };
    s.serial = [v] { return v->PreviewSerial(); };
    s.frameName = [v](int32_t i) { return v->View_FrameFileName(v->m_sCurFile, i); };
    s.cut = [v] { return Info_CutMessage(v->m_File); };
    return s;
}
