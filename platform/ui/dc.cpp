/*
 * Draws pixels, fills, scaled copies and text straight into the 32-bit images behind device
 * contexts. The four blit verbs only choose a mode and rectangles: they go through Blit, which
 * guards null contexts and shared images, to StretchImage, which does the clipping and mixing.
 * Text takes its own path: prefixes are stripped, lines are split or wrapped, then measured or
 * painted with the context's cached font. Once pixels are written through a context, its Changed
 * is called, so a window can show them.
 */
#include "platform/ui/dc.h"

#include <algorithm>
#include <vector>

#include <QPainter>
#include <QStringList>

#include "platform/ui/colors.h"

void DeviceContext::SelectFont(const FontSpec& font)
{
    font_ = font;
    // Drops the cached font so that QtFont builds it again from the new spec. A reference obtained
    // from QtFont earlier must not be used after this.
    qfont_.reset();
}

const QFont& DeviceContext::QtFont() const
{
    if (!qfont_)
        qfont_ = ToQFont(font_);
    return *qfont_;
}

// Sizes below 1 become 1, because a QImage of zero or negative size is null and has no pixels to
// draw into.
MemoryDC::MemoryDC(int width, int height) : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32)
{
    image_.fill(0xFF000000u);
}

uint32_t GetPixel(HDC dc, int x, int y)
{
    // The out-of-range answer cannot be mistaken for a colour, whose top byte is zero.
    if (!dc || !dc->Pixels().rect().contains(x, y))
        return 0xFFFFFFFFu;
    return FromQRgb(dc->Pixels().pixel(x, y));
}

void SetPixel(HDC dc, int x, int y, uint32_t colour)
{
    if (!dc || !dc->Pixels().rect().contains(x, y))
        return;
    dc->Pixels().setPixel(x, y, ToQRgb(colour));
    dc->Changed();
}

void FillRect(HDC dc, int x, int y, int width, int height, uint32_t colour)
{
    if (!dc)
        return;
    QImage& img = dc->Pixels();
    // The rows below are written through raw pointers, so this clipping is what keeps them inside
    // the image.
    QRect r = QRect(x, y, width, height).intersected(img.rect());
    if (r.isEmpty())
        return;
    const uint32_t px = ToQRgb(colour);
    for (int row = r.top(); row <= r.bottom(); ++row)
        std::fill_n(reinterpret_cast<uint32_t*>(img.scanLine(row)) + r.left(), r.width(), px);
    dc->Changed();
}

// Works backwards from each visible destination pixel to the one source pixel it shows, so
// enlarging leaves no gaps. It reads src while writing dst, so a caller copying within one image
// must pass a separate copy, as Blit does.
void StretchImage(QImage& dst, const QRect& to, const QImage& src, const QRect& from, BlitMode mode, uint32_t key,
                  int alpha)
{
    // The sizes of the destination rectangle are divisors below, and both images are accessed as
    // 32-bit words, so other depths are refused.
    if (to.width() <= 0 || to.height() <= 0 || from.width() <= 0 || from.height() <= 0 || dst.depth() != 32 ||
        src.depth() != 32)
        return;
    const QRect visible = to.intersected(dst.rect());
    if (visible.isEmpty())
        return;
    const uint32_t keyRgb = ToQRgb(key) & 0xFFFFFF;
    const int a = std::clamp(alpha, 0, 255);
    // Source column of every visible destination column; -1 where it falls outside the source.
    std::vector<int> columns(visible.width());
    for (int i = 0; i < visible.width(); ++i) {
        // Offsets count from the unclipped left edge, so clipping does not shift the picture: with
        // to.left() -2, width 4 and a source 8 wide from 0, the first visible column reads source
        // column 2 * 8 / 4 = 4. The product is 64-bit so that large sizes do not overflow.
        const int64_t sx = from.left() + int64_t{visible.left() - to.left() + i} * from.width() / to.width();
        columns[i] = sx >= 0 && sx < src.width() ? static_cast<int>(sx) : -1;
    }
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int64_t sy = from.top() + int64_t{y - to.top()} * from.height() / to.height();
        if (sy < 0 || sy >= src.height())
            continue;
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(static_cast<int>(sy)));
        auto* out = reinterpret_cast<uint32_t*>(dst.scanLine(y)) + visible.left();
        for (int i = 0; i < visible.width(); ++i) {
            if (columns[i] < 0)
                continue;
            const uint32_t s = in[columns[i]];
            switch (mode) {
            case BlitMode::Copy:
                out[i] = s | 0xFF000000u;
                break;
            case BlitMode::ColourKey:
                // Top bytes are left out of the comparison, since they carry no colour in this
                // format.
                if ((s & 0xFFFFFF) != keyRgb)
                    out[i] = s | 0xFF000000u;
                break;
            case BlitMode::ConstantAlpha: {
                const uint32_t d = out[i];
                uint32_t mixed = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                    // Adding 127 rounds to the nearest value: source 200 over 100 at alpha 128
                    // gives (25600 + 12700 + 127) / 255 = 150. Alpha 0 keeps the destination
                    // colour and 255 gives exactly the source.
                    mixed |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
                }
                out[i] = mixed;
                break;
            }
            }
        }
    }
}

