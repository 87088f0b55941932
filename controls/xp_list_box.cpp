/*
 * A list box that paints its own rows, check glyphs, pictures and border, and keeps its items in a
 * vector. The bar's value decides the first row shown: scrolling goes through bar_, whose change
 * arrives in SB_ValueChanged, sets topIndex_ and redraws. Mouse and keys share one selection
 * scheme, in which ClearSelection empties it, SelectRange marks the rows from anchor_ up to the
 * target, and the caller settles the target row itself. Redraw only paints and shows or hides the
 * bar, so a change in the number of items or visible rows needs UpdateScrollRange too, which
 * Refresh includes.
 */
#include "controls/xp_list_box.h"

#include <algorithm>

#include "platform/ui/input.h"
#include "resources/resources.h"
#include "services/buffers.h"

namespace {

// HandleKeyDown relies on this list: its switch takes whatever is left over as End, so a key added
// here needs a case there.
bool IsNavigationKey(int16_t key)
{
    switch (key) {
    case vbKeyUp:
    case vbKeyLeft:
    case vbKeyDown:
    case vbKeyRight:
    case vbKeyPageUp:
    case vbKeyPageDown:
    case vbKeyHome:
    case vbKeyEnd:
        return true;
    default:
        return false;
    }
}

FontSpec DefaultFont()
{
    FontSpec font;
    font.Name = "Verdana";
    font.Size = 8.25;
    return font;
}

}  // namespace

// The SurfaceWidget setters are called by their full names to set the start values without the
// Notify and Redraw of this class's own setters. The bar stays hidden until UpdateScrollBarVisible
// finds more items than rows.
XP_ListBox::XP_ListBox(QWidget* parent)
    : UserControl(parent), checkGlyphs_(LoadResPicture("LISTBOX_CHECK")), bar_(this, *this, ScrollBarPolicy::ListBox())
{
    TakeTabFocus();
    SurfaceWidget::SetBackColor(0xFFFFFF);
    SurfaceWidget::SetForeColor(0);
    SurfaceWidget::SetFont(DefaultFont());
    bar_.Shaft().hide();
}

// --- Metrics and painting -------------------------------------------------------

int32_t XP_ListBox::GetRowHeight()
{
    if (itemHeight_ > 0)
        return itemHeight_;
    // At least 1, because GetVisibleRows and the hit test divide by the row height.
    return std::max(1, TextHeight("X"));
}

// Counts whole rows only, less one border pixel at top and bottom: a height of 107 with rows of 20
// gives 105 / 20 = 5. The rest shows part of a sixth row, which DrawItems paints as well.
int32_t XP_ListBox::GetVisibleRows() { return std::max(0, (height() - 2) / GetRowHeight()); }

void XP_ListBox::Redraw()
{
    // Hidden, nothing is drawn: showing redraws.
    if (isVisible()) {
        Cls();
        DrawItems();
        DrawBorder();
    }
    // Done for a hidden control too, so the bar is already right when the list is shown.
    UpdateScrollBarVisible();
}

