// The design rows of the DAT editor page (page 5).
#include "mainwindow/dat_editor_page.h"

// DesignForm::Build looks up the container of each row while it walks the table, so picDAT_ToolBar
// and picDAT_Info must come before the rows that name them as parent. Bind fetches most of these
// controls by the same names, so a rename has to be made in both places.
void DatEditorPage::Design(DesignTable& t)
{
    using K = CtlKind;
    // The key Design_Key makes from the name picPage and index 5.
    const char* page = "picPage(5)";
    constexpr int kW = 720, kH = 670;
    t.push_back({.name = "picDAT_ToolBar", .kind = K::PictureBox, .parent = page, .w = kW, .h = 30,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    t.push_back({.name = "cmdDAT_Open", .kind = K::StyleButton, .parent = "picDAT_ToolBar", .x = 4, .y = 3, .w = 80,
                 .h = 23, .caption = "Открыть", .tooltip = "Открыть DAT", .skin = CtlSkin::Tool});
    // Save, Save As, Close and the check box start disabled; UpdateEnabling turns them on once a
    // file is open.
    t.push_back({.name = "cmdDAT_Save", .kind = K::StyleButton, .parent = "picDAT_ToolBar", .x = 86, .y = 3, .w = 86,
                 .h = 23, .caption = "Сохранить", .tooltip = "Сохранить DAT", .enabled = false,
                 .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdDAT_SaveAs", .kind = K::StyleButton, .parent = "picDAT_ToolBar", .x = 174, .y = 3,
                 .w = 110, .h = 23, .caption = "Сохранить как", .tooltip = "Сохранить DAT как", .enabled = false,
                 .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdDAT_Close", .kind = K::StyleButton, .parent = "picDAT_ToolBar", .x = 286, .y = 3, .w = 80,
                 .h = 23, .caption = "Закрыть", .tooltip = "Закрыть файл", .enabled = false, .skin = CtlSkin::Tool});
    t.push_back({.name = "chkDAT_ZL", .kind = K::CheckBox, .parent = "picDAT_ToolBar", .x = 380, .y = 6, .w = 120,
                 .h = 18, .caption = "Сжатый ZL", .enabled = false});
    // Height 670 - 38 - 24 - 8 = 600, so the box ends at 638, 8 above the strip that starts at
    // 646.
    t.push_back({.name = "txtText", .kind = K::TextBoxMulti, .parent = page, .x = 8, .y = 38, .w = kW - 16,
                 .h = kH - 38 - 24 - 8, .anchors = kAnchorAll, .enabled = false});
    // Anchored to the bottom but not the top: the strip moves down with the page and keeps its
    // height of 24.
    t.push_back({.name = "picDAT_Info", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    t.push_back({.name = "lblDAT_Work", .kind = K::Label, .parent = "picDAT_Info", .x = 6, .y = 5, .w = kW - 12,
                 .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
}