namespace {

void Blit(HDC dst, const QRect& to, HDC src, const QRect& from, BlitMode mode, uint32_t key, int alpha)
{
    if (!dst || !src)
        return;
    // A copy of the source when both are the same image, so overlapping copies read the old pixels.
    if (&dst->Pixels() == &src->Pixels()) {
        const QImage copy = src->Pixels().copy();
        StretchImage(dst->Pixels(), to, copy, from, mode, key, alpha);
    } else {
        StretchImage(dst->Pixels(), to, src->Pixels(), from, mode, key, alpha);
    }
    dst->Changed();
}

} // namespace

void BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY)
{
    Blit(dst, QRect(x, y, width, height), src, QRect(srcX, srcY, width, height), BlitMode::Copy, 0, 255);
}

void StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight)
{
    Blit(dst, QRect(x, y, width, height), src, QRect(srcX, srcY, srcWidth, srcHeight), BlitMode::Copy, 0, 255);
}

void TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, uint32_t key)
{
    Blit(dst, QRect(x, y, width, height), src, QRect(srcX, srcY, srcWidth, srcHeight), BlitMode::ColourKey, key,
         255);
}

void AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, int alpha)
{
    Blit(dst, QRect(x, y, width, height), src, QRect(srcX, srcY, srcWidth, srcHeight), BlitMode::ConstantAlpha, 0,
         alpha);
}

namespace {

QString StripPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skipping the mark and then adding the next character unseen turns "&&" into "&" and
        // "&File" into "File"; a lone "&" at the end is dropped.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        out += text[i];
    }
    return out;
}

// Greedy word wrap at blanks; a word wider than the width stands alone on its line.
void WrapParagraph(const QFont& font, const QString& paragraph, int width, QStringList& lines)
{
    // Repeated blanks yield empty words, which count as words, so the spacing survives within a
    // line. An empty paragraph yields one empty word and so still takes up a line.
    const QStringList words = paragraph.split(QLatin1Char(' '));
    QString line;
    bool lineHasWord = false;
    for (const QString& word : words) {
        const QString candidate = lineHasWord ? line + QLatin1Char(' ') + word : word;
        if (lineHasWord && Font_TextWidth(font, candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
        lineHasWord = true;
    }
    lines << line;
}

} // namespace

int DrawText(HDC dc, const std::string& text, QRect& rect, uint32_t format)
{
    if (!dc)
        return 0;
    const QFont& font = dc->QtFont();
    QString s = QString::fromStdString(text);
    if (!(format & DT_NOPREFIX))
        s = StripPrefixes(s);
    QStringList lines;
    if (!s.isEmpty()) {
        // The pair is replaced first; otherwise each CR LF would become two line breaks.
        s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Takes precedence over DT_WORDBREAK. Line ends vanish without a blank in their place, so
        // "a\r\nb" becomes "ab".
        if (format & DT_SINGLELINE)
            lines << s.remove(QLatin1Char('\n'));
        else
            for (const QString& paragraph : s.split(QLatin1Char('\n'))) {
                if (format & DT_WORDBREAK)
                    WrapParagraph(font, paragraph, rect.width(), lines);
                else
                    lines << paragraph;
            }
    }
    const TextMetrics m = Font_Metrics(font);
    const int height = static_cast<int>(lines.size()) * m.height();
    // Measuring comes after wrapping, so with DT_WORDBREAK the width passed in rect is the
    // wrapping limit before it is replaced by the widest line's.
    if (format & DT_CALCRECT) {
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, Font_TextWidth(font, line));
        rect.setWidth(width);
        rect.setHeight(height);
        return height;
    }
    if (lines.isEmpty())
        return 0;
    int top = rect.top();
    // Vertical alignment applies to single lines only, and DT_BOTTOM wins over DT_VCENTER. For a
    // rect at top 10, 30 high, and a line height of 16, the bottom case starts at 24 and the
    // centred one at 17.
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM)
            top = rect.top() + rect.height() - m.height();
        else if (format & DT_VCENTER)
            top = rect.top() + (rect.height() - m.height()) / 2;
    }
    QPainter painter(&dc->Pixels());
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(ToQRgb(dc->TextColor())));
    if (!(format & DT_NOCLIP))
        painter.setClipRect(rect);
    for (const QString& line : lines) {
        int x = rect.left();
        if (format & (DT_CENTER | DT_RIGHT)) {
            // Negative when the line is wider than the rect, which then starts left of it and is
            // cut there unless DT_NOCLIP is set.
            const int room = rect.width() - Font_TextWidth(font, line);
            x += (format & DT_CENTER) ? room / 2 : room;
        }
        // QPainter places text by its baseline, hence the ascent added to the line's top.
        painter.drawText(QPoint(x, top + m.ascent), line);
        top += m.height();
    }
    // Painting ends before Changed, so the image is complete and released when the context is
    // told.
    painter.end();
    dc->Changed();
    return height;
}
