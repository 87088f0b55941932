// FileListBox: the list of drives, folders and files (or of the host's own rows)
// with icons and its own skinned scroll bar. The rows live in FileListModel; this
// control paints them and turns mouse and keys into selection and events.
#pragma once

#include <array>
#include <deque>
#include <span>
#include <cstdint>
#include <string>

#include "controls/file_list_model.h"
#include "controls/scroll_bar_core.h"
#include "services/ui/res_icons.h"
#include "platform/ui/timers.h"
#include "platform/ui/user_control.h"

constexpr int32_t kFileListRowHeight = 16;
constexpr int32_t kFileListRefreshMs = 4000;

class FileListBox : public UserControl, public FileListView, public ScrollBarClient {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    FileListModel& Model() { return model_; }
    ScrollBarCore& ScrollBar() { return bar_; }

    // --- Methods ---------------------------------------------------------------
    void Clear() { model_.Clear(); }
    void AddItem(const std::string& item, int32_t itemType, HDIB dib, int32_t index = -1, bool redraw = true)
    {
        model_.AddItem(item, itemType, dib, index, redraw);
    }
    void RemoveItem(int32_t index, bool redraw = true) { model_.RemoveItem(index, redraw); }
    void SetItemDib(HDIB dib, int32_t n) { model_.SetItemDib(dib, n); }
    HDIB GetItemDib(int32_t n) const { return model_.GetItemDib(n); }
    HDIB GetPatternDib(const std::string& mask) const { return model_.GetPatternDib(mask); }
    void SetPatternDib(const std::string& mask, HDIB dib) { model_.SetPatternDib(mask, dib); }
    void SetPatternDibs(const std::vector<std::pair<std::string, HDIB>>& dibs) { model_.SetPatternDibs(dibs); }
    void ChangeFolder() { model_.ChangeFolder(); }
    // Up from the folder being entered; after the keys that wait for its rows, in turn.
    void GoUp();
    void SetTopIndex(int32_t top) { model_.SetTopIndex(top); }
    // The full repaint.
    void Redraw();

    // --- Properties --------------------------------------------------------------
    uint32_t BackColor() const { return SurfaceWidget::BackColor(); }
    void SetBackColor(uint32_t colour);
    uint32_t BorderColor() const { return borderColor_; }
    void SetBorderColor(uint32_t colour);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t colour);
    uint32_t ForeColorSelected() const { return foreColorSelected_; }
    void SetForeColorSelected(uint32_t colour);
    uint32_t SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(uint32_t colour);
    const FontSpec& Font() const { return SurfaceWidget::Font(); }
    void SetFont(const FontSpec& font);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);
    void SetMousePointer(int16_t pointer);
    void SetMouseIcon(Picture icon);
    int32_t Style() const { return style_; }
    void SetStyle(int32_t style);
    bool FullRowSelect() const { return fullRowSelect_; }
    void SetFullRowSelect(bool on);
    bool MultiSelect() const { return model_.MultiSelect(); }
    void SetMultiSelect(bool on);
    void SetLockKeyPress(bool locked) { lockKeyPress_ = locked; }
    bool LockKeyPress() const { return lockKeyPress_; }

    int32_t ListCount() const { return model_.ListCount(); }
    int32_t ListIndex() const { return model_.ListIndex(); }
    void SetListIndex(int32_t index) { model_.SetListIndex(index); }
    std::string List(int32_t index) const { return model_.List(index); }
    bool Selected(int32_t index) const { return model_.Selected(index); }
    int32_t TopIndex() const { return model_.TopIndex(); }
    const std::string& Path() const { return model_.Path(); }
    const std::string& TargetPath() const { return model_.TargetPath(); }
    void SetPath(const std::string& path);
    const std::string& Pattern() const { return model_.Pattern(); }
    void SetPattern(const std::string& pattern) { model_.SetPattern(pattern); }
    int32_t DataType() const { return model_.DataType(); }
    void SetDataType(int32_t dataType) { model_.SetDataType(dataType); }
    int32_t FillType() const { return model_.FillType(); }
    void SetFillType(int32_t fillType);
    std::string DriveName() const { return model_.DriveName(); }
    std::string FolderName() const { return model_.FolderName(); }
    std::string FileName() const { return model_.FileName(); }

    // The press flags (for tests).
    int16_t MouseDownFlag() const { return mouseDown_; }
    bool RefreshRunning() const { return refresher_.Enabled(); }
    // The refresh timer's tick.
    void RefreshTick();

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // --- FileListView ------------------------------------------------------------
    int32_t VisibleRows() override;
    void SetScrollValue(int32_t value) override { bar_.SetValue(value); }
    void SetScrollMax(int32_t value) override { bar_.SetMax(value); }
    void SetScrollLargeChange(int32_t value) override { bar_.SetLargeChange(value); }
    void Repaint() override { Redraw(); }
    void RaiseClick() override { emit Click(); }
    void RaiseChange() override { emit Change(); }
    void MarkChanged(const char* name) override { emit PropertyChanged(name); }
    void ListingDone() override;
    void NavigationWaits() override;
    void NavigationShown() override;

    // --- ScrollBarClient ---------------------------------------------------------
    void SB_ValueChanged(int32_t value) override { model_.SyncTopIndex(value); }
    void SB_Scroll() override { emit Scroll(); }
    bool SB_ListEnabled() override { return isEnabled(); }
    int32_t SB_ListHeight() override { return ScaleHeight(); }
    int16_t& SB_Held() override { return mouseDown_; }
    void SB_KeyDown(int16_t& keyCode, int16_t& shift) override { OnKeyDown(keyCode, shift); }
    void SB_KeyPress(int16_t& keyAscii) override { OnKeyPress(keyAscii); }
    void SB_MouseDown(int16_t& button, int16_t& shift, float& x, float& y) override
    {
        emit MouseDown(button, shift, x, y);
    }
    void SB_MouseMove(int16_t& button, int16_t& shift, float& x, float& y) override
    {
        emit MouseMove(button, shift, x, y);
    }
    void SB_MouseUp(int16_t& button, int16_t& shift, float& x, float& y) override { emit MouseUp(button, shift, x, y); }

