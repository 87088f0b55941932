// The design rows of the HAI editor page (page 3): the tool strip, the picture and
// the info strip; the page's own fields and lists come with the page.
#include "editors/hai_editor_page.h"

void HaiEditorPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(3)";
    constexpr int kW = 720, kH = 670;
    t.push_back({.name = "picHAICR_ToolBar", .kind = K::PictureBox, .parent = page, .w = kW, .h = 30,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    t.push_back({.name = "cmdHAICR_OpenHAI", .kind = K::StyleButton, .parent = "picHAICR_ToolBar", .x = 4, .y = 3, .w = 96,
                 .h = 23, .caption = "Открыть HAI", .tooltip = "Открыть HAI", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdHAICR_SaveHAI", .kind = K::StyleButton, .parent = "picHAICR_ToolBar", .x = 102, .y = 3, .w = 110,
                 .h = 23, .caption = "Сохранить HAI", .tooltip = "Сохранить HAI", .skin = CtlSkin::Tool});
    // The frame in the list and the frame as it will be written, side by side.
    t.push_back({.name = "picHAICR_Picture", .kind = K::PictureBox, .parent = page, .x = 8, .y = 40, .w = 128, .h = 128,
                 .back = 0xEDE9EB});
    t.push_back({.name = "picHAICR_Picture2", .kind = K::PictureBox, .parent = page, .x = 144, .y = 40, .w = 128, .h = 128,
                 .back = 0xEDE9EB});
    t.push_back({.name = "picHAICR_Info", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    t.push_back({.name = "lblHAICR_Info", .kind = K::Label, .parent = "picHAICR_Info", .x = 6, .y = 5, .w = kW - 12,
                 .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight, .caption = "|"});
}
