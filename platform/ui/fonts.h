// Fonts as the controls keep them, and their Qt form.
//
// Tahoma and Verdana are not on Debian: Tahoma comes from Wine's metric-compatible
// Tahoma (fonts-wine), Verdana from DejaVu Sans, whose widths are close to it.
// Sizes are points at 96 dots per inch whatever the screen, text is drawn without
// anti-aliasing, and line metrics follow the fonts' Windows ascent and descent, so
// text measures the same on every machine.
#pragma once

#include <cstdint>
#include <string>

#include <QFont>

struct FontSpec {
    std::string Name = "Tahoma";
    double Size = 8.25; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    int16_t Charset = 204; // Cyrillic

    bool operator==(const FontSpec&) const = default;
};

// Reads the system's font configuration on a thread of its own: started before the
// application object is made and waited for after, it costs the first text nothing.
void Fonts_LoadConfiguration();
void Fonts_ConfigurationLoaded();

QFont ToQFont(const FontSpec& font);

struct TextMetrics {
    int ascent = 0;
    int descent = 0;
    int height() const { return ascent + descent; }
};

TextMetrics Font_Metrics(const QFont& font);
// Width of one line of text (no line breaks) in pixels.
int Font_TextWidth(const QFont& font, const QString& line);
