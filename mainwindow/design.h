// The main window's design: one table of every control with its place, anchors,
// texts and initial state. The shell's rows and each page's rows come from their own
// files; frmMain makes the controls from the rows and keeps them by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/fonts.h"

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

// The skin a button gets in the layout pass.
enum class CtlSkin { None, Tool, Tab, Caption };

// Fonts of the design (the rows point at these).
extern const FontSpec kFontTahoma8;      // Tahoma 8.25
extern const FontSpec kFontTahoma8Bold;  // Tahoma 8.25 bold
extern const FontSpec kFontVerdana8;     // Verdana 8.25 (the check and option boxes)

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
