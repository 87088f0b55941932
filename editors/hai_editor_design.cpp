// The design rows of the HAI editor page (page 3): the tool strip, two columns (the
// animation and the exchange list), each a picture with its buttons under it and
// its list beside it, and the info strip.
#include "editors/hai_editor_page.h"

namespace {

// The page is laid out for 720 x 670; the anchors in the rows below say which edges a control
// follows at another size.
constexpr int kW = 720, kH = 670;
// The left edges of the two columns; a column is the picture and its list.
constexpr int kMainX = 8, kSwapX = 368;
// The picture has the side of a normalised frame, 128, so such a frame drawn at its own size fills
// it exactly.
constexpr int kPicY = 58, kPic = 128;
// The height is 670 - 24 - 6 - 58 = 582, so a list ends at 640, 6 above the info strip at 646. The
// width keeps the columns apart: the main list runs from 8 + 128 + 8 = 144 to 356, short of
// kSwapX, and the second from 504 to 716.
constexpr int kListW = 212, kListH = kH - 24 - 6 - kPicY;
// The rows start at 192 and 217; with buttons 23 high that leaves a gap of 2.
constexpr int kRow1 = kPicY + kPic + 6, kRow2 = kRow1 + 25;
constexpr uint8_t kLeftTop = kAnchorLeft | kAnchorTop;

} // namespace

// Bind, HAICR_Layout and HAICR_UpdateControls find controls by the names and indexes pushed here,
// so a change to either must be made there too.
void HaiEditorPage::Design(DesignTable& t)
{
    using K = CtlKind;
    // The 3 must match the page number the constructor gives HostedPage.
    const char* page = "picPage(3)";
    t.push_back({.name = "picHAICR_ToolBar", .kind = K::PictureBox, .parent = page, .w = kW, .h = 30,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    t.push_back({.name = "cmdHAICR_OpenHAI", .kind = K::StyleButton, .parent = "picHAICR_ToolBar", .x = 4, .y = 3, .w = 96,
                 .h = 23, .caption = "Открыть HAI", .tooltip = "Открыть HAI", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdHAICR_SaveHAI", .kind = K::StyleButton, .parent = "picHAICR_ToolBar", .x = 102, .y = 3, .w = 110,
                 .h = 23, .caption = "Сохранить HAI", .tooltip = "Сохранить HAI", .skin = CtlSkin::Tool});

    t.push_back({.name = "lblHAICR_Label1", .kind = K::Label, .parent = page, .x = kMainX, .y = 38, .w = 200, .h = 16,
                 .caption = "Готовая анимация"});
    t.push_back({.name = "lblHAICR_Label2", .kind = K::Label, .parent = page, .x = kSwapX, .y = 38, .w = 200, .h = 16,
                 .caption = "Из списка обмена"});
    t.push_back({.name = "picHAICR_Picture", .kind = K::PictureBox, .parent = page, .x = kMainX, .y = kPicY, .w = kPic,
                 .h = kPic, .back = 0xEDE9EB});
    t.push_back({.name = "picHAICR_Picture2", .kind = K::PictureBox, .parent = page, .x = kSwapX, .y = kPicY,
                 .w = kPic, .h = kPic, .back = 0xEDE9EB});
    // Anchored to top and bottom but not to the right, so a list gets taller with the page, not
    // wider.
    t.push_back({.name = "lstHAICR_List", .kind = K::ListBox, .parent = page, .x = kMainX + kPic + 8, .y = kPicY,
                 .w = kListW, .h = kListH, .anchors = kLeftTop | kAnchorBottom, .max = 16});
    t.push_back({.name = "lstHAICR_List2", .kind = K::ListBox, .parent = page, .x = kSwapX + kPic + 8, .y = kPicY,
                 .w = kListW, .h = kListH, .anchors = kLeftTop | kAnchorBottom, .max = 16});

    const struct {
        const char* name;
        // -1 marks a control that stands alone; 0 and up tell apart controls that share a name.
        // cmdHAICR_Add 0 fills the main list and 1 the exchange list, while both
        // cmdHAICR_MoveFrame buttons serve the main list.
        int index;
        const char* tooltip;
        int x, y;
    } kButtons[] = {
        {"cmdHAICR_Add", 0, "Добавить из файла", kMainX, kRow1},
        {"cmdHAICR_Remove", -1, "Удалить кадр", kMainX + 25, kRow1},
        {"cmdHAICR_MoveFrame", 0, "Переместить вверх", kMainX + 50, kRow1},
        {"cmdHAICR_MoveFrame", 1, "Переместить вниз", kMainX + 75, kRow1},
        {"cmdHAICR_Clean", -1, "Очистить список", kMainX + 105, kRow1},
        {"cmdHAICR_Copy", -1, "Копировать выбранный кадр во временный список", kMainX, kRow2},
        {"cmdHAICR_CopyAll", -1, "Копировать все кадры во временный список", kMainX + 25, kRow2},
        {"cmdHAICR_Play", -1, "Воспроизвести / Остановить", kMainX + 105, kRow2},
        {"cmdHAICR_Add", 1, "Добавить из файла", kSwapX, kRow1},
        {"cmdHAICR_Remove2", -1, "Удалить из списка", kSwapX + 25, kRow1},
        {"cmdHAICR_Clean2", -1, "Очистить список", kSwapX + 105, kRow1},
        {"cmdHAICR_Copy2", -1, "Копировать в список кадров", kSwapX, kRow2},
        {"cmdHAICR_CopyAll2", -1, "Копировать все в список кадров", kSwapX + 25, kRow2},
    };
    for (const auto& b : kButtons)
        t.push_back({.name = b.name, .kind = K::StyleButton, .parent = page, .index = b.index, .x = b.x, .y = b.y,
                     .w = 23, .h = 23, .tooltip = b.tooltip, .skin = CtlSkin::Tool});
    t.push_back({.name = "sldHAICR_Slider", .kind = K::Slider, .parent = page, .x = kMainX, .y = kRow2 + 28, .w = kPic,
                 .h = 24, .max = 1});
    // Starts disabled; Bind hands it to the frame list, which runs the playback.
    t.push_back({.name = "tmrHAICR_Anim", .kind = K::Timer, .enabled = false, .value = 50});

    // Anchored to the bottom and not the top, so the strip keeps to the page's lower edge.
    t.push_back({.name = "picHAICR_Info", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    t.push_back({.name = "lblHAICR_Frames", .kind = K::Label, .parent = "picHAICR_Info", .x = 6, .y = 5, .w = 130,
                 .h = 16, .caption = "Кадры: 0"});
    // The same text HAICR_ShowSize gives when there is no current frame.
    t.push_back({.name = "lblHAICR_Size", .kind = K::Label, .parent = "picHAICR_Info", .x = 140, .y = 5, .w = 110,
                 .h = 16, .caption = "|  128 x 128"});
    // Ends at 254 + 460 = 714 and stretches with the strip. The lone bar is the idle text that the
    // long operations put back when they finish.
    t.push_back({.name = "lblHAICR_Info", .kind = K::Label, .parent = "picHAICR_Info", .x = 254, .y = 5, .w = kW - 260,
                 .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight, .caption = "|"});
}
