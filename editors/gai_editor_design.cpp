// The design rows of the GAI editor page (page 2): the tool strip, the picture and
// the info strip; the page's own fields and lists come with the page.
#include "editors/gai_editor_page.h"

void GaiEditorPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(2)";
    constexpr int kW = 720, kH = 670;
    t.push_back({.name = "picGAICR_ToolBar", .kind = K::PictureBox, .parent = page, .w = kW, .h = 30,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    t.push_back({.name = "cmdGAICR_OpenGAI", .kind = K::StyleButton, .parent = "picGAICR_ToolBar", .x = 4, .y = 3, .w = 96,
                 .h = 23, .caption = "Открыть GAI", .tooltip = "Открыть GAI", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdGAICR_SaveGAI", .kind = K::StyleButton, .parent = "picGAICR_ToolBar", .x = 102, .y = 3, .w = 110,
                 .h = 23, .caption = "Сохранить GAI", .tooltip = "Сохранить GAI", .skin = CtlSkin::Tool});
    t.push_back({.name = "picGAICR_PictureBorder", .kind = K::PictureBox, .parent = page, .y = 34, .w = kW, .h = kH - 34 - 26,
                 .anchors = kAnchorAll, .back = 0xEDE9EB});
    t.push_back({.name = "picGAICR_Picture", .kind = K::PictureBox, .parent = "picGAICR_PictureBorder", .w = kW, .h = kH - 34 - 26,
                 .back = 0xEDE9EB});
    t.push_back({.name = "picGAICR_Info", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    t.push_back({.name = "lblGAICR_Info", .kind = K::Label, .parent = "picGAICR_Info", .x = 6, .y = 5, .w = kW - 12,
                 .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight, .caption = "|"});
}
