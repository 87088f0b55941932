// The design rows of the shell: caption bar, browser column, page buttons and pages,
// the shared dialogs and the shell's timers.
#include "mainwindow/frm_main.h"

namespace {

// The browser column and the page area of the 1024 x 736 design (inside the 4-px
// frame and below the 29-px caption bar).
constexpr int kColumnX = 8, kColumnW = 280;
constexpr int kTabsY = 34, kTabH = 22;
constexpr int kPagesX = 296, kPagesY = kTabsY + kTabH + 2, kPagesW = 1016 - kPagesX, kPagesH = 728 - kPagesY;
constexpr int kListsY = 84, kListsH = 16 * 37 + 2;
constexpr int kPageButtonW = kPagesW / 9;

constexpr const char* kPageCaptions[9] = {"Tarnscope",  "GI Editor",    "GAI Editor", "HAI Editor", "Anim Creator",
                                          "DAT Editor", "PKG UnPacker", "PKG Packer", "Опции"};
constexpr const char* kViewCaptions[3] = {"Файлы", "PKG", "DAT"};

} // namespace

void frmMain::ShellDesign(DesignTable& t)
{
    using K = CtlKind;
    // Caption bar: the skin paints it; the gauge and the caption buttons sit at its right end.
    t.push_back({.name = "picCaption", .kind = K::PictureBox, .w = kDesignWidth, .h = 29,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    t.push_back({.name = "prgMem", .kind = K::FlatProgressBar, .parent = "picCaption", .x = kDesignWidth - 40 - 25 - 28 - 12 - 80,
                 .y = 7, .w = 80, .h = 16, .anchors = kAnchorTop | kAnchorRight, .tooltip = "Свободная память",
                 .font = &kFontTahoma8});
    t.push_back({.name = "cmdMinT", .kind = K::StyleButton, .parent = "picCaption", .x = kDesignWidth - 40 - 25 - 28,
                 .y = 5, .w = 28, .h = 17, .tooltip = "Свернуть в трей", .skin = CtlSkin::Caption});
    t.push_back({.name = "cmdMin", .kind = K::StyleButton, .parent = "picCaption", .x = kDesignWidth - 40 - 25, .y = 5,
                 .w = 25, .h = 17, .tooltip = "Свернуть", .skin = CtlSkin::Caption});
    t.push_back({.name = "cmdClose", .kind = K::StyleButton, .parent = "picCaption", .x = kDesignWidth - 40, .y = 5,
                 .w = 33, .h = 17, .tooltip = "Закрыть", .skin = CtlSkin::Caption});

    // Browser column: the view tabs, the path box with up and root, the three lists
    // in one rectangle, the object count and the work bar below them.
    for (int i = 0; i < 3; ++i)
        t.push_back({.name = "cmdFileView", .kind = K::StyleButton, .index = i, .x = kColumnX + i * 72, .y = kTabsY,
                     .w = 72, .h = kTabH, .caption = kViewCaptions[i], .value = 2, .group = 1, .skin = CtlSkin::Tab,
                     .down = i == 0});
    t.push_back({.name = "txtPath", .kind = K::TextBox, .x = kColumnX, .y = 60, .w = kColumnW - 48, .h = 21});
    t.push_back({.name = "cmdSub", .kind = K::StyleButton, .x = kColumnX + kColumnW - 46, .y = 60, .w = 22, .h = 21,
                 .tooltip = "Вверх (BackSpace)", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdRoot", .kind = K::StyleButton, .x = kColumnX + kColumnW - 22, .y = 60, .w = 22, .h = 21,
                 .tooltip = "Корень диска (\\)", .skin = CtlSkin::Tool});
    t.push_back({.name = "lstFiles", .kind = K::FileList, .x = kColumnX, .y = kListsY, .w = kColumnW, .h = kListsH,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorBottom});
    t.push_back({.name = "lstPKG", .kind = K::FileList, .x = kColumnX, .y = kListsY, .w = kColumnW, .h = kListsH,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorBottom, .visible = false});
    t.push_back({.name = "lstDAT", .kind = K::FileList, .x = kColumnX, .y = kListsY, .w = kColumnW, .h = kListsH,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorBottom, .visible = false});
    t.push_back({.name = "lblFiles", .kind = K::Label, .x = kColumnX, .y = kListsY + kListsH + 4, .w = kColumnW, .h = 16,
                 .anchors = kAnchorLeft | kAnchorBottom});
    t.push_back({.name = "prgWork", .kind = K::ProgressBar, .x = kColumnX, .y = 728 - 18, .w = kColumnW, .h = 14,
                 .anchors = kAnchorLeft | kAnchorBottom});

    // Page buttons above the page area; the nine pages on one rectangle.
    for (int i = 0; i < 9; ++i)
        t.push_back({.name = "cmdPage", .kind = K::StyleButton, .index = i, .x = kPagesX + i * kPageButtonW, .y = kTabsY,
                     .w = i == 8 ? kPagesW - 8 * kPageButtonW : kPageButtonW, .h = kTabH, .caption = kPageCaptions[i],
                     .value = 2, .group = 2, .skin = CtlSkin::Tab, .down = i == 0});
    for (int i = 0; i < 9; ++i)
        t.push_back({.name = "picPage", .kind = K::PictureBox, .index = i, .x = kPagesX, .y = kPagesY, .w = kPagesW,
                     .h = kPagesH, .anchors = kAnchorAll, .visible = i == 0});

    // The dialogs all pages share.
    t.push_back({.name = "dlgOpen", .kind = K::OpenDialog});
    t.push_back({.name = "dlgSave", .kind = K::SaveDialog});
    t.push_back({.name = "dlgFolder", .kind = K::FolderDialog});
    t.push_back({.name = "dlgColor", .kind = K::ColorDialog});

    t.push_back({.name = "tmrFocusChecker", .kind = K::Timer, .enabled = false, .value = 10});
    t.push_back({.name = "tmrMemory", .kind = K::Timer, .enabled = true, .value = 100});
}
