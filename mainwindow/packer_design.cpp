// The design rows of the PKG packer page.
#include "mainwindow/packer_page.h"
#include "mainwindow/shell_helpers.h"

#include <vector>

namespace {

// The page is 720 x 670, laid out as the unpacker's: the two path rows, the buttons with
// the check box beside them, the work log of 23 rows, then the strip of the file being read.
constexpr int kLabelX = 8, kLabelW = 118, kBoxX = 130, kPickW = 28, kPageW = 720;
// The text boxes fill the width between the labels and the pickers: 720 - 8 - 28 - 6 - 130 = 548,
// so a box ends at 678, six pixels short of the picker at 684.
constexpr int kBoxW = kPageW - 8 - kPickW - 6 - kBoxX;
// Whole rows plus two pixels. The strip under the log is placed from kLogY + kLogH, so a change of
// the row count moves it along.
constexpr int kLogY = 100, kLogH = kWorkLogRows * kWorkLogRowHeight + 2;

} // namespace

// Adds the page's rows to the table; Bind later takes the controls by these same names, so a name
// changed here must change there too.
void PackerPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(7)";
    // These rows leave their parent out, because they share one: the loop below fills it in.
    std::vector<DesignRow> rows = {
        {.name = "lblPack_Folder", .kind = K::Label, .x = kLabelX, .y = 11, .w = kLabelW, .h = 16,
         .caption = "Папка запаковки:"},
        {.name = "txtPack_Folder", .kind = K::TextBox, .x = kBoxX, .y = 8, .w = kBoxW, .h = 21,
         .anchors = kAnchorLeft | kAnchorTop | kAnchorRight},
        {.name = "cmdPack_OpenFolder", .kind = K::StyleButton, .x = kPageW - 8 - kPickW, .y = 8, .w = kPickW, .h = 21,
         .anchors = kAnchorTop | kAnchorRight, .caption = "..."},
        {.name = "lblPack_FileName", .kind = K::Label, .x = kLabelX, .y = 39, .w = kLabelW, .h = 16,
         .caption = "PKG архив:"},
        {.name = "txtPack_FileName", .kind = K::TextBox, .x = kBoxX, .y = 36, .w = kBoxW, .h = 21,
         .anchors = kAnchorLeft | kAnchorTop | kAnchorRight},
        {.name = "cmdPack_SaveFile", .kind = K::StyleButton, .x = kPageW - 8 - kPickW, .y = 36, .w = kPickW, .h = 21,
         .anchors = kAnchorTop | kAnchorRight, .caption = "..."},
        {.name = "cmdPack", .kind = K::StyleButton, .x = kBoxX, .y = 66, .w = 110, .h = 25, .caption = "Запаковать"},
        {.name = "cmdPack_Pause", .kind = K::StyleButton, .x = kBoxX + 116, .y = 66, .w = 110, .h = 25,
         .caption = "Пауза"},
        {.name = "chkPack_NotComperss", .kind = K::CheckBox, .x = kBoxX + 244, .y = 70, .w = 220, .h = 17,
         .caption = "Запаковывать без сжатия", .font = &kFontVerdana8},
        {.name = "lstPack_Work", .kind = K::ListBox, .x = 8, .y = kLogY, .w = kPageW - 16, .h = kLogH,
         .anchors = kAnchorLeft | kAnchorTop | kAnchorRight},
        {.name = "picPackInfo", .kind = K::PictureBox, .x = 0, .y = kLogY + kLogH + 8, .w = kPageW, .h = 26,
         .anchors = kAnchorLeft | kAnchorTop | kAnchorRight},
    };
    // The parent goes in before the push, since the table receives its own copy of the row.
    for (DesignRow& r : rows) {
        r.parent = page;
        t.push_back(r);
    }
    // Kept out of the loop, which would put it on the page: its parent is the strip, so x and y
    // count from the strip's corner. The width of 704 leaves 8 pixels free at both ends.
    t.push_back({.name = "lblPack_Work", .kind = K::Label, .parent = "picPackInfo", .x = 8, .y = 6, .w = kPageW - 16,
                 .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
}
