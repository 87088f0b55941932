/*
 * Turns a table of design rows into the widgets and timers of a window and keeps the widgets
 * anchored when their containers change size. Build takes the rows in order, MakeControl picks a
 * factory by kind and sets the bounds, and the result is stored under its Design_Key for Find and
 * FindTimer. Build also notes each child with the design size of its container; eventFilter hears
 * a container's resize and ApplyAnchors works out the new bounds from those notes. The notes point
 * at the rows themselves, so the table must outlive the form and must not be reallocated.
 */
#include "mainwindow/design.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QEvent>

#include "controls/check_box.h"
#include "controls/color_dialog.h"
#include "controls/file_list.h"
#include "controls/flat_progress_bar.h"
#include "controls/folder_dialog.h"
#include "controls/frame.h"
#include "controls/open_dialog.h"
#include "controls/option_button.h"
#include "controls/save_dialog.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_progress_bar.h"
#include "controls/xp_slider.h"
#include "platform/ui/controls.h"
#include "platform/ui/timers.h"

// ("picPage", 5) gives "picPage(5)", and a negative index gives the bare name. Rows name their
// parent in the same form.
std::string Design_Key(const std::string& name, int index)
{
    if (index < 0)
        return name;
    return name + "(" + std::to_string(index) + ")";
}