void XP_ListBox::DrawItems()
{
    const int32_t rowHeight = GetRowHeight();
    const int32_t rows = GetVisibleRows();
    const int32_t w = width();
    const int32_t glyphWidth = checkGlyphs_ ? checkGlyphs_->width() : 0;
    const int32_t glyphHeight = checkGlyphs_ ? checkGlyphs_->height() / 4 : 0;
    // Text starts after the glyph or picture column. With style 1 and an image width of 16 that is
    // 2 + 16 + 2 = 20; with a plain style it is 2.
    const int32_t textX = 2 + (style_ == 2 ? glyphWidth + 4 : 0) + (style_ == 1 ? imageWidth_ + 2 : 0);
    const int32_t lineHeight = TextHeight("X");
    const uint32_t foreColor = SurfaceWidget::ForeColor();
    // A new font raises the serial, which outdates the kept text cut of every item at once; each
    // is measured again only when its row is drawn.
    if (Font() != cutFontSpec_) {
        cutFontSpec_ = Font();
        ++cutFontSerial_;
    }
    // The <= takes in the partly visible row below the whole ones. The sum is made in 64 bits so
    // that it can't overflow.
    for (int32_t r = 0; r <= rows && topIndex_ + int64_t{r} < ListCount(); ++r) {
        ListBoxItem& item = items_[topIndex_ + r];
        const int32_t top = r * rowHeight + 1;
        const std::string shown = item.Text.substr(0, ShownBytes(item, w - textX));
        uint32_t colour = foreColor;
        if (item.Selected) {
            colour = foreColorSelected_;
            // Without full row selection the box hugs the printed text, so it is measured from the
            // cut string and not from the whole one.
            const int32_t x1 = fullRowSelect_ ? 1 : textX - 2;
            const int32_t x2 = fullRowSelect_ ? w - 1 : textX + TextWidth(shown) + 1;
            Box(x1, top, x2, top + rowHeight - 1, selectionColor_, true);
        }
        // Source and target sizes are the same, so a picture larger than the column or the row is
        // cropped at its top left corner and not scaled.
        if (style_ == 1 && item.Image)
            PaintPicture(item.Image, 2, top, std::min(imageWidth_, item.Image->width()),
                         std::min(rowHeight, item.Image->height()), 0, 0, std::min(imageWidth_, item.Image->width()),
                         std::min(rowHeight, item.Image->height()));
        if (style_ == 2 && checkGlyphs_) {
            // The glyph strip holds four frames from top to bottom: unchecked, checked, then the
            // same two disabled. A checked, disabled item takes frame 1 + 2 = 3.
            const int32_t frame = (item.Checked ? 1 : 0) + (item.Enabled ? 0 : 2);
            PaintPicture(checkGlyphs_, 3, top + (rowHeight - glyphHeight) / 2, glyphWidth, glyphHeight, 0,
                         frame * glyphHeight, glyphWidth, glyphHeight);
        }
        SurfaceWidget::SetForeColor(colour);
        CurrentX = textX;
        CurrentY = top + (rowHeight - lineHeight) / 2;
        Print(shown);
    }
    // Print takes its colour from ForeColor, so the loop changes the property itself. Without this
    // line a selected last row would leave its colour there, and WriteProperties would store it.
    SurfaceWidget::SetForeColor(foreColor);
}

// Finds how many bytes of the text are worth printing, so that a very long item isn't measured and
// drawn whole. The result is either the whole text or a piece wider than the room, so the cut
// itself falls out of sight. It is kept in the item and holds as long as room and font serial stay
// the same.
size_t XP_ListBox::ShownBytes(ListBoxItem& item, int32_t room)
{
    if (item.cutRoom == room && item.cutFont == cutFontSerial_)
        return item.cutBytes;
    const std::string& text = item.Text;
    // Characters of 2 pixels or more fill the room within room / 2 of them; narrower ones (marks,
    // joiners) take more rounds, each twice as many characters as the one before.
    size_t chars = static_cast<size_t>(std::max(room, 0)) / 2 + 8;
    size_t cut = 0;
    for (;;) {
        size_t n = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and aren't counted, so the cut
        // falls before a lead byte and never splits a character. A room of 100 starts with 100 / 2
        // + 8 = 58 characters, which in plain ASCII is a cut at byte 58; if those don't fill the
        // room, the next round tries 116.
        for (cut = 0; cut < text.size(); ++cut)
            if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80 && n++ == chars)
                break;
        if (cut >= text.size() || TextWidth(text.substr(0, cut)) > room)
            break;
        chars *= 2;
    }
    item.cutBytes = cut;
    item.cutRoom = room;
    item.cutFont = cutFontSerial_;
    return cut;
}

// Drawn after the rows, because the partly visible one runs over the bottom edge. The base class
// Refresh is named in full: this class's own calls Redraw, which would come back here without end.
void XP_ListBox::DrawBorder()
{
    const int32_t w = width(), h = height();
    Line(0, 0, 0, h, borderColor_);
    Line(0, 0, w, 0, borderColor_);
    Line(w - 1, 0, w - 1, h, borderColor_);
    Line(0, h - 1, w, h - 1, borderColor_);
    SurfaceWidget::Refresh();
}

void XP_ListBox::UpdateScrollBarVisible() { bar_.Shaft().setVisible(ListCount() > GetVisibleRows()); }

// The highest bar value puts the last item on the bottom whole row: 50 items in 10 rows give a
// maximum of 40. A page step of rows - 1, here 9, leaves one row of the old page in view.
void XP_ListBox::UpdateScrollRange()
{
    const int32_t rows = GetVisibleRows();
    if (ListCount() < rows) {
        bar_.SetMax(1);
        if (bar_.Value() != 0)
            bar_.SetValue(0);  // everything fits: no row may stay scrolled out of view
    } else {
        bar_.SetMax(ListCount() - rows);
        bar_.SetLargeChange(rows - 1);
    }
}

