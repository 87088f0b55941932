// The design rows of the GI creator page (page 1): the tool strip, the picture, the
// column of option groups right of it and the info strip.
#include "editors/gi_creator_page.h"

namespace {

// The rows are laid out for this size and derive from it. The picture border is 468 - 6 = 462 wide
// and 670 - 34 - 26 = 610 high, so it ends at 644, just above the info strip at 670 - 24 = 646.
constexpr int kW = 720, kH = 670;
// The option column right of the picture.
constexpr int kColX = 468, kColW = 248;
constexpr uint8_t kRightTop = kAnchorRight | kAnchorTop;
// One group number per option array: the groups are exclusive across the whole window.
constexpr int kLayerGroup = 10, kColorGroup = 11, kTypeGroup = 12;
// One pixel more than an option's height of 16. Option i sits at 18 + 17 * i and a frame of n
// options is 22 + 17 * n high: with seven, the last option ends at 136 in a frame of 141.
constexpr int kOptionStep = 17;

} // namespace

// A container's row stands before those of its children, which name it by string. Bind looks the
// controls up by the same names and indices, so a rename or a changed count has to be made in both
// places. What needs a source starts disabled until GICR_UpdateOptions turns it on.
void GICreatorPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(1)";
    t.push_back({.name = "picGICR_ToolBar", .kind = K::PictureBox, .parent = page, .w = kW, .h = 30,
                 .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
    t.push_back({.name = "cmdGICR_OpenPNG", .kind = K::StyleButton, .parent = "picGICR_ToolBar", .x = 4, .y = 3, .w = 96,
                 .h = 23, .caption = "Открыть PNG", .tooltip = "Открыть PNG", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdGICR_OpenGI", .kind = K::StyleButton, .parent = "picGICR_ToolBar", .x = 102, .y = 3, .w = 90,
                 .h = 23, .caption = "Открыть GI", .tooltip = "Открыть GI", .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdGICR_CreateGI", .kind = K::StyleButton, .parent = "picGICR_ToolBar", .x = 194, .y = 3, .w = 100,
                 .h = 23, .caption = "Сохранить GI", .tooltip = "Сохранить GI", .enabled = false, .skin = CtlSkin::Tool});
    t.push_back({.name = "cmdGICR_Clean", .kind = K::StyleButton, .parent = "picGICR_ToolBar", .x = 296, .y = 3, .w = 84,
                 .h = 23, .caption = "Очистить", .tooltip = "Очистить", .enabled = false, .skin = CtlSkin::Tool});
    t.push_back({.name = "picGICR_PictureBorder", .kind = K::PictureBox, .parent = page, .y = 34, .w = kColX - 6,
                 .h = kH - 34 - 26, .anchors = kAnchorAll, .back = 0xEDE9EB});
    t.push_back({.name = "picGICR_Picture", .kind = K::PictureBox, .parent = "picGICR_PictureBorder", .w = kColX - 6,
                 .h = kH - 34 - 26, .enabled = false, .back = 0xEDE9EB});

    // The option groups, top to bottom.
    const auto options = [&](const char* name, const char* frame, int group, const std::vector<const char*>& captions) {
        // The index is what the handlers receive, so the order of the captions carries meaning.
        // Option 0 starts selected, in step with a type and a shown layer of 0.
        for (int i = 0; i < static_cast<int>(captions.size()); ++i)
            t.push_back({.name = name, .kind = K::OptionButton, .parent = frame, .index = i, .x = 8,
                         .y = 18 + kOptionStep * i, .w = kColW - 16, .h = 16, .caption = captions[i], .enabled = false,
                         .value = i == 0, .group = group, .font = &kFontVerdana8});
    };
    const auto frame = [&](const char* name, const char* caption, int y, int h) {
        t.push_back({.name = name, .kind = K::Frame, .parent = page, .x = kColX, .y = y, .w = kColW, .h = h,
                     .anchors = kRightTop, .caption = caption});
    };
    frame("fraGICR_GIType", "Тип GI-фрейма", 34, 22 + kOptionStep * 7);
    options("optGICR_GIType", "fraGICR_GIType", kTypeGroup,
            {"0 (16 или 32 бит)", "1 (16 бит)", "2 (16 бит, Альфа)", "3 (16 бит, Индекс)", "4 (32 бит, Индекс)",
             "5 (?\?\?)", "6 (?\?\?)"});
    frame("fraGICR_Color", "Цвет", 183, 22 + kOptionStep * 2);
    // Both values are derived from the type and the transparency class, so a click here does not
    // change what is written.
    options("optGICR_Color", "fraGICR_Color", kColorGroup, {"16 бит (565)", "32 бит (RGBA)"});
    frame("fraGICR_ShowLayer", "Показывать", 243, 22 + kOptionStep * 4);
    // The indices are those of m_GICRLayers: 0 is the picture itself, 1 to 3 are its views.
    options("optGICR_Layer", "fraGICR_ShowLayer", kLayerGroup,
            {"Общий вид", "Первый слой", "Второй слой", "Третий слой"});
    frame("fraGICR_Options", "Опции создания слоев", 337, 54);
    t.push_back({.name = "chkGICR_CropNull", .kind = K::CheckBox, .parent = "fraGICR_Options", .x = 8, .y = 18,
                 .w = kColW - 16, .h = 30, .caption = "Подрезать прозрачные пикселы по краям", .enabled = false,
                 .value = 1, .font = &kFontVerdana8});

    // The start coordinates, each with its spin buttons (0 up, 1 down).
    frame("fraGICR_XY", "Координаты фрейма", 395, 76);
    const struct {
        const char* field;
        const char* spin;
        const char* label;
        const char* text;
    } kXY[] = {
        {"txtGICR_StartX", "cmdGICR_StartX", "lblGICR_StartX", "StartX:"},
        {"txtGICR_StartY", "cmdGICR_StartY", "lblGICR_StartY", "StartY:"},
    };
    // The rows start at 20 and 46. Each text box ends at x = 136; its two spin buttons, 10 high
    // each, stand one pixel to the right and together match its height of 20.
    for (int r = 0; r < 2; ++r) {
        const int y = 20 + 26 * r;
        t.push_back({.name = kXY[r].label, .kind = K::Label, .parent = "fraGICR_XY", .x = 8, .y = y + 3, .w = 46, .h = 14,
                     .caption = kXY[r].text});
        t.push_back({.name = kXY[r].field, .kind = K::TextBox, .parent = "fraGICR_XY", .x = 56, .y = y, .w = 80, .h = 20,
                     .caption = "0", .enabled = false});
        for (int k = 0; k < 2; ++k)
            t.push_back({.name = kXY[r].spin, .kind = K::StyleButton, .parent = "fraGICR_XY", .index = k, .x = 137,
                         .y = y + 10 * k, .w = 13, .h = 10, .enabled = false, .skin = CtlSkin::Tool});
    }

    t.push_back({.name = "picGICR_Info", .kind = K::PictureBox, .parent = page, .y = kH - 24, .w = kW, .h = 24,
                 .anchors = kAnchorLeft | kAnchorRight | kAnchorBottom});
    // The same text GICR_ShowSize gives when there is no size.
    t.push_back({.name = "lblGICR_Size", .kind = K::Label, .parent = "picGICR_Info", .x = 6, .y = 5, .w = 120, .h = 16,
                 .caption = "|"});
    t.push_back({.name = "lblGICR_Info", .kind = K::Label, .parent = "picGICR_Info", .x = 130, .y = 5, .w = kW - 136,
                 .h = 16, .anchors = kAnchorLeft | kAnchorTop | kAnchorRight});
}
