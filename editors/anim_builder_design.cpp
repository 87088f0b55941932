// The design rows of the animation builder page (page 4): the tool strip, the picture and
// the info strip; the page's own fields and lists come with the page.
#include "editors/anim_builder_page.h"

void AnimBuilderPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(4)";
    constexpr int kW = 720, kH = 670;
    t.push_back({.name = "picAnimCR_ToolBar", .kind = K::PictureBox, .parent = page, .w = kW, .h = 30,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    t.push_back({.name = "cmdAnimCR_SavePNG", .kind = K::StyleButton, .parent = "picAnimCR_ToolBar", .x = 4, .y = 3, .w = 110,
                 .h = 23, .caption = "Сохранить PNG", .tooltip = "Сохранить все кадры в PNG", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdAnimCR_AddGAI", .kind = K::StyleButton, .parent = "picAnimCR_ToolBar", .x = 116, .y = 3, .w = 110,
                 .h = 23, .caption = "В GAI Editor", .tooltip = "Добавить обработаные кадры в GAI Editor", .skin = CtlSkin::Tool});
    t.push_back({.name = "picAnimCR_PictureBorder", .kind = K::PictureBox, .parent = page, .y = 34, .w = kW, .h = kH - 34 - 26,
                 .anchors = kAnchorAll, .back = 0xEDE9EB});
    t.push_back({.name = "picAnimCR_Picture", .kind = K::PictureBox, .parent = "picAnimCR_PictureBorder", .w = kW, .h = kH - 34 - 26,
                 .back = 0xEDE9EB});
    t.push_back({.name = "picAnimCR_Info", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    t.push_back({.name = "lblAnimCR_Info", .kind = K::Label, .parent = "picAnimCR_Info", .x = 6, .y = 5, .w = kW - 12,
                 .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight, .caption = "|"});
}
