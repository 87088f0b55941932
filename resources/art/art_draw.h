// Small pixel helpers for the hand-placed art: everything is drawn pixel by pixel, so
// the pictures stay crisp at 1:1.
#pragma once

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QImage>

namespace art {

inline QRgb Rgb(const QColor& c) { return c.rgba(); }

// a..b at t in 0..1.
inline QColor Mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()),
                  ch(a.alpha(), b.alpha()));
}

inline QColor Lighter(const QColor& c, double t) { return Mix(c, QColor(255, 255, 255), t); }
inline QColor Darker(const QColor& c, double t) { return Mix(c, QColor(0, 0, 0), t); }

inline void Px(QImage& img, int x, int y, const QColor& c)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        img.setPixel(x, y, c.rgba());
}

inline void Rect(QImage& img, int x, int y, int w, int h, const QColor& c)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Px(img, i, j, c);
}

inline void HLine(QImage& img, int x0, int x1, int y, const QColor& c)
{
    for (int x = x0; x <= x1; ++x)
        Px(img, x, y, c);
}

inline void VLine(QImage& img, int x, int y0, int y1, const QColor& c)
{
    for (int y = y0; y <= y1; ++y)
        Px(img, x, y, c);
}

// A one-pixel frame with its corner pixels left to the caller.
inline void Box(QImage& img, int x, int y, int w, int h, const QColor& c)
{
    HLine(img, x + 1, x + w - 2, y, c);
    HLine(img, x + 1, x + w - 2, y + h - 1, c);
    VLine(img, x, y + 1, y + h - 2, c);
    VLine(img, x + w - 1, y + 1, y + h - 2, c);
}

}  // namespace art
