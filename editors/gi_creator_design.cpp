// The design rows of the GI creator page (page 1): the tool strip, the picture and
// the info strip; the page's own fields and lists come with the page.
#include "editors/gi_creator_page.h"

void GICreatorPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(1)";
    constexpr int kW = 720, kH = 670;
    t.push_back({.name = "picGICR_ToolBar", .kind = K::PictureBox, .parent = page, .w = kW, .h = 30,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    t.push_back({.name = "cmdGICR_OpenPNG", .kind = K::StyleButton, .parent = "picGICR_ToolBar", .x = 4, .y = 3, .w = 96,
                 .h = 23, .caption = "Открыть PNG", .tooltip = "Открыть PNG", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdGICR_OpenGI", .kind = K::StyleButton, .parent = "picGICR_ToolBar", .x = 102, .y = 3, .w = 90,
                 .h = 23, .caption = "Открыть GI", .tooltip = "Открыть GI", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdGICR_CreateGI", .kind = K::StyleButton, .parent = "picGICR_ToolBar", .x = 194, .y = 3, .w = 100,
                 .h = 23, .caption = "Сохранить GI", .tooltip = "Сохранить GI", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdGICR_Clean", .kind = K::StyleButton, .parent = "picGICR_ToolBar", .x = 296, .y = 3, .w = 84,
                 .h = 23, .caption = "Очистить", .tooltip = "Очистить", .skin = CtlSkin::Tool});
    t.push_back({.name = "picGICR_PictureBorder", .kind = K::PictureBox, .parent = page, .y = 34, .w = kW, .h = kH - 34 - 26,
                 .anchors = kAnchorAll, .back = 0xEDE9EB});
    t.push_back({.name = "picGICR_Picture", .kind = K::PictureBox, .parent = "picGICR_PictureBorder", .w = kW, .h = kH - 34 - 26,
                 .back = 0xEDE9EB});
    t.push_back({.name = "picGICR_Info", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    t.push_back({.name = "lblGICR_Info", .kind = K::Label, .parent = "picGICR_Info", .x = 6, .y = 5, .w = kW - 12,
                 .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight, .caption = "|"});
}
