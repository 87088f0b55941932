// The design rows of the PKG unpacker page (page 6).
#include "mainwindow/shell_helpers.h"
#include "mainwindow/unpacker_page.h"

// Adds one row per control, positioned for a 720 x 670 page; the anchors then say which edges a
// control follows when the page is resized. Bind looks the controls up by these exact names, so a
// name changed here must be changed there too.
void UnpackerPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(6)";
    constexpr int kW = 720, kH = 670;
    constexpr uint8_t kStretch = kAnchorLeft | kAnchorTop | kAnchorRight;
    constexpr uint8_t kRight = kAnchorTop | kAnchorRight;
    t.push_back({.name = "lblUnPack_FileName", .kind = K::Label, .parent = page, .x = 8, .y = 14, .w = 124, .h = 16,
                 .caption = "PKG архив:"});
    // 546 wide: the box ends at x = 682, 4 short of the picker button at 686.
    t.push_back({.name = "txtUnPack_FileName", .kind = K::TextBox, .parent = page, .x = 136, .y = 10,
                 .w = kW - 136 - 8 - 30, .h = 21, .anchors = kStretch});
    // Held to the right edge without the left, so it moves with the end of the stretching box
    // instead of growing. It spans 686 to 712, which leaves a margin of 8.
    t.push_back({.name = "cmdUnPack_OpenFile", .kind = K::StyleButton, .parent = page, .x = kW - 8 - 26, .y = 10,
                 .w = 26, .h = 21, .anchors = kRight, .caption = "..."});
    t.push_back({.name = "lblUnPack_Folder", .kind = K::Label, .parent = page, .x = 8, .y = 42, .w = 124, .h = 16,
                 .caption = "Папка распаковки:"});
    t.push_back({.name = "txtUnPack_Folder", .kind = K::TextBox, .parent = page, .x = 136, .y = 38,
                 .w = kW - 136 - 8 - 30, .h = 21, .anchors = kStretch});
    t.push_back({.name = "cmdUnPack_OpenFolder", .kind = K::StyleButton, .parent = page, .x = kW - 8 - 26, .y = 38,
                 .w = 26, .h = 21, .anchors = kRight, .caption = "..."});
    t.push_back({.name = "cmdUnPack", .kind = K::StyleButton, .parent = page, .x = 136, .y = 68, .w = 110, .h = 25,
                 .caption = "Распаковать"});
    t.push_back({.name = "cmdUnPack_Pause", .kind = K::StyleButton, .parent = page, .x = 252, .y = 68, .w = 110,
                 .h = 25, .caption = "Пауза"});
    // The height is a whole number of rows plus 2, and max carries the same row height, so both
    // have to come from the one constant or the last row would be cut.
    t.push_back({.name = "lstUnPack_Work", .kind = K::ListBox, .parent = page, .x = 8, .y = 102, .w = kW - 16,
                 .h = kWorkLogRows * kWorkLogRowHeight + 2, .anchors = kStretch,
                 .max = kWorkLogRowHeight});
    // Starts at y = 646 and reaches the page bottom at 670. It is also the parent of the label
    // below, whose position counts from this strip.
    t.push_back({.name = "picUnPack_Info", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    t.push_back({.name = "lblUnPack_Work", .kind = K::Label, .parent = "picUnPack_Info", .x = 6, .y = 5, .w = kW - 12,
                 .h = 16, .anchors = kStretch});
}
