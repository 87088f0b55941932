// Device contexts: the drawing targets that the Windows drawing calls took, here
// over 32-bit images (Format_RGB32, top row first). Every verb clips to the images
// it touches, so nothing is written or read outside them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QFont>
#include <QImage>
#include <QRect>

#include "platform/ui/fonts.h"

class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    // The pixels drawn into.
    virtual QImage& Pixels() = 0;
    // Told after every drawing, so that a window shows what was drawn.
    virtual void Changed() {}

    // The selected font and text colour (plain 0x00BBGGRR: system colour codes are
    // not translated, as SetTextColor did not).
    const FontSpec& Font() const { return font_; }
    // Made when first asked for, so that a context can exist before the application.
    const QFont& QtFont() const;
    void SelectFont(const FontSpec& font);
    uint32_t TextColor() const { return textColor_; }
    void SetTextColor(uint32_t colour) { textColor_ = colour & 0xFFFFFF; }

private:
    FontSpec font_;
    mutable std::optional<QFont> qfont_;
    uint32_t textColor_ = 0;
};

using HDC = DeviceContext*;

// A memory device context with its own bitmap of the given size, black at first.
class MemoryDC : public DeviceContext {
public:
    MemoryDC(int width, int height);
    QImage& Pixels() override { return image_; }

private:
    QImage image_;
};

// 0x00BBGGRR of a pixel; 0xFFFFFFFF outside the target.
uint32_t GetPixel(HDC dc, int x, int y);
void SetPixel(HDC dc, int x, int y, uint32_t colour);
// Fills the rectangle with a plain colour.
void FillRect(HDC dc, int x, int y, int width, int height, uint32_t colour);

enum class BlitMode { Copy, ColourKey, ConstantAlpha };

// Copies the source rectangle of src onto the destination rectangle of dst, scaled
// by nearest neighbour; rectangles of zero or negative size draw nothing. Copy takes
// the colour bytes only; ColourKey leaves out source pixels of colour key (0x00BBGGRR);
// ConstantAlpha blends every source pixel with weight alpha / 255.
void StretchImage(QImage& dst, const QRect& to, const QImage& src, const QRect& from, BlitMode mode = BlitMode::Copy,
                  uint32_t key = 0, int alpha = 255);

void BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY);
// Nearest-neighbour scaling (COLORONCOLOR).
void StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight);
void TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, uint32_t key);
// Constant source alpha, no per-pixel alpha.
void AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, int alpha);

// DrawText format flags.
constexpr uint32_t DT_LEFT = 0x0;
constexpr uint32_t DT_CENTER = 0x1;
constexpr uint32_t DT_RIGHT = 0x2;
constexpr uint32_t DT_VCENTER = 0x4;
constexpr uint32_t DT_BOTTOM = 0x8;
constexpr uint32_t DT_WORDBREAK = 0x10;
constexpr uint32_t DT_SINGLELINE = 0x20;
constexpr uint32_t DT_NOCLIP = 0x100;
constexpr uint32_t DT_CALCRECT = 0x400;
constexpr uint32_t DT_NOPREFIX = 0x800;

// Text in the device context's font and text colour, background left as it is.
// Lines break at line ends and, with DT_WORDBREAK, between words; "&" marks a prefix
// (removed; "&&" is one "&") unless DT_NOPREFIX. With DT_CALCRECT nothing is drawn and
// rect keeps its top-left and takes the text's width and height (a RECT's right and
// bottom are QRect's left + width and top + height). Returns the text's height.
int DrawText(HDC dc, const std::string& text, QRect& rect, uint32_t format);
