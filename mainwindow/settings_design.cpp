// The design rows of the settings page (page 8).
#include "mainwindow/settings_page.h"

// Lays the page out in three bands: the two groups of check boxes, the colours, then the sliders.
// The values given here are only starting ones, which Settings_Load replaces with the loaded
// options.
void SettingsPage::Design(DesignTable& t)
{
    using K = CtlKind;
    const char* page = "picPage(8)";
    // General settings and the file associations, each in its group.
    t.push_back({.name = "fraGeneral", .kind = K::Frame, .parent = page, .x = 8, .y = 8, .w = 470, .h = 178,
                 .caption = "Общие"});
    // Holds just what differs between the check boxes of a group; the loops supply the rest.
    struct Box {
        const char* name;
        const char* caption;
    };
    // The order is the order on screen. SettingsPage::Bind looks the boxes up by these names and
    // stops the program if one is missing.
    constexpr Box kGeneral[] = {
        {"chkAutoPlayAnim", "Авто воспроизведение анимации"},
        {"chkAutoPlaySound", "Авто воспроизведение звука"},
        {"chkAltGAIMethod", "Альтернативный метод чтения GAI с фоном"},
        {"chkViewOnTop", "Плавающее окно всегда сверху"},
        {"chkViewDrawOnly", "Отображать графику только в плавающем окне"},
        {"chkDrawStretch", "Подгонять размер изображения под размер окна при открытии"},
    };
    // Counted from the top of the frame, not of the page: six boxes at 24, 49 and so on to 149,
    // the last ending at 167 within the height of 178.
    int y = 24;
    for (const Box& b : kGeneral) {
        t.push_back({.name = b.name, .kind = K::CheckBox, .parent = "fraGeneral", .x = 12, .y = y, .w = 446, .h = 18,
                     .caption = b.caption});
        y += 25;
    }
    t.push_back({.name = "fraAssoc", .kind = K::Frame, .parent = page, .x = 486, .y = 8, .w = 226, .h = 178,
                 .caption = "Ассоциации"});
    constexpr Box kAssoc[] = {{"chkPKG", "PKG"}, {"chkGI", "GI"}, {"chkGAI", "GAI"}, {"chkHAI", "HAI"}, {"chkAFT", "AFT"}};
    // Starts over, because these boxes sit in the other frame.
    y = 24;
    for (const Box& b : kAssoc) {
        t.push_back({.name = b.name, .kind = K::CheckBox, .parent = "fraAssoc", .x = 12, .y = y, .w = 200, .h = 18,
                     .caption = b.caption});
        y += 25;
    }

    // Colours: the background of the pictures, the colour under them, the AFT glyphs.
    t.push_back({.name = "lblBackColor1", .kind = K::Label, .parent = page, .x = 12, .y = 200, .w = 150, .h = 16,
                 .caption = "Цвет фона:"});
    // The same value as kDefaultBackColor1 in settings_page.cpp, the colour used when no options
    // file is loaded; change both together.
    t.push_back({.name = "picBackColor1", .kind = K::PictureBox, .parent = page, .x = 12, .y = 218, .w = 150,
                 .h = 136, .back = 0xEDE9EB});
    t.push_back({.name = "lblBackColor2", .kind = K::Label, .parent = page, .x = 180, .y = 200, .w = 150, .h = 16,
                 .caption = "Цвет под изображением:"});
    // As large as the first swatch. DrawSwatch places its text at fixed heights, so a lower box
    // could cut it off.
    t.push_back({.name = "picBackColor2", .kind = K::PictureBox, .parent = page, .x = 180, .y = 218, .w = 150,
                 .h = 136, .back = 0});
    // This label takes the click that opens the colour dialog; the shape beside it only shows the
    // result.
    t.push_back({.name = "lblAFTColor", .kind = K::Label, .parent = page, .x = 348, .y = 218, .w = 104, .h = 16,
                 .caption = "Цвет шрифта AFT "});
    // More than a display: Settings_Apply reads the AFT colour back from this control's
    // background.
    t.push_back({.name = "shpAFTColor", .kind = K::Shape, .parent = page, .x = 454, .y = 216, .w = 24, .h = 18,
                 .back = 0});

    // The sliders, each with its caption and its value.
    t.push_back({.name = "lblSoundVolumeCaption", .kind = K::Label, .parent = page, .x = 12, .y = 376, .w = 120,
                 .h = 16, .caption = "Громкость звука:"});
    // The slider is 28 high and its labels 16, so the labels sit 6 lower to be centred on it. The
    // second slider repeats this 36 pixels down.
    t.push_back({.name = "sldVolume", .kind = K::Slider, .parent = page, .x = 136, .y = 370, .w = 260, .h = 28,
                 .value = 100, .max = 100});
    // Matches the slider's starting value, as setting a slider to the value it already has raises
    // no event to refresh the label.
    t.push_back({.name = "lblSoundVolume", .kind = K::Label, .parent = page, .x = 404, .y = 376, .w = 40, .h = 16,
                 .caption = "100"});
    t.push_back({.name = "lblJPEGQualityCaption", .kind = K::Label, .parent = page, .x = 12, .y = 412, .w = 120,
                 .h = 16, .caption = "Качество JPEG:"});
    t.push_back({.name = "sldJPEGQuality", .kind = K::Slider, .parent = page, .x = 136, .y = 406, .w = 260, .h = 28,
                 .value = 100, .max = 100});
    t.push_back({.name = "lblJPEGQuality", .kind = K::Label, .parent = page, .x = 404, .y = 412, .w = 40, .h = 16,
                 .caption = "100"});
}