void XP_ListBox::Refresh()
{
    Redraw();
    UpdateScrollRange();
}

void XP_ListBox::OnResize()
{
    Redraw();
    const int32_t w = bar_.Policy().stripWidth;
    // The bar sits inside the border, one pixel in from the right, top and bottom edges.
    bar_.Shaft().SetBounds(width() - 1 - w, 1, w, height() - 2);
    UpdateScrollRange();  // the rows in view changed with the size
}

void XP_ListBox::SB_ValueChanged(int32_t value)
{
    topIndex_ = value;
    Redraw();
}

// Mouse events over the bar are raised as the list's own, with the coordinates passed on as they
// come.
void XP_ListBox::SB_MouseDown(int16_t& button, int16_t& shift, float& x, float& y) { emit MouseDown(button, shift, x, y); }
void XP_ListBox::SB_MouseMove(int16_t& button, int16_t& shift, float& x, float& y) { emit MouseMove(button, shift, x, y); }
void XP_ListBox::SB_MouseUp(int16_t& button, int16_t& shift, float& x, float& y) { emit MouseUp(button, shift, x, y); }

// --- Items -----------------------------------------------------------------------

void XP_ListBox::Clear()
{
    // Index and items go before the bar is moved, so a redraw set off by the bar finds an empty
    // list and no stale current item.
    listIndex_ = -1;
    items_.clear();
    bar_.SetValue(0);
    UpdateScrollRange();
}

void XP_ListBox::AddItem(const std::string& item, int32_t index, Picture img, bool redraw)
{
    ListBoxItem entry;
    entry.Text = item;
    entry.Image = std::move(img);
    // An index that isn't valid appends. With item 3 current, inserting at 1 or at 3 itself makes
    // it 4, so the index stays with the same item. With redraw false the caller has to call
    // Refresh after the last item, or painting and scroll range stay behind.
    if (Valid(index)) {
        items_.insert(items_.begin() + index, std::move(entry));
        if (index <= listIndex_)
            ++listIndex_;  // the current item moved one place down
    } else {
        items_.push_back(std::move(entry));
    }
    if (redraw)
        Refresh();
    emit OnAddItem();
}

void XP_ListBox::RemoveItem(int32_t index, bool redraw)
{
    if (!Valid(index))
        return;
    // The last item goes by way of Clear, which also takes the bar back to 0. Any other removal
    // leaves no current item, whichever row went, so no index has to be shifted.
    if (ListCount() == 1) {
        Clear();
    } else {
        items_.erase(items_.begin() + index);
        listIndex_ = -1;
    }
    if (redraw)
        Refresh();
    emit OnRemoveItem();
}

std::string XP_ListBox::List(int32_t index) const { return Valid(index) ? items_[index].Text : std::string(); }

void XP_ListBox::SetList(int32_t index, const std::string& text)
{
    if (Valid(index)) {
        items_[index].Text = text;
        // Room and font serial can't tell that the text changed, so the kept cut is marked as
        // outdated by hand.
        items_[index].cutRoom = -1;
    }
    Redraw();
}

std::string XP_ListBox::ItemData(int32_t index) const { return Valid(index) ? items_[index].ItemData : std::string(); }

void XP_ListBox::SetItemData(int32_t index, const std::string& data)
{
    if (Valid(index))
        items_[index].ItemData = data;
}

bool XP_ListBox::ListChecked(int32_t index) const { return Valid(index) && items_[index].Checked; }

void XP_ListBox::SetListChecked(int32_t index, bool checked)
{
    if (!Valid(index))
        return;  // no item: no event either
    // The event is raised even if the item already had this state, and before the redraw, so what
    // a handler changes is painted with it. The item's Enabled flag isn't asked here; the mouse
    // and Space paths test it themselves.
    items_[index].Checked = checked;
    if (checked)
        emit Check(index);
    else
        emit Uncheck(index);
    Redraw();
}

bool XP_ListBox::ListEnabled(int32_t index) const { return Valid(index) && items_[index].Enabled; }

void XP_ListBox::SetListEnabled(int32_t index, bool enabled)
{
    // A disabled item gets another glyph and can't be checked by mouse or Space, but it can still
    // be selected.
    if (Valid(index))
        items_[index].Enabled = enabled;
    Redraw();
}

bool XP_ListBox::Selected(int32_t index) const { return Valid(index) && items_[index].Selected; }

