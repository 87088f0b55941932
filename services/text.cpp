/*
 * Converts Latin and Cyrillic small letters to capitals by fixed code point offsets, independent
 * of the locale, for UTF-8 text and for comparing UTF-16 text.
 */
#include "services/text.h"

char32_t UpperChar(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    // These letters lie 0x50 above their capitals, not 0x20: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c == 0x491)
        return 0x490;
    return c;
}

std::string UpperUtf8(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        auto b0 = static_cast<unsigned char>(out[i]);
        if (b0 < 0x80) {
            out[i] = static_cast<char>(UpperChar(b0));
            continue;
        }
        // Every letter that changes is one byte or two bytes long, and so is its capital.
        if ((b0 & 0xE0) != 0xC0 || i + 1 >= out.size())
            continue;
        auto b1 = static_cast<unsigned char>(out[i + 1]);
        if ((b1 & 0xC0) != 0x80)
            continue;
        // The bytes D1 8F decode to 0x44F, whose capital 0x42F is written back as D0 AF, so the
        // length of the text stays the same.
        char32_t up = UpperChar(static_cast<char32_t>((b0 & 0x1F) << 6 | (b1 & 0x3F)));
        out[i] = static_cast<char>(0xC0 | up >> 6);
        out[i + 1] = static_cast<char>(0x80 | (up & 0x3F));
        ++i;
    }
    return out;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && UpperChar(a[i]) != UpperChar(b[i]))
            return false;
    return true;
}