namespace {

// Captions of disabled buttons.
constexpr uint32_t kDisabledText = 0x99A8AC;

// Does not return, so Build can use the parent after its check without a second test.
[[noreturn]] void DesignFault(const char* what, const std::string& key)
{
    std::fprintf(stderr, "frmMain: %s %s\n", what, key.c_str());
    std::abort();
}

const FontSpec& FontOf(const DesignRow& row) { return row.font ? *row.font : kFontTahoma8; }

// The controls that keep their own font unless the row gives one (the check and option
// boxes' Verdana, the frame's and the flat bar's).
template <class T>
void ApplyFont(T* control, const DesignRow& row)
{
    if (row.font)
        control->SetFont(*row.font);
}

// Check and option boxes and sliders sit on their container's face.
template <class T>
void OnFace(T* control, QWidget* parent)
{
    // A parent of another type has no face colour to take over, and the control keeps its own.
    if (auto* surface = qobject_cast<SurfaceWidget*>(parent))
        control->SetBackColor(surface->BackColor());
}

// --- One factory per control kind ------------------------------------------------------------

QWidget* MakePictureBox(const DesignRow& row, QWidget* parent)
{
    auto* c = new PictureBox(parent);
    // A negative back means that the row gives no colour; 0 is a real one, black.
    c->SetBackColor(row.back >= 0 ? static_cast<uint32_t>(row.back) : kWindowBack);
    c->SetFont(FontOf(row));
    return c;
}

QWidget* MakeLabel(const DesignRow& row, QWidget* parent)
{
    auto* c = new Label(parent);
    c->SetFont(FontOf(row));
    if (row.back >= 0)
        c->SetBackColor(static_cast<uint32_t>(row.back));
    // A label without a colour of its own lets its container show through.
    c->SetTransparent(row.back < 0);
    c->SetCaption(row.caption);
    return c;
}

QWidget* MakeTextBox(const DesignRow& row, QWidget* parent)
{
    // Serves both text box kinds; the second argument makes the box multi-line.
    auto* c = new TextBox(parent, row.kind == CtlKind::TextBoxMulti);
    c->SetFont(FontOf(row));
    c->SetText(row.caption);
    return c;
}

QWidget* MakeStyleButton(const DesignRow& row, QWidget* parent)
{
    auto* c = new StyleButton(parent);
    // Every button of the window fades between its looks.
    c->SetAnimation(true);
    c->SetFont(FontOf(row));
    // For buttons the value field of the row carries the control type, while the pressed state
    // comes from down.
    c->SetControlType(row.value);
    c->SetForeColorDisabled(kDisabledText);
    c->SetGroup(static_cast<int16_t>(row.group));
    c->SetCaption(row.caption);
    if (row.down)
        c->SetValue(true);
    return c;
}

QWidget* MakeCheckBox(const DesignRow& row, QWidget* parent)
{
    auto* c = new XP_CheckBox(parent);
    ApplyFont(c, row);
    OnFace(c, parent);
    c->SetCaption(row.caption);
    c->SetValue(row.value);
    return c;
}

QWidget* MakeOptionButton(const DesignRow& row, QWidget* parent)
{
    auto* c = new XP_OptionButton(parent);
    ApplyFont(c, row);
    OnFace(c, parent);
    c->SetGroup(static_cast<int16_t>(row.group));
    c->SetCaption(row.caption);
    if (row.value)
        c->SetValue(true);
    return c;
}

QWidget* MakeFrame(const DesignRow& row, QWidget* parent)
{
    auto* c = new XP_Frame(parent);
    ApplyFont(c, row);
    c->SetCaption(row.caption);
    return c;
}

QWidget* MakeSlider(const DesignRow& row, QWidget* parent)
{
    auto* c = new XP_Slider(parent);
    OnFace(c, parent);
    // The range is set before the value, so the value meets its final maximum.
    if (row.max > 0)
        c->SetMax(row.max);
    c->SetValue(row.value);
    return c;
}

QWidget* MakeListBox(const DesignRow& row, QWidget* parent)
{
    auto* c = new XP_ListBox(parent);
    c->SetFont(FontOf(row));
    // For list boxes max carries the item height; 0 or less keeps the control's own.
    if (row.max > 0)
        c->SetItemHeight(row.max);
    return c;
}

QWidget* MakeProgressBar(const DesignRow&, QWidget* parent) { return new XP_ProgressBar(parent); }

QWidget* MakeFlatProgressBar(const DesignRow& row, QWidget* parent)
{
    auto* c = new Flat_ProgressBar(parent);
    ApplyFont(c, row);
    return c;
}

QWidget* MakeFileList(const DesignRow& row, QWidget* parent)
{
    auto* c = new FileListBox(parent);
    c->SetFont(FontOf(row));
    return c;
}

QWidget* MakeShape(const DesignRow& row, QWidget* parent)
{
    auto* c = new ShapeControl(parent);
    // Only a shape with a given colour is filled.
    if (row.back >= 0) {
        c->SetBackColor(static_cast<uint32_t>(row.back));
        c->SetOpaque(true);
    }
    return c;
}

QWidget* MakeLine(const DesignRow& row, QWidget* parent)
{
    auto* c = new LineControl(parent);
    // A horizontal line as wide as the row; the row height does not affect its points.
    c->SetPoints(0, 0, row.w, 0);
    if (row.back >= 0)
        c->SetBorderColor(static_cast<uint32_t>(row.back));
    return c;
}

template <class Dialog>
QWidget* MakeDialog(const DesignRow&, QWidget* parent)
{
    return new Dialog(parent);
}

using Factory = QWidget* (*)(const DesignRow&, QWidget*);

// By CtlKind, in its order (Timer is no widget).
constexpr Factory kFactories[] = {
    MakePictureBox, MakeLabel,          MakeTextBox,          MakeTextBox,        MakeStyleButton,
    MakeCheckBox,   MakeOptionButton,   MakeFrame,            MakeSlider,         MakeListBox,
    MakeProgressBar, MakeFlatProgressBar, MakeFileList,       MakeShape,          MakeLine,
    MakeDialog<OpenDialog>, MakeDialog<SaveDialog>, MakeDialog<FolderDialog>, MakeDialog<ColorDialog>,
};
// Timer stands right after the last widget kind, so its number equals the count of factories. A
// kind added before it without a factory stops the build; the order of the entries is not checked.
static_assert(std::size(kFactories) == static_cast<size_t>(CtlKind::Timer));

bool IsDialog(CtlKind kind)
{
    return kind == CtlKind::OpenDialog || kind == CtlKind::SaveDialog || kind == CtlKind::FolderDialog ||
           kind == CtlKind::ColorDialog;
}

// Used for the first placing and for anchoring alike, so a SurfaceWidget gets its bounds through
// SetBounds both times.
void Place(QWidget* w, int x, int y, int width, int height)
{
    if (auto* surface = qobject_cast<SurfaceWidget*>(w))
        surface->SetBounds(x, y, width, height);
    else
        w->setGeometry(x, y, width, height);
}

QWidget* MakeControl(const DesignRow& row, QWidget* parent)
{
    // The kind must not be Timer, whose number is one past the end of the array; Build handles
    // timers before it gets here.
    QWidget* made = kFactories[static_cast<size_t>(row.kind)](row, parent);
    // A dialog control is no window of its own: it only shows its dialog.
    if (IsDialog(row.kind))
        made->hide();
    else
        Place(made, row.x, row.y, row.w, row.h);
    if (!row.enabled)
        made->setEnabled(false);
    return made;
}

} // namespace