void XP_ListBox::SetSelected(int32_t index, bool selected)
{
    if (!Valid(index))
        return;
    // Changes this one flag only: the current item, the other selections and the scroll position
    // stay, and no Click is raised.
    items_[index].Selected = selected;
    Redraw();
}

// --- Selection and scrolling ----------------------------------------------------------

void XP_ListBox::SetListIndex(int32_t index)
{
    // An invalid index, -1 included, changes nothing, so this can't be used to drop the selection.
    if (!Valid(index))
        return;
    if (multiSelect_ == vbMultiSelectNone)
        ClearSelection();
    listIndex_ = index;
    items_[index].Selected = true;
    const int32_t rows = GetVisibleRows();
    // Scrolls just far enough to show the item. With 10 rows from 0, item 12 is beyond row 9 and
    // the bar goes to 12 - 10 + 1 = 3, which shows 3 to 12. An item above the view becomes the top
    // row.
    if (index > int64_t{topIndex_} + rows - 1)
        bar_.SetValue(index - rows + 1);
    else if (index < topIndex_)
        bar_.SetValue(index);
    Redraw();
    emit Click();
}

void XP_ListBox::SetTopIndex(int32_t index)
{
    if (index == topIndex_)
        return;
    const int32_t last = ListCount() - GetVisibleRows();
    topIndex_ = index < 0 ? 0 : (index > last ? last : index);
    bar_.SetValue(topIndex_);
}

void XP_ListBox::ClearSelection()
{
    for (ListBoxItem& item : items_)
        item.Selected = false;
    // The current item goes with the selection, so a caller that still needs its index must save
    // it first, as HandleKeyDown does.
    listIndex_ = -1;
}

// Marks the rows from anchor to target without the target, in either direction: 2 to 5 marks 2, 3
// and 4, and equal ends mark nothing. Valid is asked again on every pass, since a Check handler
// may shorten the list; it also ends the loop at once for an anchor of -1.
void XP_ListBox::SelectRange(int32_t anchor, int32_t target, bool check)
{
    const int32_t step = anchor > target ? -1 : 1;
    for (int32_t i = anchor; i != target && Valid(i); i += step) {
        items_[i].Selected = true;
        if (check && items_[i].Enabled) {
            items_[i].Checked = true;
            // A copy, so that the loop counter stays out of the handler's reach.
            int32_t index = i;
            emit Check(index);
        }
    }
}

// --- Input -------------------------------------------------------------------------------

void XP_ListBox::OnMouseDown(int16_t button, int16_t shift, float x, float y)
{
    // Raised before anything is selected, so a handler still sees the old selection. Other buttons
    // and presses on the border end here.
    emit MouseDown(button, shift, x, y);
    const int32_t w = width(), h = height();
    if (button != vbLeftButton || !(x > 0 && x < w - 1 && y > 0 && y < h - 1))
        return;
    // The border takes the first pixel. With rows of 20 and item 3 on top, y = 45 gives 44 / 20 =
    // 2, so row 5. The result is an item index and stays right if the list scrolls below.
    const int32_t row = RoundEven(y - 1) / GetRowHeight() + topIndex_;
    const bool shiftExtend = multiSelect_ == vbMultiSelectExtended && (shift & vbShiftMask);
    const bool ctrlToggle = multiSelect_ == vbMultiSelectExtended && (shift & vbCtrlMask) && !shiftExtend;
    const bool checkHit = style_ == 2 && x > 1 && x < 17;
    const bool onItem = row < ListCount();
    // Single selection clears on an item, simple never does, and extended does unless Ctrl
    // toggles. Below the last item, cleanOnClick_ decides; there too a Ctrl press in extended mode
    // keeps the selection.
    if ((multiSelect_ == vbMultiSelectNone && (onItem || cleanOnClick_)) ||
        (multiSelect_ == vbMultiSelectSimple && cleanOnClick_ && !onItem) ||
        (multiSelect_ == vbMultiSelectExtended && !ctrlToggle && (onItem || cleanOnClick_)))
        ClearSelection();
    // A press on an item without Shift ends with the anchor on that row, so SelectRange marks
    // nothing. With Shift the older anchor stays: press row 2, then Shift and row 5, and 2 to 4
    // are marked here while 5 is flipped on below.
    if (!shiftExtend)
        anchor_ = listIndex_;
    if (onItem) {
        if (row - topIndex_ == GetVisibleRows())
            bar_.SetValue(bar_.Value() + 1);  // the partly visible row comes into view
        if (anchor_ == -1 || (!shiftExtend && multiSelect_ > 0))
            anchor_ = row;
        SelectRange(anchor_, row, checkHit);
        if (Valid(row)) {  // a Check handler may have removed items
            ListBoxItem& item = items_[row];
            // After a clear the flip selects the row; with Ctrl or in simple mode it toggles. A
            // press on the check box selects in any case.
            item.Selected = !item.Selected || checkHit;
            listIndex_ = row;
            if (checkHit && item.Enabled) {
                // With Shift the row ends up checked, to match the range SelectRange has just
                // checked. The item reference isn't used after the event, since a handler may
                // remove the item.
                item.Checked = !item.Checked || shiftExtend;
                int32_t index = row;
                if (item.Checked)
                    emit Check(index);
                else
                    emit Uncheck(index);
                SendNulKeystroke();
            }
        }
    }
    Redraw();
}

