/*
 * Mouse and keys become calls on the model, which answers through the FileListView methods by
 * moving the bar or asking for a repaint; the bar reports its value back through SB_ValueChanged,
 * which keeps the model's top row in step. While a folder lists, presses on the rows are ignored
 * and the list's keys wait in keys_, to be replayed in order once the rows are in. mouseDown_ is
 * shared with the scroll bar through SB_Held and blocks the keys while it is 1. clickPending_
 * tells whether a click or double-click may count for the row last pressed.
 */
#include "controls/file_list.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "controls/auto_repeat.h"
#include "platform/ui/input.h"
#include "platform/ui/vxgf_draw.h"

namespace {

// In the keys waiting for a folder's rows: up a level (no key code).
constexpr int16_t kWaitingUp = -1;

// The keys the list acts on (the rest only raise their events).
bool ListKey(int16_t keyCode)
{
    // Must name the same keys as ActOnKey: one missing here would be lost when pressed while a
    // folder lists.
    switch (keyCode) {
    case vbKeyLeft:
    case vbKeyUp:
    case vbKeyRight:
    case vbKeyDown:
    case vbKeyPageUp:
    case vbKeyPageDown:
    case vbKeyHome:
    case vbKeyEnd:
    case vbKeyReturn: return true;
    default: return false;
    }
}

} // namespace

FileListBox::FileListBox(QWidget* parent)
    : UserControl(parent), model_(*this), bar_(this, *this, ScrollBarPolicy::FileList())
{
    TakeTabFocus();
    SurfaceWidget::SetBackColor(0xFFFFFF);
    SurfaceWidget::SetFont(AmbientFont());
    // The timer gets its interval but is not enabled here; UpdateRefreshTimer decides that when
    // the list is shown, loaded or given another fill type.
    refresher_.SetInterval(kFileListRefreshMs);
    connect(&refresher_, &IntervalTimer::Timer, this, &FileListBox::RefreshTick);
}

// Counts whole rows only, less the two border lines: at height 200 it is 198 / 16 = 12, and the 6
// pixels left show part of a 13th row.
int32_t FileListBox::VisibleRows() { return (ScaleHeight() - 2) / kFileListRowHeight; }

// --- Painting -----------------------------------------------------------------------

void FileListBox::Redraw()
{
    // Hidden, nothing is drawn: showing redraws.
    if (isVisible()) {
        Cls();
        DrawItems();
        const int w = ScaleWidth(), h = ScaleHeight();
        // The border is drawn after the rows, so it covers whatever a cut-off bottom row painted
        // on it.
        Line(0, 0, 0, h, borderColor_);
        Line(w - 1, 0, w - 1, h, borderColor_);
        Line(0, 0, w, 0, borderColor_);
        Line(0, h - 1, w, h - 1, borderColor_);
    }
    // Done for a hidden list too, so the bar already fits the row count when the list appears.
    bar_.Shaft().setVisible(ListCount() > VisibleRows());
}

void FileListBox::DrawItems()
{
    const int32_t visible = VisibleRows();
    const bool bar = ListCount() > visible;
    // The right line of the current-row frame stands just inside the border, or just left of the
    // bar: at width 200 without a bar it is at 198, the border at 199.
    const int32_t right = ScaleWidth() - 2 - (bar ? bar_.Policy().stripWidth : 0);
    const int32_t textX = 2 + 18 * BoolToLong(style_ == 1);
    HDC dc = hDC();
    const QFont& font = dc->QtFont();
    const TextMetrics metrics = Font_Metrics(font);
    const int32_t top = TopIndex();
    const auto& rows = model_.Rows();
    // One row more than VisibleRows is drawn, to fill the partial row at the bottom.
    for (int32_t i = 0; i < visible + 1 && top + i < ListCount(); ++i) {
        const FileListItem& row = rows[top + i];
        // Row 0 covers y 1 to 16 and row 1 covers 17 to 32; OnMouseDown relies on the same layout
        // to find the row pressed.
        const int32_t y0 = kFileListRowHeight * i + 1, y1 = kFileListRowHeight * i + kFileListRowHeight;
        // A row without a picture still has its text at textX, so the captions stay aligned.
        if (style_ == 1 && row.hDib > 0)
            VXGF_DIB_DrawFast(dc, 2, y0, row.hDib, SurfaceWidget::BackColor());
        if (top + i == ListIndex()) {
            Line(1, y0, right + 1, y0, selectionColor_);
            Line(1, y1, right + 1, y1, selectionColor_);
            Line(1, y0, 1, y1, selectionColor_);
            Line(right, y0, right, y1, selectionColor_);
        }
        // Long names stop short of the current-row frame's right line.
        QPainter p(&dc->Pixels());
        // The painter lives for one turn of the loop, so it is finished before the next row's
        // picture and lines go to the same surface.
        p.setFont(font);
        p.setPen(ToQColor(row.Selected ? foreColorSelected_ : foreColor_));
        // In a very narrow list right can fall below textX; the width is then 0 and no text shows.
        p.setClipRect(QRect(textX, y0, std::max(0, right - textX), kFileListRowHeight));
        // Centres the text in the row: a 13-pixel font starts 1 pixel below y0. drawText takes the
        // baseline, hence the ascent added below.
        const int32_t ty = y0 + (kFileListRowHeight - metrics.height()) / 2;
        p.drawText(QPoint(textX, ty + metrics.ascent), QString::fromUtf8(row.Caption.data(), row.Caption.size()));
    }
}

