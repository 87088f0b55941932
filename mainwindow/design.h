// The main window's design: one table of every control with its place, anchors,
// texts and initial state. The shell's rows and each page's rows come from their own
// files; DesignForm makes the controls from the rows and keeps them by name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QObject>
#include <QSize>

#include "platform/ui/fonts.h"

class IntervalTimer;
class QWidget;

// Design size of the main window's client area (also its minimum).
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 736;

enum class CtlKind {
    PictureBox,
    Label,
    TextBox,       // one line
    TextBoxMulti,  // several lines, CR LF line ends
    StyleButton,   // push button; Value > 0 makes it a toggle (1) or an option button (2) of Group
    CheckBox,
    OptionButton,
    Frame,
    Slider,
    ListBox,
    ProgressBar,
    FlatProgressBar,
    FileList,
    Shape,
    Line,
    OpenDialog,
    SaveDialog,
    FolderDialog,
    ColorDialog,
    Timer,  // not a widget: Value is its interval, Enabled whether it runs
};

// Which edges of its container a control keeps its distance to. Left and right both
// stretch the width; right alone moves it; neither centres nothing: it stays.
enum Anchor : uint8_t {
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
    kAnchorTopLeft = kAnchorLeft | kAnchorTop,
    kAnchorAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
};

// The window's own back colour: the light face the pages sit on (0x00BBGGRR).
constexpr uint32_t kWindowBack = 0xF3EFEE;

// The skin a button gets in the layout pass.
enum class CtlSkin { None, Tool, Tab, Caption };

// Fonts of the design (the rows point at these; defined here, so that the editor pages'
// rows need no main window library).
inline const FontSpec kFontTahoma8{"Tahoma", 8.25};
inline const FontSpec kFontTahoma8Bold{"Tahoma", 8.25, true};
inline const FontSpec kFontVerdana8{"Verdana", 8.25};  // the check and option boxes

struct DesignRow {
    const char* name = "";
    CtlKind kind = CtlKind::PictureBox;
    // The container's name; "" is the window itself.
    const char* parent = "";
    // Index in a control array, -1 for a single control.
    int index = -1;
    int x = 0, y = 0, w = 0, h = 0;
    uint8_t anchors = kAnchorTopLeft;
    const char* caption = "";
    const char* tooltip = "";
    bool enabled = true;
    bool visible = true;
    // Check box and slider value, option button 1 = selected, StyleButton control
    // type (0 push, 1 toggle, 2 option), timer interval; slider Max and the list
    // box's row height in max.
    int value = 0;
    int max = 0;
    // Option group (StyleButton and XP_OptionButton).
    int group = 0;
    const FontSpec* font = nullptr;
    CtlSkin skin = CtlSkin::None;
    // Back colour (0x00BBGGRR) of a picture box, label or shape, the colour of a line;
    // -1 keeps the control's own.
    int32_t back = -1;
    // A StyleButton toggle or option button starts down.
    bool down = false;
};

using DesignTable = std::vector<DesignRow>;

// The key of a control: its name, with "(i)" for an element of a control array.
std::string Design_Key(const std::string& name, int index = -1);

// The controls of a design table, made on a window and kept by name. Each control
// follows its container by its anchors when the container is resized.
class DesignForm : public QObject {
public:
    // Makes every row's control (containers come before their controls); a row naming a
    // container that is not there yet, or a name twice, stops the program.
    void Build(const DesignTable& table, QWidget* window);
    // By key (Design_Key); nullptr when there is none.
    QWidget* Find(const std::string& key) const;
    IntervalTimer* FindTimer(const std::string& key) const;
    // Places the controls of the container after a resize.
    void ApplyAnchors(QWidget* container);
    // Called after a container other than the window was resized and its controls placed.
    std::function<void(QWidget*)> ContainerResized;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchored {
        QWidget* widget;
        const DesignRow* row;
        QSize container;  // the container's design size
    };
    std::map<std::string, QWidget*> controls_;
    std::map<std::string, IntervalTimer*> timers_;
    std::map<QWidget*, std::vector<Anchored>> anchored_;
    std::map<QWidget*, QSize> designSizes_;
};
