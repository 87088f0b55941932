/*
 * Checks upper-casing of UTF-8 text and case-blind comparison of UTF-16 text.
 */
#include <gtest/gtest.h>

#include "services/text.h"

TEST(Text, UpperOfLatinAndCyrillicLetters)
{
    EXPECT_EQ(UpperUtf8("maps\\ёлка-Щи_z.gi"), "MAPS\\ЁЛКА-ЩИ_Z.GI");
    EXPECT_EQ(UpperUtf8("ђѓєѕіїјљњћќўџґ"), "ЂЃЄЅІЇЈЉЊЋЌЎЏҐ");
    // Unicode has capitals for ÿ and µ, yet both stay as they are.
    EXPECT_EQ(UpperUtf8("ÿ µ 日本 ABC"), "ÿ µ 日本 ABC");
    EXPECT_EQ(UpperUtf8("\xD0"), "\xD0");  // cut sequence kept
    EXPECT_TRUE(EqualNoCase(u"Folder\\Ёж", u"FOLDER\\ёЖ"));
    EXPECT_FALSE(EqualNoCase(u"Folder", u"Folde"));
    EXPECT_FALSE(EqualNoCase(u"a", u"b"));
}
