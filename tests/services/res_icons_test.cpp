/*
 * Loads the icon pictures and checks the global table of handles they leave behind. The first test
 * uses the real resources and looks at size, depth and sharing; the second feeds broken bytes
 * through a loader callback and records the names it is asked for.
 */
#include <gtest/gtest.h>

#include "resources/resources.h"
#include "services/ui/res_icons.h"

TEST(ResIcons, LoadsEveryPictureWithMp3SharingTheWavHandle)
{
    LoadResIcons();
    for (int32_t i = 0; i < kIconCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(g_dibIcons[i], 0);
        const bool logo = i == kIconLOGO;
        EXPECT_EQ(VXGF_DIB_GetWidth(g_dibIcons[i]), logo ? 150 : 16);
        EXPECT_EQ(VXGF_DIB_GetHeight(g_dibIcons[i]), logo ? 77 : 16);
        EXPECT_EQ(VXGF_DIB_GetBPP(g_dibIcons[i]), 32);
    }
    EXPECT_EQ(g_dibIcons[kIconMP3], g_dibIcons[kIconWAV]);
    // j runs above i, so the shared pair is skipped only because kIconMP3 is lower than kIconWAV.
    for (int32_t i = 0; i < kIconCount; ++i)
        for (int32_t j = i + 1; j < kIconCount; ++j)
            if (!(i == kIconMP3 && j == kIconWAV)) {
                EXPECT_NE(g_dibIcons[i], g_dibIcons[j]) << i << " " << j;
            }
}

// A picture that does not decode is stored as 0; the others load as usual.
TEST(ResIcons, UndecodablePictureIsStoredAsZero)
{
    std::vector<std::string> asked;
    LoadResIconsFrom([&](const std::string& name) {
        asked.push_back(name);
        if (name == "WAV")
            return std::vector<uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'};
        return name == "TXT" ? std::vector<uint8_t>{} : LoadResData(name);
    });
    EXPECT_EQ(g_dibIcons[kIconWAV], 0);
    EXPECT_EQ(g_dibIcons[kIconMP3], 0);
    EXPECT_EQ(g_dibIcons[kIconTXT], 0);
    EXPECT_NE(g_dibIcons[kIconNULL], 0);
    // No MP3 is asked for: its entry takes the WAV handle, so one bad picture zeroes both.
    const std::vector<std::string> order = {"DRIVE_T2", "DRIVE_T3", "DRIVE_T4", "DRIVE_T5", "DRIVE_T6", "FOLDER",
                                            "FOLDERUP", "GI",       "GAI",      "HAI",      "AFT",      "PKG",
                                            "BMP",      "JPG",      "PNG",      "PSD",      "DDS",      "WAV",
                                            "TXT",      "NULL",     "MAIN",     "LOGO"};
    EXPECT_EQ(asked, order);
    // Puts the real pictures back, since the table outlives this test.
    LoadResIcons();
}