// --- Properties ---------------------------------------------------------------------

void FileListBox::SetBackColor(uint32_t colour)
{
    // The base class must be named: a plain SetBackColor here would call this method again without
    // end.
    SurfaceWidget::SetBackColor(colour);
    emit PropertyChanged("BackColor");
    Redraw();
}

void FileListBox::SetBorderColor(uint32_t colour) { SetDrawn(borderColor_, colour, "BorderColor"); }

void FileListBox::SetForeColor(uint32_t colour) { SetDrawn(foreColor_, colour, "ForeColor"); }

void FileListBox::SetForeColorSelected(uint32_t colour) { SetDrawn(foreColorSelected_, colour, "ForeColorSelected"); }

void FileListBox::SetSelectionColor(uint32_t colour) { SetDrawn(selectionColor_, colour, "SelectionColor"); }

void FileListBox::SetFont(const FontSpec& font)
{
    SurfaceWidget::SetFont(font);
    emit PropertyChanged("Font");
    Redraw();
}

void FileListBox::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    emit PropertyChanged("Enabled");
}

void FileListBox::SetMousePointer(int16_t pointer)
{
    SurfaceWidget::SetMousePointer(pointer);
    emit PropertyChanged("MousePointer");
}

void FileListBox::SetMouseIcon(Picture icon)
{
    SurfaceWidget::SetMouseIcon(std::move(icon));
    emit PropertyChanged("MouseIcon");
}

void FileListBox::SetStyle(int32_t style) { SetDrawn(style_, style, "Style"); }

void FileListBox::SetFullRowSelect(bool on) { SetDrawn(fullRowSelect_, on, "FullRowSelect"); }

void FileListBox::SetMultiSelect(bool on)
{
    model_.SetMultiSelect(on);
    emit PropertyChanged("MultiSelect");
}

void FileListBox::SetFillType(int32_t fillType)
{
    // Keys still waiting were meant for the rows of the old filling, so they go before the model
    // changes.
    keys_.clear();
    model_.SetFillType(fillType);
    UpdateRefreshTimer();
}

// The defaults are the same as in WriteProperties; change them in both places together. The timer
// is updated last because it depends on the FillType just loaded.
void FileListBox::ReadProperties(const PropertyBag& bag)
{
    borderColor_ = static_cast<uint32_t>(bag.Read<int32_t>("BorderColor", 0xB99D7F));
    foreColor_ = static_cast<uint32_t>(bag.Read<int32_t>("ForeColor", 0));
    foreColorSelected_ = static_cast<uint32_t>(bag.Read<int32_t>("ForeColorSelected", 0));
    SurfaceWidget::SetBackColor(static_cast<uint32_t>(bag.Read<int32_t>("BackColor", 0xFFFFFF)));
    setEnabled(bag.Read<bool>("Enabled", true));
    SurfaceWidget::SetMousePointer(static_cast<int16_t>(bag.Read<int32_t>("MousePointer", 0)));
    SurfaceWidget::SetFont(bag.Read<FontSpec>("Font", AmbientFont()));
    SurfaceWidget::SetMouseIcon(bag.Read<Picture>("MouseIcon", Picture()));
    style_ = bag.Read<int32_t>("Style", 0);
    selectionColor_ = static_cast<uint32_t>(bag.Read<int32_t>("SelectionColor", 0xC56A31));
    model_.LoadListIndex(bag.Read<int32_t>("ListIndex", -1));
    model_.SetMultiSelect(bag.Read<bool>("MultiSelect", false));
    fullRowSelect_ = bag.Read<bool>("FullRowSelect", true);
    model_.LoadPath(bag.Read<std::string>("Path", ""));
    model_.LoadPattern(bag.Read<std::string>("Pattern", "*.*"));
    model_.LoadDataType(bag.Read<int32_t>("DataType", 0));
    model_.LoadFillType(bag.Read<int32_t>("FillType", 0));
    UpdateRefreshTimer();
}