void XP_ListBox::OnKeyDown(int16_t keyCode, int16_t shift) { HandleKeyDown(keyCode, shift); }

void XP_ListBox::HandleKeyDown(int16_t keyCode, int16_t shift)
{
    emit KeyDown(keyCode, shift);
    if (held_ == 1 || ListCount() == 0 || !IsNavigationKey(keyCode))
        return;
    const int32_t last = ListCount() - 1;
    // One row less than the view, so a row of the old page stays visible: with 10 rows, Page Down
    // goes from 20 to 29.
    const int32_t page = std::max(GetVisibleRows() - 1, 0);
    // Saved before ClearSelection resets it. With no current item it is -1, and both Up and Down
    // then lead to item 0.
    int32_t index = listIndex_;
    ClearSelection();
    switch (keyCode) {
    case vbKeyUp:
    case vbKeyLeft:
        index = std::max(index - 1, 0);
        break;
    case vbKeyDown:
    case vbKeyRight:
        index = std::min(index + 1, last);
        break;
    case vbKeyPageUp:
        index = std::clamp(index - page, 0, last);
        break;
    case vbKeyPageDown:
        index = std::clamp(index + page, 0, last);
        break;
    case vbKeyHome:
        index = 0;
        break;
    default:
        index = last;
        break;
    }
    // Shift in extended mode keeps the anchor, so the range grows or shrinks with each key; any
    // other move takes the anchor along.
    if (!(multiSelect_ == vbMultiSelectExtended && (shift & vbShiftMask) && index != -1))
        anchor_ = index;
    SelectRange(anchor_, index, false);
    if (!Valid(index))
        return;
    items_[index].Selected = !items_[index].Selected;
    // Does the rest: selects the row whatever the flip made of it, scrolls it into view, redraws
    // and raises Click. Click also comes when the key couldn't move any further, as with Up on
    // item 0.
    SetListIndex(index);
}

void XP_ListBox::OnKeyPress(int16_t keyAscii)
{
    emit KeyPress(keyAscii);
    // Goes through SetListChecked, so Space raises the same Check or Uncheck event as a call from
    // code.
    if (keyAscii == vbKeySpace && style_ == 2 && Valid(listIndex_) && items_[listIndex_].Enabled)
        SetListChecked(listIndex_, !items_[listIndex_].Checked);
}

// --- Properties ----------------------------------------------------------------------------

void XP_ListBox::SetBackColor(uint32_t colour)
{
    SurfaceWidget::SetBackColor(colour);
    Notify("BackColor");
    Redraw();
}

void XP_ListBox::SetBorderColor(uint32_t colour) { SetDrawn(borderColor_, colour, "BorderColor"); }

void XP_ListBox::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    Notify("Enabled");
}

void XP_ListBox::SetFont(const FontSpec& font)
{
    SurfaceWidget::SetFont(font);
    Notify("Font");
    Redraw();
}

void XP_ListBox::SetForeColor(uint32_t colour)
{
    SurfaceWidget::SetForeColor(colour);
    Notify("ForeColor");
    Redraw();
}

void XP_ListBox::SetForeColorSelected(uint32_t colour) { SetDrawn(foreColorSelected_, colour, "ForeColorSelected"); }

void XP_ListBox::SetMouseIcon(Picture icon)
{
    SurfaceWidget::SetMouseIcon(std::move(icon));
    Notify("MouseIcon");
}

void XP_ListBox::SetMousePointer(int16_t pointer)
{
    SurfaceWidget::SetMousePointer(pointer);
    Notify("MousePointer");
}

