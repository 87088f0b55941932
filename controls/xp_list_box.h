// The owner-drawn list: text rows with an optional picture or check column, single,
// simple or extended selection, per-item check and enabled flags, and its own
// skinned vertical scroll bar, shown only when the rows do not fit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/scroll_bar_core.h"
#include "platform/ui/user_control.h"

struct ListBoxItem {
    std::string Text;
    Picture Image;
    bool Selected = false;
    bool Checked = false;
    bool Enabled = true;
    std::string ItemData;
    // The drawn part of Text, its first cutBytes bytes: what shows in a room of cutRoom pixels
    // in the list's font of serial cutFont (-1: not cut yet).
    size_t cutBytes = 0;
    int32_t cutRoom = -1;
    uint32_t cutFont = 0;
};

class XP_ListBox : public UserControl, public ScrollBarClient {
    Q_OBJECT
public:
    enum MultiSelectMode { vbMultiSelectNone = 0, vbMultiSelectSimple = 1, vbMultiSelectExtended = 2 };

    explicit XP_ListBox(QWidget* parent = nullptr);

    void Clear();
    void AddItem(const std::string& item, int32_t index = -1, Picture img = {}, bool redraw = true);
    void RemoveItem(int32_t index, bool redraw = true);
    void Refresh();

    int32_t ListCount() const { return static_cast<int32_t>(items_.size()); }
    int32_t ListIndex() const { return listIndex_; }
    void SetListIndex(int32_t index);
    int32_t TopIndex() const { return topIndex_; }
    void SetTopIndex(int32_t index);

    std::string List(int32_t index) const;
    void SetList(int32_t index, const std::string& text);
    std::string ItemData(int32_t index) const;
    void SetItemData(int32_t index, const std::string& data);
    bool ListChecked(int32_t index) const;
    void SetListChecked(int32_t index, bool checked);
    bool ListEnabled(int32_t index) const;
    void SetListEnabled(int32_t index, bool enabled);
    bool Selected(int32_t index) const;
    void SetSelected(int32_t index, bool selected);

    uint32_t BackColor() const { return SurfaceWidget::BackColor(); }
    void SetBackColor(uint32_t colour);
    uint32_t BorderColor() const { return borderColor_; }
    void SetBorderColor(uint32_t colour);
    void SetEnabled(bool enabled);
    void SetFont(const FontSpec& font);
    uint32_t ForeColor() const { return SurfaceWidget::ForeColor(); }
    void SetForeColor(uint32_t colour);
    uint32_t ForeColorSelected() const { return foreColorSelected_; }
    void SetForeColorSelected(uint32_t colour);
    void SetMouseIcon(Picture icon);
    void SetMousePointer(int16_t pointer);
    void SetOLEDropMode(int16_t mode);
    int32_t ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int32_t height);
    int32_t Style() const { return style_; }
    void SetStyle(int32_t style);
    uint32_t SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(uint32_t colour);
    int32_t ImageWidth() const { return imageWidth_; }
    void SetImageWidth(int32_t width);
    int32_t MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(int32_t mode);
    bool FullRowSelect() const { return fullRowSelect_; }
    void SetFullRowSelect(bool full);
    bool CleanOnClick() const { return cleanOnClick_; }
    void SetCleanOnClick(bool clean);

    // Row metrics: the row height in pixels and the whole rows in view.
    int32_t GetRowHeight();
    int32_t GetVisibleRows();

    ScrollBarCore& ScrollBar() { return bar_; }

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

signals:
    void Check(int32_t& Index);
    void Uncheck(int32_t& Index);
    void OnAddItem();
    void OnRemoveItem();
    void Scroll();

protected:
    void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
    void OnKeyDown(int16_t keyCode, int16_t shift) override;
    void OnKeyPress(int16_t keyAscii) override;
    void OnResize() override;
    void OnShow() override { Redraw(); }

private:
    // The scroll bar's calls.
    void SB_ValueChanged(int32_t value) override;
    void SB_Scroll() override { emit Scroll(); }
    bool SB_ListEnabled() override { return Enabled(); }
    int32_t SB_ListHeight() override { return height(); }
    int16_t& SB_Held() override { return held_; }
    void SB_KeyDown(int16_t& keyCode, int16_t& shift) override { HandleKeyDown(keyCode, shift); }
    void SB_KeyPress(int16_t&) override {}
    void SB_MouseDown(int16_t& button, int16_t& shift, float& x, float& y) override;
    void SB_MouseMove(int16_t& button, int16_t& shift, float& x, float& y) override;
    void SB_MouseUp(int16_t& button, int16_t& shift, float& x, float& y) override;

    void Redraw();
    void DrawItems();
    // The bytes of the item's text that reach past room pixels, in whole characters: a long line
    // is measured and drawn only as far as it shows, and the cut is kept with the item.
    size_t ShownBytes(ListBoxItem& item, int32_t room);
    void DrawBorder();
    void UpdateScrollBarVisible();
    void UpdateScrollRange();
    void ClearSelection();
    void SelectRange(int32_t anchor, int32_t target, bool check);
    // Keys from the list or from a part of its scroll bar.
    void HandleKeyDown(int16_t keyCode, int16_t shift);
    bool Valid(int32_t index) const { return index >= 0 && index < ListCount(); }
    void Notify(const char* name) { emit PropertyChanged(name); }
    // Stores a property the list draws, reports it and redraws.
    template <class T>
    void SetDrawn(T& field, T value, const char* name)
    {
        field = value;
        Notify(name);
        Redraw();
    }

    std::vector<ListBoxItem> items_;
    int32_t listIndex_ = -1;
    int32_t anchor_ = 0;
    int32_t topIndex_ = 0;
    uint32_t borderColor_ = 0xB99D7F;
    uint32_t foreColorSelected_ = 0;
    int32_t itemHeight_ = 0;
    int32_t style_ = 0;
    uint32_t selectionColor_ = 0xC56A31;
    int32_t imageWidth_ = 16;
    int32_t multiSelect_ = 0;
    bool fullRowSelect_ = true;
    bool cleanOnClick_ = false;
    Picture checkGlyphs_;
    // The font the items' cuts were made in, and its serial.
    FontSpec cutFontSpec_;
    uint32_t cutFontSerial_ = 0;
    int16_t held_ = 0;  // a part of the scroll bar is held with the left button
    ScrollBarCore bar_;
};
