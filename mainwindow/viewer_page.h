// The viewer: toolbar, picture, status line, playback, zoom and export.
//
// The preview pipeline: View_OpenFile (or the archive's entry preview) closes the
// previous file (View_CloseFile: playback stopped, record freed, the preview busy and
// the browser's keys locked), decodes the new one and shows it (View_ShowFile: zoom,
// status line, first draw, busy off). View_DrawCurFrame draws the current frame
// zoomed and centred in picPictureBorder, or on a larger surface with the hand
// cursor for drag-scrolling.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "controls/drag_scroll.h"
#include "formats/filetype.h"
#include "formats/plugins.h"
#include "mainwindow/page.h"
#include "services/work.h"

class IntervalTimer;
class Label;
class PictureBox;
class StyleButton;
class XP_Slider;
struct DataObject;
struct HandoffSource;
struct PKG_Item;

class ViewerPage : public Page {
public:
    explicit ViewerPage(frmMain& form) : Page(form, 0) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    void Layout() override;
    void Redraw() override { View_DrawCurFrame(); }
    void UpdateEnabling() override { View_UpdateToolbar(); }
    bool Busy() const override { return m_bBusy; }
    void Abort() override;
    void Unload() override;

    // --- The pipeline ---------------------------------------------------------------
    // The browser's entry point. A path whose extension is "pkg" opens the archive in
    // the browser (its root listed in lstPKG, the preview left as it is; on failure
    // the archive fields and rows are cleared and m_lPkgError holds the error, no
    // message). Any other path replaces the preview, unless a file is still loading
    // (m_bBusy), when it is ignored. A GAI yields while it decodes.
    void View_OpenFile(const std::string& path);
    // The archive's entry preview: closes the preview, runs decode (which reads the
    // entry's bytes and decodes them), shows the record and marks the entry current.
    // Ignored while busy. The caller empties its entry buffer inside decode, after the
    // close has freed the sound stream that may read it.
    void View_OpenEntry(const std::string& pkgPath, const PKG_Item& item, const std::function<PluginData()>& decode);
    // True when the entry of that archive is the one in the preview (an archive entry
    // is the archive's path, its inner path and its data offset).
    bool View_IsCurrentEntry(const std::string& pkgPath, const PKG_Item& item) const;
    void View_CloseFile();
    void View_ShowFile();
    // A file without a preview was chosen (an archive, a file gone since the listing): a
    // picture stays in view with its status and tools, but a sound shows nothing, so its
    // preview ends rather than leave its status and Play to a file no longer chosen.
    void View_EndUnseen();
    int32_t View_FitZoom();
    void View_DrawCurFrame();
    void View_UpdateToolbar();
    void View_UpdateZoomButtons();
    void View_StopAnim();
    std::string View_FrameFileName(const std::string& path, int32_t frame) const;
    // Bumped by every View_CloseFile: a hand-off that yields compares it before and
    // after to know the frames it holds are still the preview's.
    uint64_t PreviewSerial() const { return previewSerial_; }

    // --- Status line ------------------------------------------------------------------
    void Info_ShowType();
    void Info_ShowSize(int32_t frame);
    void Info_ShowFrames();
    void Info_ShowZoom();
    void Info_ShowFileCount(int64_t count);
    void Info_ShowFileSize(int64_t size, int64_t count);

    // --- Toolbar and playback -----------------------------------------------------------
    void cmdPlay_Click();
    void cmdZoomIn_Click();
    void cmdZoomOut_Click();
    // The floating preview follows the button, the window's visibility and state.
    void cmdAlphaView_Click();
    void cmdAbort_Click();
    void sldFrame_Change();
    void sldFrame_Scroll();
    void tmrAnim_Timer();
    void tmrDraw_Timer();

    // --- Frame export (viewer_export.cpp) ------------------------------------------------------
    // The current frame as PNG or JPEG (quality the setting + 28, at most 100); every
    // frame as folder/title_000.png ... (Abort, Esc and a close stop the series).
    // A file that cannot be written is told ("File access denied.", "Disk full." when no room
    // was left; once per series).
    void cmdSavePNG_Click();
    void cmdSaveJPG_Click();
    void cmdSaveAllPNG_Click();
    static int32_t JpegQualityArg();

    // --- The picture: drag-scrolling and file drop -----------------------------------------
    void picPicture_MouseDown(int16_t button, int16_t shift, float x, float y);
    void picPicture_MouseMove(int16_t button, int16_t shift, float x, float y);
    void picPicture_MouseUp(int16_t button, int16_t shift, float x, float y);
    void picPicture_OLEDragDrop(DataObject& data);

    // --- State --------------------------------------------------------------------------
    // The decoded file in the preview (Kind Empty after a close).
    PluginData m_File = EmptyPluginData();
    // The file in the preview: its path, or an archive entry's inner path.
    std::string m_sCurFile;
    int32_t m_lCurFrame = 0;
    int32_t m_lZoom = 100;
    // A preview is being closed and opened.
    bool m_bBusy = false;
    DragPoint m_Drag;
    // Draws that failed at the zoom asked (tests count them).
    int32_t DrawFailures() const { return drawFailures_; }

    // The controls.
    PictureBox* picPictureBorder = nullptr;
    PictureBox* picPicture = nullptr;
    XP_Slider* sldFrame = nullptr;
    IntervalTimer* tmrAnim = nullptr;
    IntervalTimer* tmrDraw = nullptr;
    Label* lblInfo = nullptr;
    Label* lblSize = nullptr;
    Label* lblFrames = nullptr;
    Label* lblZoom = nullptr;
    StyleButton* cmdPlay = nullptr;
    StyleButton* cmdAlphaView = nullptr;
    StyleButton* cmdAbort = nullptr;
    StyleButton* cmdZoomIn = nullptr;
    StyleButton* cmdZoomOut = nullptr;

private:
    // Decodes with the preview closed and busy; busy and the key lock end with the
    // scope, whatever way it is left.
    void Load(const std::function<PluginData()>& decode, const std::string& curFile);
    void LockLists(bool locked);
    // One draw at the current zoom; false when the zoomed surface is refused.
    bool DrawFrame();
    StyleButton& Button(const char* name) const;
    // Export: the frame's DIB (0 outside the record), the save dialog asked.
    int32_t ExportFrame(int32_t frame) const;  // an HDIB
    bool AskExportPath(const std::string& filter, const std::string& proposed, std::string& chosen);
    void SaveCurFrame(bool jpeg);

    struct EntryId {
        std::string pkgPath, innerPath;
        int32_t offset = -1;
    };
    EntryId curEntry_;
    bool hasEntry_ = false;
    uint64_t previewSerial_ = 0;
    int32_t drawFailures_ = 0;
    bool bound_ = false;
    FramesAccount account_{[this] { return Plugin_Bytes(m_File); }};
};

// The viewer's preview as the hand-offs read it: m_File's frames, the shown frame and
// the preview's serial.
HandoffSource Handoff_ViewerSource(const ViewerPage& viewer);