void XP_ListBox::SetOLEDropMode(int16_t mode)
{
    SurfaceWidget::SetOLEDropMode(mode);
    Notify("OLEDropMode");
}

void XP_ListBox::SetItemHeight(int32_t height) { SetDrawn(itemHeight_, height, "ItemHeight"); }

void XP_ListBox::SetStyle(int32_t style) { SetDrawn(style_, style, "Style"); }

void XP_ListBox::SetSelectionColor(uint32_t colour) { SetDrawn(selectionColor_, colour, "SelectionColor"); }

void XP_ListBox::SetImageWidth(int32_t width) { SetDrawn(imageWidth_, width, "ImageWidth"); }

void XP_ListBox::SetMultiSelect(int32_t mode)
{
    // Rows already selected stay so; the new mode counts from the next press or key.
    multiSelect_ = mode;
    Notify("MultiSelect");
}

void XP_ListBox::SetFullRowSelect(bool full)
{
    fullRowSelect_ = full;
    Notify("FullRowSelect");
}

void XP_ListBox::SetCleanOnClick(bool clean)
{
    cleanOnClick_ = clean;
    Notify("CleanOnClick");
}

// Sets fields and base properties directly, so loading raises no Notify and paints nothing. The
// font falls back on the ambient one, not on the constructor's.
void XP_ListBox::ReadProperties(const PropertyBag& bag)
{
    SurfaceWidget::SetBackColor(bag.Read<uint32_t>("BackColor", 0xFFFFFF));
    borderColor_ = bag.Read<uint32_t>("BorderColor", 0xB99D7F);
    setEnabled(bag.Read<bool>("Enabled", true));
    SurfaceWidget::SetFont(bag.Read<FontSpec>("Font", AmbientFont()));
    SurfaceWidget::SetForeColor(bag.Read<uint32_t>("ForeColor", 0));
    foreColorSelected_ = bag.Read<uint32_t>("ForeColorSelected", 0);
    SurfaceWidget::SetMouseIcon(bag.Read<Picture>("MouseIcon", Picture{}));
    SurfaceWidget::SetMousePointer(static_cast<int16_t>(bag.Read<int32_t>("MousePointer", 0)));
    SurfaceWidget::SetOLEDropMode(static_cast<int16_t>(bag.Read<int32_t>("OLEDropMode", 0)));
    itemHeight_ = bag.Read<int32_t>("ItemHeight", 0);
    style_ = bag.Read<int32_t>("Style", 0);
    selectionColor_ = bag.Read<uint32_t>("SelectionColor", 0xC56A31);
    imageWidth_ = bag.Read<int32_t>("ImageWidth", 16);
    multiSelect_ = bag.Read<int32_t>("MultiSelect", 0);
    fullRowSelect_ = bag.Read<bool>("FullRowSelect", true);
    cleanOnClick_ = bag.Read<bool>("CleanOnClick", false);
}

// The third value of each Write is the default that ReadProperties falls back on, so the two must
// be changed together. The items themselves aren't stored.
void XP_ListBox::WriteProperties(PropertyBag& bag) const
{
    bag.Write<uint32_t>("BackColor", SurfaceWidget::BackColor(), 0xFFFFFF);
    bag.Write<uint32_t>("BorderColor", borderColor_, 0xB99D7F);
    bag.Write<bool>("Enabled", Enabled(), true);
    bag.Write<FontSpec>("Font", SurfaceWidget::Font(), AmbientFont());
    bag.Write<uint32_t>("ForeColor", SurfaceWidget::ForeColor(), 0);
    bag.Write<uint32_t>("ForeColorSelected", foreColorSelected_, 0);
    bag.Write<Picture>("MouseIcon", SurfaceWidget::MouseIcon(), Picture{});
    bag.Write<int32_t>("MousePointer", SurfaceWidget::MousePointer(), 0);
    bag.Write<int32_t>("OLEDropMode", SurfaceWidget::OLEDropMode(), 0);
    bag.Write<int32_t>("ItemHeight", itemHeight_, 0);
    bag.Write<int32_t>("Style", style_, 0);
    bag.Write<uint32_t>("SelectionColor", selectionColor_, 0xC56A31);
    bag.Write<int32_t>("ImageWidth", imageWidth_, 16);
    bag.Write<int32_t>("MultiSelect", multiSelect_, 0);
    bag.Write<bool>("FullRowSelect", fullRowSelect_, true);
    bag.Write<bool>("CleanOnClick", cleanOnClick_, false);
}