// --- DesignForm -------------------------------------------------------------------------------

void DesignForm::Build(const DesignTable& table, QWidget* window)
{
    // Recorded first, because rows placed directly in the window look this size up below.
    designSizes_[window] = QSize(kDesignWidth, kDesignHeight);
    for (const DesignRow& row : table) {
        const std::string key = Design_Key(row.name, row.index);
        // Controls and timers share one set of names, so both maps are searched.
        if (controls_.count(key) || timers_.count(key))
            DesignFault("twice in the design:", key);
        // A timer has no bounds, parent row or anchors, so the rest of the loop does not apply.
        // The interval is set before the timer is enabled.
        if (row.kind == CtlKind::Timer) {
            auto* timer = new IntervalTimer(window);
            timer->SetInterval(row.value);
            timer->SetEnabled(row.enabled);
            timers_[key] = timer;
            continue;
        }
        QWidget* parent = window;
        // Only controls already built can be found, which is why a container's row must precede
        // its children. An empty parent means the window itself.
        if (row.parent[0]) {
            parent = Find(row.parent);
            if (!parent)
                DesignFault("container comes later or is missing:", std::string(row.parent) + " of " + key);
        }
        QWidget* control = MakeControl(row, parent);
        control->setObjectName(QString::fromStdString(key));
        controls_[key] = control;
        if (row.tooltip[0])
            SetToolTipText(control, row.tooltip);
        if (!row.visible)
            control->hide();
        // The size from the table is the base for anchoring, whatever size the widget has by now.
        designSizes_[control] = QSize(row.w, row.h);
        auto [it, first] = anchored_.try_emplace(parent);
        // The filter is installed once per container, with its first child. The window gets none
        // here, so its own children are not moved by this filter.
        if (first && parent != window)
            parent->installEventFilter(this);
        // The parent's size is on record by now: the window's from the start, any other
        // container's from its own round of the loop.
        it->second.push_back({control, &row, designSizes_[parent]});
    }
}

// Returns nullptr for an unknown key; Build relies on that to detect a missing container.
QWidget* DesignForm::Find(const std::string& key) const
{
    auto it = controls_.find(key);
    return it == controls_.end() ? nullptr : it->second;
}

IntervalTimer* DesignForm::FindTimer(const std::string& key) const
{
    auto it = timers_.find(key);
    return it == timers_.end() ? nullptr : it->second;
}

void DesignForm::ApplyAnchors(QWidget* container)
{
    // A container without children from the table has nothing to move.
    auto it = anchored_.find(container);
    if (it == anchored_.end())
        return;
    const int dw = container->width(), dh = container->height();
    for (const Anchored& a : it->second) {
        const DesignRow& r = *a.row;
        // Top-left rows keep their design place at any size, and dialog controls are hidden and
        // have no bounds to keep.
        if (r.anchors == kAnchorTopLeft || IsDialog(r.kind))
            continue;
        // Starts from the design bounds each time, not the current ones, so repeated resizing adds
        // up no error and a size cut to 0 recovers when the container grows again.
        int x = r.x, y = r.y, w = r.w, h = r.h;
        const int grownW = dw - a.container.width(), grownH = dh - a.container.height();
        // Left and right together stretch the control, right alone moves it. The width stops at 0
        // when the container shrinks by more than the control is wide.
        if ((r.anchors & kAnchorRight) && (r.anchors & kAnchorLeft))
            w = std::max(0, r.w + grownW);
        else if (r.anchors & kAnchorRight)
            x = r.x + grownW;
        // The same for the height: in a container grown from 670 to 770, a top and bottom row of
        // height 600 becomes 700 high, while a bottom-only row moves from 646 to 746.
        if ((r.anchors & kAnchorBottom) && (r.anchors & kAnchorTop))
            h = std::max(0, r.h + grownH);
        else if (r.anchors & kAnchorBottom)
            y = r.y + grownH;
        // If the child is itself a container with the filter, its own resize brings its children
        // here in turn.
        Place(a.widget, x, y, w, h);
    }
}

bool DesignForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // The filter is installed only on widgets, so the cast holds.
        auto* container = static_cast<QWidget*>(watched);
        // The children are placed before ContainerResized is called, so the callback finds them at
        // their new bounds.
        ApplyAnchors(container);
        if (ContainerResized)
            ContainerResized(container);
    }
    // False lets the event go on to the container, which still handles its own resize.
    return false;
}
