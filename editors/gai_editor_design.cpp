// The design rows of the GAI editor page (page 2): the tool strip, the picture with
// the three file options under it, the frame list column with its buttons, slider
// and the three field groups, and the info strip.
#include "editors/gai_editor_page.h"

namespace {

// The fixed positions below fill this size: the last check box ends at 597 + 32 + 16 = 645, and
// the info strip starts at 670 - 24 = 646.
constexpr int kW = 720, kH = 670;
// The column of the list and the fields, right of the picture.
constexpr int kColX = 468, kColW = 248;
// For the controls under the list. The list is anchored at top and bottom and takes up the extra
// height, while these keep their size and follow the corner.
constexpr uint8_t kRightBottom = kAnchorRight | kAnchorBottom;
constexpr int kOptionGroup = 20;

} // namespace

// Appends the rows with each parent ahead of its children; positions inside a parent count from
// its own corner. The designated initialisers must follow the field order of the row's struct or
// they do not compile, and a field left out takes its default. Names and captions in the local
// tables point to string literals, so they stay valid after the function returns.
void GaiEditorPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(2)";
    // The strip is 30 high and the picture and the list both start at 34, which leaves a gap of 4
    // under it.
    t.push_back({.name = "picGAICR_ToolBar", .kind = K::PictureBox, .parent = page, .w = kW, .h = 30,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    t.push_back({.name = "cmdGAICR_OpenGAI", .kind = K::StyleButton, .parent = "picGAICR_ToolBar", .x = 4, .y = 3, .w = 96,
                 .h = 23, .caption = "Открыть GAI", .tooltip = "Открыть GAI", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdGAICR_SaveGAI", .kind = K::StyleButton, .parent = "picGAICR_ToolBar", .x = 102, .y = 3, .w = 110,
                 .h = 23, .caption = "Сохранить GAI", .tooltip = "Сохранить GAI", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdGAICR_Compile", .kind = K::StyleButton, .parent = "picGAICR_ToolBar", .x = 214, .y = 3,
                 .w = 110, .h = 23, .caption = "Компилировать", .tooltip = "Компилировать", .skin = CtlSkin::Tool});

    // The width of 462 leaves a gap of 6 before the column at 468. Anchored on all sides, the
    // border takes the page's growth in both directions.
    t.push_back({.name = "picGAICR_PictureBorder", .kind = K::PictureBox, .parent = page, .y = 34, .w = kColX - 6,
                 .h = 560, .anchors = kAnchorAll, .back = 0xEDE9EB});
    // Starts exactly as large as its border and has no anchors of its own. Editor_PlaceFrame sets
    // such a picture's bounds again for each frame, larger than the border when the frame needs
    // it.
    t.push_back({.name = "picGAICR_Picture", .kind = K::PictureBox, .parent = "picGAICR_PictureBorder", .w = kColX - 6,
                 .h = 560, .back = 0xEDE9EB});
    const struct {
        const char* name;
        const char* caption;
        int value;
    } kChecks[] = {
        {"chkGAICR_HaveBg", "GAI файл требует фоновый GI-фрейм", 0},
        {"chkGAICR_Packed", "Сжимать GI-фреймы", 0},
        {"chkGAICR_CropNull", "Подрезать прозрачные пикселы по краям GI-фреймов", 1},
    };
    // The boxes stand 16 apart, equal to their height, at 597, 613 and 629. Only the last one
    // starts checked.
    for (int i = 0; i < 3; ++i)
        t.push_back({.name = kChecks[i].name, .kind = K::CheckBox, .parent = page, .x = 6, .y = 597 + 16 * i,
                     .w = kColX - 12, .h = 16, .anchors = kAnchorLeft | kAnchorBottom, .caption = kChecks[i].caption,
                     .value = kChecks[i].value, .font = &kFontVerdana8});

    // The frame list and its commands.
    t.push_back({.name = "lstGAICR_List", .kind = K::ListBox, .parent = page, .x = kColX, .y = 34, .w = kColW, .h = 210,
                 .anchors = kAnchorRight | kAnchorTop | kAnchorBottom, .max = 16});
    // An index of -1 marks a button that is no array member. The two cmdGAICR_MoveFrame buttons
    // share a name and differ by index, in the order FrameList::MoveFrame takes: 0 up, 1 down.
    const struct {
        const char* name;
        int index;
        const char* tooltip;
    } kListButtons[] = {
        {"cmdGAICR_Add", -1, "Добавить файл"},
        {"cmdGAICR_Remove", -1, "Удалить кадр"},
        {"cmdGAICR_MoveFrame", 0, "Переместить вверх"},
        {"cmdGAICR_MoveFrame", 1, "Переместить вниз"},
        {"cmdGAICR_Clean", -1, "Очистить список"},
    };
    // A step of 25 for a width of 23 leaves gaps of 2, so the five buttons run from 468 to 591.
    // The bound is written out and must follow the number of rows in the table.
    for (int i = 0; i < 5; ++i)
        t.push_back({.name = kListButtons[i].name, .kind = K::StyleButton, .parent = page, .index = kListButtons[i].index,
                     .x = kColX + 25 * i, .y = 248, .w = 23, .h = 23, .anchors = kRightBottom,
                     .tooltip = kListButtons[i].tooltip, .skin = CtlSkin::Tool});
    // Set against the column's right edge, from 693 to 716, apart from the buttons that change the
    // list.
    t.push_back({.name = "cmdGAICR_Play", .kind = K::StyleButton, .parent = page, .x = kColX + kColW - 23, .y = 248,
                 .w = 23, .h = 23, .anchors = kRightBottom, .tooltip = "Воспроизвести / Остановить",
                 .skin = CtlSkin::Tool});
    // The maximum of 1 is the one FrameList::Reset gives an empty list.
    t.push_back({.name = "sldGAICR_Slider", .kind = K::Slider, .parent = page, .x = kColX, .y = 275, .w = kColW, .h = 24,
                 .anchors = kRightBottom, .max = 1});
    // Must start disabled: FrameList::Play_Click toggles the timer, so with a running one the
    // first click would stop playback instead of starting it. The value is the interval in
    // milliseconds.
    t.push_back({.name = "tmrGAICR_Anim", .kind = K::Timer, .enabled = false, .value = 50});

    // The animation's fields: two columns of two.
    t.push_back({.name = "fraGAICR_XY", .kind = K::Frame, .parent = page, .x = kColX, .y = 302, .w = kColW, .h = 76,
                 .anchors = kRightBottom, .caption = "Атрибуты GAI"});
    // The column and row place each field in the group, and the row also picks its first text
    // below.
    const struct {
        const char* field;
        const char* spin;
        const char* label;
        const char* text;
        int column, row;
    } kXY[] = {
        {"txtGAICR_StartX", "cmdGAICR_StartX", "lblGAICR_StartX", "StartX:", 0, 0},
        {"txtGAICR_StartY", "cmdGAICR_StartY", "lblGAICR_StartY", "StartY:", 1, 0},
        {"txtGAICR_Width", "cmdGAICR_Width", "lblGAICR_Width", "Ширина:", 0, 1},
        {"txtGAICR_Height", "cmdGAICR_Height", "lblGAICR_Height", "Высота:", 1, 1},
    };
    for (const auto& f : kXY) {
        // The height field, column 1 and row 1, gets x = 128 and y = 46: its label starts at 128,
        // its text box at 176 and its spin buttons at 227, ending at 240 inside the 248 wide
        // group.
        const int x = 8 + 120 * f.column, y = 20 + 26 * f.row;
        // Row 1 holds the width and the height, which start at 300; the start coordinates in row 0
        // start at 0.
        const bool size = f.row == 1;
        t.push_back({.name = f.label, .kind = K::Label, .parent = "fraGAICR_XY", .x = x, .y = y + 3, .w = 46, .h = 14,
                     .caption = f.text});
        t.push_back({.name = f.field, .kind = K::TextBox, .parent = "fraGAICR_XY", .x = x + 48, .y = y, .w = 50, .h = 20,
                     .caption = size ? "300" : "0"});
        // Two buttons of 10 fill the text box's height of 20. Index 0 is the upper one, matching
        // NumberField_Spin, where 0 adds and 1 takes away.
        for (int k = 0; k < 2; ++k)
            t.push_back({.name = f.spin, .kind = K::StyleButton, .parent = "fraGAICR_XY", .index = k, .x = x + 99,
                         .y = y + 10 * k, .w = 13, .h = 10, .skin = CtlSkin::Tool});
    }

    // The current frame's fields, each with its spin and copy-to-all buttons.
    t.push_back({.name = "fraGAICR_GIXY", .kind = K::Frame, .parent = page, .x = kColX, .y = 382, .w = kColW, .h = 100,
                 .anchors = kRightBottom, .caption = "Координаты фрейма"});
    // The buttons name covers three controls in each row, two for the spin and one for the copy,
    // told apart by index.
    const struct {
        const char* field;
        const char* buttons;
        const char* label;
        const char* text;
        const char* initial;
        const char* copyTip;
    } kGI[] = {
        {"txtGAICR_GI_StartX", "cmdGAICR_GI_StartX", "lblGAICR_GI_StartX", "StartX:", "0",
         "Присвоить значение координаты X всем кадрам"},
        {"txtGAICR_GI_StartY", "cmdGAICR_GI_StartY", "lblGAICR_GI_StartY", "StartY:", "0",
         "Присвоить значение координаты Y всем кадрам"},
        {"txtGAICR_GI_Delay", "cmdGAICR_GI_Delay", "lblGAICR_GI_Delay", "Пауза:", "50",
         "Присвоить значение паузы всем кадрам"},
    };
    // The rows start at 20, 46 and 72, so the last text box ends at 92 in a group 100 high.
    for (int r = 0; r < 3; ++r) {
        const int y = 20 + 26 * r;
        t.push_back({.name = kGI[r].label, .kind = K::Label, .parent = "fraGAICR_GIXY", .x = 8, .y = y + 3, .w = 46,
                     .h = 14, .caption = kGI[r].text});
        t.push_back({.name = kGI[r].field, .kind = K::TextBox, .parent = "fraGAICR_GIXY", .x = 56, .y = y, .w = 70,
                     .h = 20, .caption = kGI[r].initial});
        for (int k = 0; k < 2; ++k)
            t.push_back({.name = kGI[r].buttons, .kind = K::StyleButton, .parent = "fraGAICR_GIXY", .index = k,
                         .x = 127, .y = y + 10 * k, .w = 13, .h = 10, .skin = CtlSkin::Tool});
        // Index 2 continues the array of the spin buttons, so a click handler for this name must
        // tell it apart from a spin step; NumberField_Spin returns the value unchanged for it.
        t.push_back({.name = kGI[r].buttons, .kind = K::StyleButton, .parent = "fraGAICR_GIXY", .index = 2, .x = 146,
                     .y = y, .w = 20, .h = 20, .tooltip = kGI[r].copyTip, .skin = CtlSkin::Tool});
    }

    // The GI type of the current frame.
    t.push_back({.name = "fraGAICR_GIType", .kind = K::Frame, .parent = page, .x = kColX, .y = 486, .w = kColW, .h = 106,
                 .anchors = kRightBottom, .caption = "Тип GI-фрейма"});
    // The position in this table becomes the button's index, so the order must stay that of the
    // numbers in the captions.
    const char* kTypes[] = {"0 (16 или 32 бита)", "1 (16 бит)", "2 (16 бит, Альфа)", "3 (16 бит, Индекс)",
                            "4 (32 бит, Индекс)"};
    // The shared group makes the five buttons exclude one another, and only index 0 starts chosen.
    // The last one starts at 18 + 68 = 86 and ends at 102, inside the group's 106.
    for (int i = 0; i < 5; ++i)
        t.push_back({.name = "optGAICR_GIType", .kind = K::OptionButton, .parent = "fraGAICR_GIType", .index = i, .x = 8,
                     .y = 18 + 17 * i, .w = 150, .h = 16, .caption = kTypes[i], .value = i == 0, .group = kOptionGroup,
                     .font = &kFontVerdana8});
    t.push_back({.name = "cmdGAICR_GIType", .kind = K::StyleButton, .parent = "fraGAICR_GIType", .x = kColW - 28,
                 .y = 18, .w = 20, .h = 20, .tooltip = "Присвоить этот тип фрейма всем кадрам, которым возможно",
                 .skin = CtlSkin::Tool});

    // Anchored left, right and bottom, the strip keeps its height and widens with the page.
    t.push_back({.name = "picGAICR_Info", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    t.push_back({.name = "lblGAICR_Frames", .kind = K::Label, .parent = "picGAICR_Info", .x = 6, .y = 5, .w = 130,
                 .h = 16, .caption = "Кадры: 0"});
    t.push_back({.name = "lblGAICR_Size", .kind = K::Label, .parent = "picGAICR_Info", .x = 140, .y = 5, .w = 110,
                 .h = 16, .caption = "|"});
    // Of the three labels only this one stretches, as it takes the longer texts. The "|" it starts
    // with is also what Editor_AddFiles puts back when its progress text is done.
    t.push_back({.name = "lblGAICR_Info", .kind = K::Label, .parent = "picGAICR_Info", .x = 254, .y = 5, .w = kW - 260,
                 .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight, .caption = "|"});
}