void FileListBox::WriteProperties(PropertyBag& bag) const
{
    bag.Write<int32_t>("BackColor", static_cast<int32_t>(SurfaceWidget::BackColor()), 0xFFFFFF);
    bag.Write<bool>("Enabled", isEnabled(), true);
    bag.Write<FontSpec>("Font", SurfaceWidget::Font(), AmbientFont());
    bag.Write<int32_t>("ForeColor", static_cast<int32_t>(foreColor_), 0);
    bag.Write<int32_t>("ForeColorSelected", static_cast<int32_t>(foreColorSelected_), 0);
    bag.Write<Picture>("MouseIcon", SurfaceWidget::MouseIcon(), Picture());
    bag.Write<int32_t>("MousePointer", SurfaceWidget::MousePointer(), 0);
    bag.Write<int32_t>("BorderColor", static_cast<int32_t>(borderColor_), 0xB99D7F);
    bag.Write<int32_t>("Style", style_, 0);
    bag.Write<int32_t>("SelectionColor", static_cast<int32_t>(selectionColor_), 0xC56A31);
    bag.Write<int32_t>("ListIndex", model_.ListIndex(), -1);
    bag.Write<bool>("MultiSelect", model_.MultiSelect(), false);
    bag.Write<bool>("FullRowSelect", fullRowSelect_, true);
    bag.Write<std::string>("Path", model_.Path(), "");
    bag.Write<std::string>("Pattern", model_.Pattern(), "*.*");
    bag.Write<int32_t>("DataType", model_.DataType(), 0);
    bag.Write<int32_t>("FillType", model_.FillType(), 0);
}

// --- Refresh ------------------------------------------------------------------------

void FileListBox::UpdateRefreshTimer()
{
    // A hidden list or one filled by the host is not polled.
    refresher_.SetEnabled(isVisible() && model_.FillType() != kFillManual);
}

void FileListBox::RefreshTick()
{
    // Model() lets a caller change the fill type without passing through UpdateRefreshTimer, so
    // the tick checks again and turns the timer off itself.
    if (!isVisible() || model_.FillType() == kFillManual) {
        refresher_.SetEnabled(false);
        return;
    }
    model_.RefreshTick();
}

void FileListBox::ListingDone()
{
    // On the listing thread: the rows are the interface thread's.
    // A navigation's listing that is not shown after all leaves no keys waiting.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The rows are taken in before the keys that act on them. With this as the context
            // object, Qt drops the queued call if the list is destroyed first.
            model_.ListingReady();
            ReplayKeys();
        },
        Qt::QueuedConnection);
}

void FileListBox::SetPath(const std::string& path)
{
    // The keys waiting were for the folder the user leaves now.
    keys_.clear();
    model_.SetPath(path);
}

void FileListBox::GoUp()
{
    // With no keys waiting the model goes up at once, even while a folder lists. Behind a waiting
    // Enter the up takes its turn, so it leaves the folder which that Enter opens.
    if (keys_.empty())
        model_.GoUp();
    else
        keys_.push_back(kWaitingUp);
}

void FileListBox::NavigationWaits()
{
    // A press on the rows of the folder being left is no half of a double-click on the new ones.
    clickPending_ = false;
    emit Entering();
}

void FileListBox::NavigationShown()
{
    clickPending_ = false;
    // Once the handlers of the new rows' events are through.
    if (!keys_.empty())
        QMetaObject::invokeMethod(this, [this] { ReplayKeys(); }, Qt::QueuedConnection);
}

