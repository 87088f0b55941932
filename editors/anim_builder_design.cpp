// The design rows of the animation builder page (page 4): the tool strip, the picture,
// the frame list column with its buttons, slider and the build toggle, and the info strip.
#include "editors/anim_builder_page.h"

namespace {

// Base size of the page; the rows below are placed for it, and their anchors say which edges they
// follow afterwards.
constexpr int kW = 720, kH = 670;
// The column of the list, right of the picture.
constexpr int kColX = 468, kColW = 248;
// Used by the controls under the list, which keep their size and follow the bottom right corner.
constexpr uint8_t kRightBottom = kAnchorRight | kAnchorBottom;
// Top of the button row; the list, slider and build button are all placed from it. The list ends
// at 34 + 522 = 556, four pixels above; the slider starts at 587 and the build button at 614.
constexpr int kButtonsY = 560;

} // namespace

// Appends the rows with each parent ahead of its children. The names and indexes are the keys Bind
// uses to find the controls, so a rename has to be made in both places.
void AnimBuilderPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(4)";
    t.push_back({.name = "picAnimCR_ToolBar", .kind = K::PictureBox, .parent = page, .w = kW, .h = 30,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    t.push_back({.name = "cmdAnimCR_SavePNG", .kind = K::StyleButton, .parent = "picAnimCR_ToolBar", .x = 4, .y = 3, .w = 110,
                 .h = 23, .caption = "Сохранить PNG", .tooltip = "Сохранить все кадры в PNG", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdAnimCR_AddGAI", .kind = K::StyleButton, .parent = "picAnimCR_ToolBar", .x = 116, .y = 3, .w = 110,
                 .h = 23, .caption = "В GAI Editor", .tooltip = "Добавить обработаные кадры в GAI Editor", .skin = CtlSkin::Tool});
    t.push_back({.name = "picAnimCR_PictureBorder", .kind = K::PictureBox, .parent = page, .y = 34, .w = kColX - 6,
                 .h = kH - 34 - 28, .anchors = kAnchorAll, .back = 0xEDE9EB});
    // Has no anchors because the page code sets its bounds itself: it fills the border when there
    // are no frames and is placed by Editor_PlaceFrame when there are.
    t.push_back({.name = "picAnimCR_Picture", .kind = K::PictureBox, .parent = "picAnimCR_PictureBorder", .w = kColX - 6,
                 .h = kH - 34 - 28, .back = 0xEDE9EB});

    // The source list and its commands.
    t.push_back({.name = "lstAnimCR_List", .kind = K::ListBox, .parent = page, .x = kColX, .y = 34, .w = kColW,
                 .h = kButtonsY - 38, .anchors = kAnchorRight | kAnchorTop | kAnchorBottom, .max = 16});
    // The two move buttons share a name and differ by index: 0 moves up, 1 moves down. The others
    // carry -1, the index Bind looks them up with.
    const struct {
        const char* name;
        int index;
        const char* tooltip;
    } kListButtons[] = {
        {"cmdAnimCR_Add", -1, "Добавить из файла"},
        {"cmdAnimCR_Remove", -1, "Удалить"},
        {"cmdAnimCR_MoveFrame", 0, "Переместить вверх"},
        {"cmdAnimCR_MoveFrame", 1, "Переместить вниз"},
        {"cmdAnimCR_Clean", -1, "Очистить список"},
    };
    // A step of 25 leaves two pixels between the 23-pixel buttons: they start at 468, 493, 518,
    // 543 and 568, well clear of the play button at 693.
    for (int i = 0; i < 5; ++i)
        t.push_back({.name = kListButtons[i].name, .kind = K::StyleButton, .parent = page, .index = kListButtons[i].index,
                     .x = kColX + 25 * i, .y = kButtonsY, .w = 23, .h = 23, .anchors = kRightBottom,
                     .tooltip = kListButtons[i].tooltip, .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdAnimCR_Play", .kind = K::StyleButton, .parent = page, .x = kColX + kColW - 23, .y = kButtonsY,
                 .w = 23, .h = 23, .anchors = kRightBottom, .tooltip = "Воспроизвести / Остановить",
                 .skin = CtlSkin::Tool});
    t.push_back({.name = "sldAnimCR_Slider", .kind = K::Slider, .parent = page, .x = kColX, .y = kButtonsY + 27,
                 .w = kColW, .h = 24, .anchors = kRightBottom, .max = 1});
    // Starts disabled and has no parent or position; Bind hands it to the frame list together with
    // the play button.
    t.push_back({.name = "tmrAnimCR_Anim", .kind = K::Timer, .enabled = false, .value = 50});
    // The caption must equal kGenBuild in the page code, which swaps it with kGenReturn as the
    // build is switched on and off.
    t.push_back({.name = "cmdAnimCR_Gen", .kind = K::StyleButton, .parent = page, .x = kColX, .y = kButtonsY + 54,
                 .w = kColW, .h = 23, .anchors = kRightBottom, .caption = "Выполнить", .skin = CtlSkin::Tool});

    t.push_back({.name = "picAnimCR_Info", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    // The captions of this label and the next are placeholders until AnimCR_Layout writes the real
    // count and size.
    t.push_back({.name = "lblAnimCR_Frames", .kind = K::Label, .parent = "picAnimCR_Info", .x = 6, .y = 5, .w = 130,
                 .h = 16, .caption = "Кадры: 0"});
    t.push_back({.name = "lblAnimCR_Size", .kind = K::Label, .parent = "picAnimCR_Info", .x = 140, .y = 5, .w = 110,
                 .h = 16, .caption = "|"});
    // The only label of the strip that widens with it, since progress messages are written here.
    t.push_back({.name = "lblAnimCR_Info", .kind = K::Label, .parent = "picAnimCR_Info", .x = 254, .y = 5, .w = kW - 260,
                 .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight, .caption = "|"});
}
