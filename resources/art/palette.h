// The colours of the program's one light desktop theme, shared by all art files so the
// skins look like one family.
#pragma once

#include <QColor>

namespace theme {
// Caption bar: deep blue with a soft vertical gradient; inactive a greyed blue.
inline const QColor kCaptionTop{0x2E, 0x5F, 0xB8};
inline const QColor kCaptionBottom{0x1B, 0x3F, 0x8A};
inline const QColor kCaptionInactiveTop{0x8C, 0x9C, 0xB8};
inline const QColor kCaptionInactiveBottom{0x72, 0x80, 0x9C};
// Faces: warm light grey (the button face 0xD8E9EC in 0xBBGGRR is RGB EC E9 D8).
inline const QColor kFace{0xEC, 0xE9, 0xD8};
inline const QColor kFaceLight{0xF7, 0xF5, 0xEC};
inline const QColor kFaceDark{0xC9, 0xC5, 0xB0};
inline const QColor kBorder{0x1C, 0x51, 0x80};        // dark blue border
inline const QColor kBorderDisabled{0xA7, 0xA6, 0xAA};
inline const QColor kHoverAccent{0xF8, 0xB3, 0x30};   // warm orange-yellow rim
inline const QColor kPressed{0xC8, 0xC2, 0xAA};
inline const QColor kDisabledFace{0xF0, 0xEF, 0xEA};
inline const QColor kFocus{0x7D, 0xA2, 0xCE};
inline const QColor kText{0x00, 0x00, 0x00};
inline const QColor kTextDisabled{0xA8, 0xAC, 0x99};
inline const QColor kGreen{0x21, 0xA1, 0x21};
inline const QColor kGreenDark{0x1C, 0x86, 0x1A};
inline const QColor kGreenLight{0x73, 0xC1, 0x72};
}  // namespace theme
