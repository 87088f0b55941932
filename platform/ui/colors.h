// Colours as the program stores them: 0x00BBGGRR, or a system colour (0x800000nn).
#pragma once

#include <cstdint>

#include <QColor>

constexpr uint32_t vbButtonFace = 0x8000000F;
constexpr uint32_t vbButtonText = 0x80000012;

// The plain 0x00BBGGRR value: system colours map to fixed values (the XP
// XP look), so every machine shows the same; an unknown system colour is black.
uint32_t TranslateColor(uint32_t colour);

QColor ToQColor(uint32_t colour);
// 0x00BBGGRR of a Qt 0xAARRGGBB pixel; alpha is dropped.
uint32_t FromQRgb(uint32_t argb);
// Qt 0xFFRRGGBB of a plain 0x00BBGGRR colour (no system colour translation).
uint32_t ToQRgb(uint32_t bgr);