// A replayed Enter or up may start another navigation; the loop then stops and the rest wait for
// its rows. A key whose turn comes while the list is locked or a press is held is discarded, but
// an up is still carried out.
void FileListBox::ReplayKeys()
{
    while (!keys_.empty() && !model_.NavigationPending()) {
        const int16_t key = keys_.front();
        // Removed before it acts: a handler may call SetPath, which empties keys_, and a later
        // pop_front would then hit an empty queue.
        keys_.pop_front();
        if (key == kWaitingUp)
            model_.GoUp();
        else if (!lockKeyPress_ && mouseDown_ == 0)
            ActOnKey(key);
    }
}

void FileListBox::OnShow()
{
    // The timer stood still while the list was hidden, so changes in the folder are looked for
    // now. The range is set before the redraw, which was skipped while hidden.
    if (model_.FillType() != kFillManual)
        model_.RefreshIfChanged();
    model_.UpdateScrollRange();
    Redraw();
    UpdateRefreshTimer();
}

void FileListBox::hideEvent(QHideEvent* event)
{
    // Turned off outright, without asking isVisible() in the middle of hiding.
    refresher_.SetEnabled(false);
    UserControl::hideEvent(event);
}

void FileListBox::OnResize()
{
    model_.UpdateScrollRange();
    Redraw();
    const int32_t w = bar_.Policy().stripWidth;
    // The bar stands inside the border: at width 200 with a 16-pixel strip it covers x 183 to 198,
    // next to the border line at 199.
    bar_.Shaft().SetBounds(ScaleWidth() - 1 - w, 1, w, ScaleHeight() - 2);
    UserControl::OnResize();
}

// --- Mouse --------------------------------------------------------------------------

void FileListBox::OnMouseDown(int16_t button, int16_t shift, float x, float y)
{
    // While a folder lists, the rows shown are those of the one being left: not pressed.
    if (lockKeyPress_ || AwaitingRows())
        return;
    // The border pixels do not count: at width 200, x must lie between 0 and 199, both excluded.
    // Any other press only ends a pending click and raises MouseDown.
    const bool inside = button == vbLeftButton && x > 0 && x < ScaleWidth() - 1 && y > 0 && y < ScaleHeight() - 1;
    if (!inside) {
        clickPending_ = false;
    } else {
        mouseDown_ = 1;
        const int32_t top = TopIndex();
        // The 1 taken off is the top border line: y 16 gives row 0, y 17 gives row 1. The result
        // may lie past the last row, which is tested below.
        const int32_t r = top + static_cast<int32_t>(std::nearbyint(y - 1)) / kFileListRowHeight;
        if (!model_.MultiSelect())
            model_.ClearSelection();
        if (r >= 0 && r < ListCount()) {
            const int32_t textWidth = TextWidth(model_.Rows()[r].Caption);
            // Without FullRowSelect only the picture and the text react, plus 4 pixels: a caption
            // 50 wide with pictures on is hit for x below 72.
            if (fullRowSelect_ || x < 18 * BoolToLong(style_ == 1) + textWidth + 4) {
                // The row pressed is the partly shown one at the bottom, so the list scrolls by
                // one to show it whole. r was worked out before and still names the same row.
                if (r - top == VisibleRows())
                    bar_.SetValue(bar_.Value() + 1);
                model_.ToggleSelected(r);
                model_.SetListIndexDirect(r);
                clickPending_ = true;
            }
            Redraw();
        } else {
            clickPending_ = false;
            // Below the last row. In single selection the press has already cleared the selection,
            // so the current row is marked again; with mouseDown_ back at 0 the release raises no
            // Click.
            if (model_.HasCurrent())
                model_.MarkSelected(ListIndex());
            mouseDown_ = 0;
            Redraw();
        }
    }
    // Raised after the selection has changed, so a handler sees the new current row.
    emit MouseDown(button, shift, x, y);
}

// Coordinates are floored because a plain cast would turn -0.5 into 0 and take it for inside. A
// release inside leaves mouseDown_ for OnClick, which still needs it.
void FileListBox::OnMouseUp(int16_t button, int16_t shift, float x, float y)
{
    // A press dragged off the list gets no click: the keys must not stay dead.
    if (button == vbLeftButton && !rect().contains(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))))
        mouseDown_ = 0;
    emit MouseUp(button, shift, x, y);
}

