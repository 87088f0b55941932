// The design rows of the PKG unpacker page.
#include "mainwindow/shell_helpers.h"
#include "mainwindow/unpacker_page.h"

#include <vector>

namespace {

// The page is 720 x 670: the two path rows and the buttons, the work log of 23 rows,
// then the strip of the file being written.
constexpr int kLabelX = 8, kLabelW = 118, kBoxX = 130, kPickW = 28, kPageW = 720;
constexpr int kBoxW = kPageW - 8 - kPickW - 6 - kBoxX;
constexpr int kLogY = 100, kLogH = kWorkLogRows * kWorkLogRowHeight + 2;

} // namespace

void UnpackerPage::Design(DesignTable& t)
{
    using K = CtlKind;
    // The page's own area, picPage(6), by its key.
    const char* page = "picPage(6)";
    std::vector<DesignRow> rows = {
        {.name = "lblUnPack_FileName", .kind = K::Label, .x = kLabelX, .y = 13, .w = kLabelW, .h = 16,
         .caption = "PKG архив:"},
        {.name = "txtUnPack_FileName", .kind = K::TextBox, .x = kBoxX, .y = 8, .w = kBoxW, .h = 21,
         .anchors = kAnchorLeft | kAnchorTop | kAnchorRight},
        {.name = "cmdUnPack_OpenFile", .kind = K::StyleButton, .x = kPageW - 8 - kPickW, .y = 8, .w = kPickW, .h = 21,
         .anchors = kAnchorTop | kAnchorRight, .caption = "..."},
        {.name = "lblUnPack_Folder", .kind = K::Label, .x = kLabelX, .y = 41, .w = kLabelW, .h = 16,
         .caption = "Папка распаковки:"},
        {.name = "txtUnPack_Folder", .kind = K::TextBox, .x = kBoxX, .y = 36, .w = kBoxW, .h = 21,
         .anchors = kAnchorLeft | kAnchorTop | kAnchorRight},
        {.name = "cmdUnPack_OpenFolder", .kind = K::StyleButton, .x = kPageW - 8 - kPickW, .y = 36, .w = kPickW,
         .h = 21, .anchors = kAnchorTop | kAnchorRight, .caption = "..."},
        {.name = "cmdUnPack", .kind = K::StyleButton, .x = kBoxX, .y = 66, .w = 110, .h = 25, .caption = "Распаковать"},
        {.name = "cmdUnPack_Pause", .kind = K::StyleButton, .x = kBoxX + 116, .y = 66, .w = 110, .h = 25,
         .caption = "Пауза"},
        {.name = "lstUnPack_Work", .kind = K::ListBox, .x = 8, .y = kLogY, .w = kPageW - 16, .h = kLogH,
         .anchors = kAnchorLeft | kAnchorTop | kAnchorRight},
        {.name = "picUnPack_Info", .kind = K::PictureBox, .x = 0, .y = kLogY + kLogH + 8, .w = kPageW, .h = 26,
         .anchors = kAnchorLeft | kAnchorTop | kAnchorRight},
    };
    for (DesignRow& r : rows) {
        r.parent = page;
        t.push_back(r);
    }
    t.push_back({.name = "lblUnPack_Work", .kind = K::Label, .parent = "picUnPack_Info", .x = 8, .y = 6,
                 .w = kPageW - 16, .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
}
