// The design rows of the PKG packer page (page 7).
#include "mainwindow/packer_page.h"
#include "mainwindow/shell_helpers.h"

void PackerPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(7)";
    constexpr int kW = 720, kH = 670;
    constexpr uint8_t kStretch = kAnchorLeft | kAnchorTop | kAnchorRight;
    constexpr uint8_t kRight = kAnchorTop | kAnchorRight;
    t.push_back({.name = "lblPack_Folder", .kind = K::Label, .parent = page, .x = 8, .y = 14, .w = 124, .h = 16,
                 .caption = "Папка запаковки:"});
    t.push_back({.name = "txtPack_Folder", .kind = K::TextBox, .parent = page, .x = 136, .y = 10,
                 .w = kW - 136 - 8 - 30, .h = 21, .anchors = kStretch});
    t.push_back({.name = "cmdPack_OpenFolder", .kind = K::StyleButton, .parent = page, .x = kW - 8 - 26, .y = 10,
                 .w = 26, .h = 21, .anchors = kRight, .caption = "..."});
    t.push_back({.name = "lblPack_FileName", .kind = K::Label, .parent = page, .x = 8, .y = 42, .w = 124, .h = 16,
                 .caption = "PKG архив:"});
    t.push_back({.name = "txtPack_FileName", .kind = K::TextBox, .parent = page, .x = 136, .y = 38,
                 .w = kW - 136 - 8 - 30, .h = 21, .anchors = kStretch});
    t.push_back({.name = "cmdPack_SaveFile", .kind = K::StyleButton, .parent = page, .x = kW - 8 - 26, .y = 38,
                 .w = 26, .h = 21, .anchors = kRight, .caption = "..."});
    t.push_back({.name = "cmdPack", .kind = K::StyleButton, .parent = page, .x = 136, .y = 68, .w = 110, .h = 25,
                 .caption = "Запаковать"});
    t.push_back({.name = "cmdPack_Pause", .kind = K::StyleButton, .parent = page, .x = 252, .y = 68, .w = 110,
                 .h = 25, .caption = "Пауза"});
    t.push_back({.name = "chkPack_NotComperss", .kind = K::CheckBox, .parent = page, .x = 378, .y = 72, .w = 250,
                 .h = 18, .caption = "Запаковывать без сжатия"});
    t.push_back({.name = "lstPack_Work", .kind = K::ListBox, .parent = page, .x = 8, .y = 102, .w = kW - 16,
                 .h = kWorkLogRows * kWorkLogRowHeight + 2, .anchors = kStretch,
                 .max = kWorkLogRowHeight});
    t.push_back({.name = "picPackInfo", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    t.push_back({.name = "lblPack_Work", .kind = K::Label, .parent = "picPackInfo", .x = 6, .y = 5, .w = kW - 12,
                 .h = 16, .anchors = kStretch});
}