void FileListBox::OnClick()
{
    // Read before the flag is cleared, so a Click handler already finds the list released and a
    // locked list is released too. clickPending_ stays set, as a double-click that follows depends
    // on it.
    const bool pending = mouseDown_ == 1 && clickPending_;
    mouseDown_ = 0;
    if (pending && !lockKeyPress_)
        emit Click();
}

void FileListBox::DblClickHandling()
{
    // Tested once at the top: ChangeFolder may reach NavigationWaits, which clears clickPending_,
    // and DblClick must still go out.
    if (!clickPending_ || lockKeyPress_)
        return;
    if (model_.FillType() == kFillAutomatic)
        model_.ChangeFolder();
    clickPending_ = false;
    emit DblClick();
}

void FileListBox::OnDblClick() { DblClickHandling(); }

void FileListBox::OnCancelMode() { mouseDown_ = 0; }

void FileListBox::OnLostFocus()
{
    bar_.StopRepeat();
    UserControl::OnLostFocus();
}

// --- Keys ---------------------------------------------------------------------------

void FileListBox::OnKeyDown(int16_t keyCode, int16_t shift)
{
    // Raised first in every state, so a handler that sets LockKeyPress keeps the list from acting
    // on this very key.
    emit KeyDown(keyCode, shift);
    if (lockKeyPress_ || mouseDown_ == 1)
        return;
    // While a folder lists, the list's keys act on it once its rows are in.
    if (!AwaitingRows())
        ActOnKey(keyCode);
    else if (ListKey(keyCode))
        keys_.push_back(keyCode);
}

void FileListBox::ActOnKey(int16_t keyCode)
{
    // An empty list would make last -1, and std::clamp needs its lower bound not above the upper
    // one.
    if (ListCount() == 0)
        return;
    // Lets Enter pass the test in DblClickHandling. It is cleared at the end, so a key never
    // leaves half a double-click behind.
    clickPending_ = true;
    const int32_t last = ListCount() - 1;
    // At least 1: with 0, page up would become a step down.
    const int32_t visible = std::max<int32_t>(1, VisibleRows());
    const int32_t index = ListIndex();
    switch (keyCode) {
    case vbKeyLeft:
    // With no current row the index is -1, and both up and down land on row 0.
    case vbKeyUp: model_.SetListIndex(std::clamp(index - 1, 0, last)); break;
    case vbKeyRight:
    case vbKeyDown: model_.SetListIndex(std::clamp(index + 1, 0, last)); break;
    // Paging keeps one row in common: with 12 visible rows, index 20 goes to 9, and page down
    // takes it to 31, each held within the list.
    case vbKeyPageUp: model_.SetListIndex(std::clamp(index + 1 - visible, 0, last)); break;
    case vbKeyPageDown: model_.SetListIndex(std::clamp(index + visible - 1, 0, last)); break;
    case vbKeyHome:
        model_.ClearSelection();
        model_.SetListIndex(0);
        break;
    case vbKeyEnd:
        model_.ClearSelection();
        model_.SetListIndex(last);
        break;
    case vbKeyReturn: DblClickHandling(); break;
    default: break;
    }
    clickPending_ = false;
}

// --- Icons --------------------------------------------------------------------------

void FileList_SetIcons(FileListBox& list, std::span<const HDIB, kIconCount> icons)
{
    for (int32_t i = 0; i <= 6; ++i)
        list.SetItemDib(icons[i], i);
    // The highest number used is 20, so kIconCount must be at least 21; indexing a span is not
    // bounds-checked by contract.
    static const struct {
        const char* pattern;
        int32_t index;
    } kPatterns[] = {
        {"*.GI", 7},   {"*.GAI", 8},  {"*.HAI", 9},  {"*.AFT", 10}, {"*.PKG", 11},
        {"*.BMP", 12}, {"*.JPG", 13}, {"*.JPEG", 13}, {"*.JPE", 13}, {"*.PNG", 14},
        {"*.PSD", 15}, {"*.MP3", 17}, {"*.WAV", 18}, {"*.DAT", 20}, {"*.DDS", 16},
    };
    // One listing for them all, not one each.
    std::vector<std::pair<std::string, HDIB>> dibs;
    for (const auto& p : kPatterns)
        dibs.emplace_back(p.pattern, icons[p.index]);
    list.SetPatternDibs(dibs);
}
