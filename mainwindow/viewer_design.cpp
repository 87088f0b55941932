// The design rows of the viewer: toolbar, picture, status line, playback, zoom and export.
#include "mainwindow/viewer_page.h"

namespace {

// picPage(0) is 720 x 670 in the design: the two-row toolbar on top (lines at 29,
// 30 and 60), the picture below it, the status strip at the bottom (line at 0).
constexpr int kPageW = 720, kPageH = 670;
constexpr int kToolBarH = 61;
constexpr int kInfoH = 24;
constexpr int kRow1 = 4, kRow2 = 34, kButtonH = 22;
constexpr int kGap = 4;

struct Tool {
    const char* name;
    int w;
    const char* caption;
    const char* tooltip;
    int type;  // 0 push, 1 toggle
};

// Row 1, from the left: export, zoom, the floating view, playback, abort.
constexpr Tool kRow1Tools[] = {
    {"cmdSavePNG", 44, "PNG", "Сохранить текущий кадр в PNG (S)", 0},
    {"cmdSaveAllPNG", 66, "Все PNG", "Сохранить все кадры в PNG (A)", 0},
    {"cmdSaveJPG", 44, "JPG", "Сохранить текущий кадр в JPG (J)", 0},
    {"", 8, "", "", 0},
    {"cmdZoomOut", 26, "-", "Уменьшить (Num -)", 0},
    {"cmdZoomIn", 26, "+", "Увеличить (Num +)", 0},
    {"", 8, "", "", 0},
    {"cmdAlphaView", 56, "Альфа", "Просмотр в плавающем окне", 1},
    {"", 8, "", "", 0},
    {"cmdPlay", 26, "", "Воспроизвести / Остановить (Space)", 0},
};
constexpr int kSliderW = 260;

// Row 2: the hand-offs to the editors.
constexpr Tool kRow2Tools[] = {
    {"cmdCopyGICR", 76, "В GI Editor", "Копировать текущий кадр в GI Editor (G)", 0},
    {"cmdCopyGAICR", 66, "В GAI", "Копировать текущий кадр в GAI Editor (V)", 0},
    {"cmdCopyGAICRAll", 76, "Все в GAI", "Копировать все кадры в GAI Editor (B)", 0},
    {"cmdCopyHAICR", 66, "В HAI", "Копировать текущий кадр в HAI Editor (V)", 0},
    {"cmdCopyHAICRAll", 76, "Все в HAI", "Копировать все кадры в HAI Editor (B)", 0},
    {"cmdCopyAnimCR", 66, "В Anim", "Копировать текущий кадр в Anim Creator (N)", 0},
    {"cmdCopyAnimCRAll", 76, "Все в Anim", "Копировать все кадры в Anim Creator (M)", 0},
};

// The archive tools share the right end of row 2: at most one of them shows
// (a folder row, an archive row, the archive view).
constexpr Tool kArchiveTools[] = {
    {"cmdPacker", 96, "Запаковать", "Запаковать выбранную папку в PKG (P)", 0},
    {"cmdUnPacker", 96, "Распаковать", "Распаковать выбранный PKG файл (U)", 0},
    {"cmdExtract", 96, "Извлечь", "Извлечь выбранный объект из PKG архива (E)", 0},
};

}  // namespace

void ViewerPage::Design(DesignTable& t)
{
    using K = CtlKind;
    t.push_back({.name = "picToolBar", .kind = K::PictureBox, .parent = "picPage(0)", .w = kPageW, .h = kToolBarH,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    int x = kGap;
    for (const Tool& tool : kRow1Tools) {
        if (*tool.name)
            t.push_back({.name = tool.name, .kind = K::StyleButton, .parent = "picToolBar", .x = x, .y = kRow1,
                         .w = tool.w, .h = kButtonH, .caption = tool.caption, .tooltip = tool.tooltip,
                         .enabled = false, .value = tool.type, .skin = CtlSkin::Tool});
        x += tool.w + (*tool.name ? kGap : 0);
    }
    t.push_back({.name = "sldFrame", .kind = K::Slider, .parent = "picToolBar", .x = x, .y = kRow1, .w = kSliderW,
                 .h = kButtonH, .enabled = false, .value = 0, .max = 1});
    x += kSliderW + kGap;
    t.push_back({.name = "cmdAbort", .kind = K::StyleButton, .parent = "picToolBar", .x = x, .y = kRow1, .w = 76,
                 .h = kButtonH, .caption = "Прервать", .tooltip = "Прервать (Esc)", .enabled = false,
                 .skin = CtlSkin::Tool});
    x = kGap;
    for (const Tool& tool : kRow2Tools) {
        t.push_back({.name = tool.name, .kind = K::StyleButton, .parent = "picToolBar", .x = x, .y = kRow2,
                     .w = tool.w, .h = kButtonH, .caption = tool.caption, .tooltip = tool.tooltip, .visible = false,
                     .skin = CtlSkin::Tool});
        x += tool.w + kGap;
    }
    for (const Tool& tool : kArchiveTools)
        t.push_back({.name = tool.name, .kind = K::StyleButton, .parent = "picToolBar", .x = kPageW - kGap - tool.w,
                     .y = kRow2, .w = tool.w, .h = kButtonH, .anchors = kAnchorTop | kAnchorRight,
                     .caption = tool.caption, .tooltip = tool.tooltip, .visible = false, .skin = CtlSkin::Tool});

    // The picture: the border is fixed in the page, the surface inside it is moved
    // and sized by the drawing and the drag.
    t.push_back({.name = "picPictureBorder", .kind = K::PictureBox, .parent = "picPage(0)", .x = kGap,
                 .y = kToolBarH + kGap, .w = kPageW - 2 * kGap, .h = kPageH - kToolBarH - kInfoH - 2 * kGap,
                 .anchors = kAnchorAll, .back = 0});
    t.push_back({.name = "picPicture", .kind = K::PictureBox, .parent = "picPictureBorder", .w = kPageW - 2 * kGap,
                 .h = kPageH - kToolBarH - kInfoH - 2 * kGap, .back = 0});

    t.push_back({.name = "picInfo", .kind = K::PictureBox, .parent = "picPage(0)", .y = kPageH - kInfoH, .w = kPageW,
                 .h = kInfoH, .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    t.push_back({.name = "lblInfo", .kind = K::Label, .parent = "picInfo", .x = 6, .y = 5, .w = 330, .h = 16});
    t.push_back({.name = "lblSize", .kind = K::Label, .parent = "picInfo", .x = 340, .y = 5, .w = 110, .h = 16,
                 .caption = "|"});
    t.push_back({.name = "lblFrames", .kind = K::Label, .parent = "picInfo", .x = 454, .y = 5, .w = 130, .h = 16,
                 .caption = "|"});
    t.push_back({.name = "lblZoom", .kind = K::Label, .parent = "picInfo", .x = 588, .y = 5, .w = 90, .h = 16,
                 .caption = "|"});

    t.push_back({.name = "tmrAnim", .kind = K::Timer, .enabled = false, .value = 50});
    t.push_back({.name = "tmrDraw", .kind = K::Timer, .enabled = false, .value = 1});
}
