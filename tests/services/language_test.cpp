/*
 * Checks that Lang_Init fills the global texts exactly, including the leading and trailing spaces
 * that separate them from whatever is joined on.
 */
#include <gtest/gtest.h>

#include "services/language.h"

TEST(Language, InitSetsTheTextsWithTheirSpaces)
{
    Lang_Init();
    EXPECT_EQ(g_sLang_Objects, "Объектов: ");
    EXPECT_EQ(g_sLang_Memory, "Память:");
    EXPECT_EQ(g_sLang_PNGGIFiles, "PNG и GI файлы");
    EXPECT_EQ(g_sLang_ErrStartX, " - Координата X: начало GI-фрейма за пределами GAI файла");
    EXPECT_EQ(g_sLang_FrameN, "Кадр ");
    EXPECT_EQ(g_sLang_ErrorCount, "Количество ошибок: ");
}
