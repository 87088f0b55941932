// Upper case of the Latin and Cyrillic letters, the letters of the game's code page.
#pragma once

#include <string>
#include <string_view>

// The capital of a Latin or Cyrillic small letter; any other character unchanged.
char32_t UpperChar(char32_t c);

// UTF-8 text with its Latin and Cyrillic letters in upper case; other bytes unchanged.
std::string UpperUtf8(std::string_view text);

// Equal when compared with UpperChar on each code unit.
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
