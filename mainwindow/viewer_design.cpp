// The design rows of the viewer (page 0): the two-row toolbar, the picture in its
// border and the status strip.
#include "mainwindow/viewer_page.h"

namespace {

// The positions below are worked out from this size; what happens at other sizes is left to the
// anchors.
constexpr int kW = 720, kH = 670;  // page 0 in the design
// The rows span 3 to 26 and 34 to 57, which fits the toolbar's height of 61. A taller button or a
// lower row needs a taller bar, and then the picture border at y = 64 has to move as well.
constexpr int kRow1 = 3, kRow2 = 34, kBtnH = 23;
constexpr int kInfoH = 24;
// Top and right without left: the control keeps its width and moves with the right edge.
constexpr int kR = kAnchorTop | kAnchorRight;

} // namespace

// Lays the page out from top to bottom: toolbar, picture, status strip, then the two timers. Most
// positions at the right end are written as kW less what lies to the right of them, so a changed
// width has to be carried into each expression that subtracts it.
void ViewerPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const CtlSkin tool = CtlSkin::Tool;
    t.push_back({.name = "picToolBar", .kind = K::PictureBox, .parent = "picPage(0)", .w = kW, .h = 61,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    // Row 1: export, then the pack, unpack and extract buttons (one place: at most one
    // of them shows), zoom and the floating view at the right end.
    t.push_back({.name = "cmdSavePNG", .kind = K::StyleButton, .parent = "picToolBar", .x = 4, .y = kRow1, .w = 52,
                 .h = kBtnH, .caption = "PNG", .tooltip = "Сохранить текущий кадр в PNG (S)", .enabled = false,
                 .skin = tool});
    t.push_back({.name = "cmdSaveAllPNG", .kind = K::StyleButton, .parent = "picToolBar", .x = 58, .y = kRow1,
                 .w = 70, .h = kBtnH, .caption = "Все PNG", .tooltip = "Сохранить все кадры в PNG (A)",
                 .enabled = false, .skin = tool});
    t.push_back({.name = "cmdSaveJPG", .kind = K::StyleButton, .parent = "picToolBar", .x = 130, .y = kRow1, .w = 52,
                 .h = kBtnH, .caption = "JPG", .tooltip = "Сохранить текущий кадр в JPG (J)", .enabled = false,
                 .skin = tool});
    t.push_back({.name = "cmdPacker", .kind = K::StyleButton, .parent = "picToolBar", .x = 194, .y = kRow1, .w = 100,
                 .h = kBtnH, .caption = "Запаковать", .tooltip = "Запаковать выбранную папку в PKG (P)",
                 .visible = false, .skin = tool});
    // Has the same x, row and size as the pack and extract buttons, and all three start hidden.
    // Whoever shows one must hide the others, or they would lie on top of each other.
    t.push_back({.name = "cmdUnPacker", .kind = K::StyleButton, .parent = "picToolBar", .x = 194, .y = kRow1,
                 .w = 100, .h = kBtnH, .caption = "Распаковать", .tooltip = "Распаковать выбранный PKG файл (U)",
                 .visible = false, .skin = tool});
    t.push_back({.name = "cmdExtract", .kind = K::StyleButton, .parent = "picToolBar", .x = 194, .y = kRow1, .w = 100,
                 .h = kBtnH, .caption = "Извлечь", .tooltip = "Извлечь выбранный объект из PKG архива (E)",
                 .enabled = false, .visible = false, .skin = tool});
    // Counted from the right edge: margin 4, floating view button 100, gap 4, two zoom buttons of
    // 26. That puts this one at 560, zoom in at 586 right against it, and the floating view button
    // at 616 to 716.
    t.push_back({.name = "cmdZoomOut", .kind = K::StyleButton, .parent = "picToolBar", .x = kW - 4 - 100 - 4 - 2 * 26,
                 .y = kRow1, .w = 26, .h = kBtnH, .anchors = kR, .caption = "−", .tooltip = "Уменьшить (Num -)",
                 .enabled = false, .font = &kFontTahoma8Bold, .skin = tool});
    t.push_back({.name = "cmdZoomIn", .kind = K::StyleButton, .parent = "picToolBar", .x = kW - 4 - 100 - 4 - 26,
                 .y = kRow1, .w = 26, .h = kBtnH, .anchors = kR, .caption = "+", .tooltip = "Увеличить (Num +)",
                 .enabled = false, .font = &kFontTahoma8Bold, .skin = tool});
    t.push_back({.name = "cmdAlphaView", .kind = K::StyleButton, .parent = "picToolBar", .x = kW - 4 - 100,
                 .y = kRow1, .w = 100, .h = kBtnH, .anchors = kR, .caption = "Плав. окно",
                 .tooltip = "Просмотр в плавающем окне", .enabled = false, .value = 1, .skin = tool});
    // Row 2: playback and the frame slider, the hand-offs to the editors at the right end.
    t.push_back({.name = "cmdPlay", .kind = K::StyleButton, .parent = "picToolBar", .x = 4, .y = kRow2, .w = 26,
                 .h = kBtnH, .tooltip = "Воспроизвести / Остановить (Space)", .enabled = false, .skin = tool});
    t.push_back({.name = "cmdAbort", .kind = K::StyleButton, .parent = "picToolBar", .x = 32, .y = kRow2, .w = 76,
                 .h = kBtnH, .caption = "Прервать", .tooltip = "Прервать (Esc)", .enabled = false, .skin = tool});
    struct Copy {
        const char* name;
        const char* caption;
        const char* tooltip;
        int w;
    };
    // The order here is the order on screen, left to right, and the last number is the width. The
    // texts are string literals, which outlive this local array, so a row may keep the bare
    // pointer.
    constexpr Copy kCopies[] = {
        {"cmdCopyGICR", "→ GI", "Копировать текущий кадр в GI Editor (G)", 44},
        {"cmdCopyGAICR", "→ GAI", "Копировать текущий кадр в GAI Editor (V)", 50},
        {"cmdCopyGAICRAll", "→ GAI все", "Копировать все кадры в GAI Editor (B)", 70},
        {"cmdCopyHAICR", "→ HAI", "Копировать текущий кадр в HAI Editor (V)", 50},
        {"cmdCopyHAICRAll", "→ HAI все", "Копировать все кадры в HAI Editor (B)", 70},
        {"cmdCopyAnimCR", "→ Anim", "Копировать текущий кадр в Anim Creator (N)", 56},
        {"cmdCopyAnimCRAll", "→ Anim все", "Копировать все кадры в Anim Creator (M)", 76},
    };
    // Sums each width with a gap of 2 after it: 416 for the seven buttons plus 14 for the gaps
    // makes 430.
    int copiesW = 0;
    for (const Copy& c : kCopies)
        copiesW += c.w + 2;
    // The last button needs no gap after it, so 2 is given back: 720 - 4 - 430 + 2 = 288. The last
    // button then ends at 716, which leaves the margin of 4.
    int x = kW - 4 - copiesW + 2;
    // Fills what the copy buttons leave: from 114 to 280, 166 wide, 8 short of the first button. A
    // new or wider entry in kCopies shortens the slider by itself; too many would make the width
    // negative.
    t.push_back({.name = "sldFrame", .kind = K::Slider, .parent = "picToolBar", .x = 114, .y = kRow2 - 1,
                 .w = x - 8 - 114, .h = 25, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight, .enabled = false,
                 .max = 1});
    // Space is kept for all the buttons, though each starts hidden; showing some of them later
    // does not move the rest.
    for (const Copy& c : kCopies) {
        t.push_back({.name = c.name, .kind = K::StyleButton, .parent = "picToolBar", .x = x, .y = kRow2, .w = c.w,
                     .h = kBtnH, .anchors = kR, .caption = c.caption, .tooltip = c.tooltip, .visible = false,
                     .skin = tool});
        x += c.w + 2;
    }

    // The picture in its border, and the status strip.
    t.push_back({.name = "picPictureBorder", .kind = K::PictureBox, .parent = "picPage(0)", .y = 64, .w = kW,
                 .h = kH - 64 - kInfoH - 2, .anchors = kAnchorAll, .back = 0xEDE9EB});
    // Has the border's size, 720 x 580, and its colour, so at the design size it covers the border
    // exactly. Its position counts from the border, not the page.
    t.push_back({.name = "picPicture", .kind = K::PictureBox, .parent = "picPictureBorder", .w = kW,
                 .h = kH - 64 - kInfoH - 2, .back = 0xEDE9EB});
    // Starts at 646. The border ends at 644, since its height leaves out this strip and a gap of
    // 2.
    t.push_back({.name = "picInfo", .kind = K::PictureBox, .parent = "picPage(0)", .y = kH - kInfoH, .w = kW,
                 .h = kInfoH, .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    constexpr int kLabelY = 5, kLabelH = 16;
    // 388 wide, from 6 to 394, where the size label begins. It alone of the four labels stretches,
    // so a wider window gives its extra room to this text.
    t.push_back({.name = "lblInfo", .kind = K::Label, .parent = "picInfo", .x = 6, .y = kLabelY,
                 .w = kW - 6 - 120 - 120 - 80 - 6, .h = kLabelH, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    // The three right-hand labels adjoin without gaps: 394 to 514, 514 to 634 and 634 to 714. All
    // are held to the right edge, so they stay side by side when the window is resized.
    t.push_back({.name = "lblSize", .kind = K::Label, .parent = "picInfo", .x = kW - 6 - 80 - 120 - 120, .y = kLabelY,
                 .w = 120, .h = kLabelH, .anchors = kR, .caption = "|"});
    t.push_back({.name = "lblFrames", .kind = K::Label, .parent = "picInfo", .x = kW - 6 - 80 - 120, .y = kLabelY,
                 .w = 120, .h = kLabelH, .anchors = kR, .caption = "|"});
    t.push_back({.name = "lblZoom", .kind = K::Label, .parent = "picInfo", .x = kW - 6 - 80, .y = kLabelY, .w = 80,
                 .h = kLabelH, .anchors = kR, .caption = "|"});

    // The timers are not drawn, so their rows give no parent, place or size. Both start disabled
    // and do nothing until they are enabled.
    t.push_back({.name = "tmrAnim", .kind = K::Timer, .enabled = false, .value = 50});
    t.push_back({.name = "tmrDraw", .kind = K::Timer, .enabled = false, .value = 1});
}