signals:
    // The folder of an automatic list was entered or set.
    void Change();
    // The user dragged the thumb; TopIndex has the new value.
    void Scroll();
    // A folder is being entered and still lists (TargetPath); Change follows with its rows.
    void Entering();

protected:
    void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseUp(int16_t button, int16_t shift, float x, float y) override;
    void OnClick() override;
    void OnDblClick() override;
    void OnKeyDown(int16_t keyCode, int16_t shift) override;
    void OnResize() override;
    void OnShow() override;
    void OnLostFocus() override;
    void OnCancelMode() override;
    void hideEvent(QHideEvent* event) override;

private:
    // Stores a property the list draws, reports it and redraws.
    template <class T>
    void SetDrawn(T& field, T value, const char* name)
    {
        field = value;
        emit PropertyChanged(name);
        Redraw();
    }
    void DrawItems();
    void DblClickHandling();
    // The navigation keys (and Enter) on the rows shown.
    void ActOnKey(int16_t keyCode);
    // The keys pressed while a folder listed, now that its rows are shown.
    void ReplayKeys();
    // The rows shown are those of a folder being left, or keys still wait to act on the new ones.
    bool AwaitingRows() const { return model_.NavigationPending() || !keys_.empty(); }
    void UpdateRefreshTimer();

    FileListModel model_;
    ScrollBarCore bar_;
    IntervalTimer refresher_;
    uint32_t borderColor_ = 0xB99D7F;
    uint32_t foreColor_ = 0;
    uint32_t foreColorSelected_ = 0;
    uint32_t selectionColor_ = 0xC56A31;
    int32_t style_ = 0;
    bool fullRowSelect_ = true;
    bool lockKeyPress_ = false;
    int16_t mouseDown_ = 0;
    bool clickPending_ = false;
    // Keys pressed while a folder lists, for its rows, and the ups asked meanwhile.
    std::deque<int16_t> keys_;
};

// Gives the list its drive, folder and parent pictures (icons 0 to 6) and the
// pictures of its file patterns, from the program's icon table (kIconCount entries).
void FileList_SetIcons(FileListBox& list, std::span<const HDIB, kIconCount> icons);
