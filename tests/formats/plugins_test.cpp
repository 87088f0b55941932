#include <gtest/gtest.h>


#include "formats/plugins.h"
#include "formats/zlblock.h"
#include "platform/graphics/vxgf.h"
#include "services/sound.h"
#include "support/gi_stream.h"
#include "support/picture_files.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

namespace {

Bytes Written(bool png, int w, int h) { return WrittenPicture(png, w, h, TestPixels(w, h, false)); }

void ExpectNothing(const PluginData& rec, const std::string& what)
{
    EXPECT_EQ(rec.Kind, PluginKind::Pictures) << what;
    EXPECT_EQ(rec.Count, 0) << what;
    EXPECT_EQ(rec.FormatName, "") << what;
}

} // namespace

TEST(Plugins, OpensEveryKindByItsFirstBytes)
{
    struct Case {
        const char* file; // the name says nothing: the bytes decide
        ByteBuf bytes;
        const char* format;
        const char* info;
        int32_t width; // 0 for a sound
    } cases[] = {
        {"a.bmp", Written(true, 5, 4), "PNG", "", 5},
        {"a.png", Written(false, 6, 3), "JPG", "", 6},
        {"a", MakeBMP(3, 2, 32, TestPixels(3, 2, false)), "BMP", "", 3},
        {"a.psd", MakePSD(2, 2, 3, TestPixels(2, 2, true)), "PSD", "", 2},
        {"a.dds", MakeDDS(8, 4, {0x4, "DXT1", 0, 0, 0, 0, 0}, ByteBuf(16, 0x5A)), "DDS", "", 8},
        {"a.gi", gi_test::Gi(0, 0, 0, 2, 2, {{0, 0, 2, 2, ByteBuf(8, 0xFF)}}), "GI", "0", 2},
        {"a.mp3", MakeSound(kWavFormat, 22050, 1, 0.05), "WAV", "22050", 0},
        {"a.wav", MakeSound(kMp3Format, 44100, 1, 0.1), "MP3", "44100", 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SaveBytes(dir / c.file, c.bytes);
        for (PluginData rec : {Plugin_OpenFile(dir / c.file), Plugin_OpenBuf(c.bytes)}) {
            EXPECT_EQ(rec.FormatName, c.format) << c.file;
            EXPECT_EQ(rec.Info, c.info) << c.file;
            EXPECT_EQ(rec.Kind, c.width ? PluginKind::Pictures : PluginKind::Sound) << c.file;
            ASSERT_EQ(rec.Count, 1) << c.file;
            if (c.width)
                EXPECT_EQ(VXGF_DIB_GetWidth(rec.Handles[0]), c.width) << c.file;
            else
                EXPECT_NE(Sound_GetFreq(static_cast<HSTREAM>(rec.Handles[0])), 0) << c.file;
            Plugin_Free(rec);
        }
    }
}

TEST(Plugins, WhatCannotBeShownGivesAnEmptyRecord)
{
    // A packed picture is not unpacked for previewing.
    ByteBuf damagedPng = Written(true, 4, 4), zl01;
    ASSERT_TRUE(ZLib_PackBlock(zl01, damagedPng));
    ByteBuf zl02 = zl01;
    zl02[3] = '2';
    damagedPng.resize(damagedPng.size() / 2);
    struct Case {
        const char* what;
        ByteBuf bytes;
    } cases[] = {
        {"3 bytes", {'B', 'M', 0}},
        {"ZL01", zl01},
        {"ZL02", zl02},
        {"a refused sound", ByteBuf(300, 0x61)},
        {"a cut PNG", damagedPng},
        {"an empty GI", gi_test::Gi(0, 0, 0, 0, 0, {})},
    };
    TempDir dir;
    for (const Case& c : cases) {
        ExpectNothing(Plugin_OpenBuf(c.bytes), c.what);
        SaveBytes(dir / "f", c.bytes);
        ExpectNothing(Plugin_OpenFile(dir / "f"), c.what);
    }
    ExpectNothing(Plugin_OpenBuf({}), "no bytes");
    ExpectNothing(Plugin_OpenFile(dir / "missing"), "a missing file");
}

TEST(Plugins, FreeReleasesWhatTheRecordHolds)
{
    const ByteBuf px = TestPixels(2, 2, false);
    HDIB a = VXGF_Read_Buf(px.data(), px.size(), 2, 2), b = VXGF_Read_Buf(px.data(), px.size(), 2, 2);
    PluginData two;
    two.FormatName = "GAI";
    two.Info = "2";
    two.Count = 2;
    two.Handles = {a, b};
    two.FrameTypes = {2, 2};
    Plugin_Free(two);
    EXPECT_EQ(VXGF_DIB_GetWidth(a), 0);
    EXPECT_EQ(VXGF_DIB_GetWidth(b), 0);
    EXPECT_EQ(two.Kind, PluginKind::Empty);
    EXPECT_EQ(two.Count, 0);
    EXPECT_TRUE(two.Handles.empty());
    EXPECT_EQ(two.FormatName, "");
    EXPECT_EQ(two.Info, "");

    PluginData sound = Plugin_OpenBuf(MakeSound(kWavFormat, 8000, 1, 0.05));
    const auto stream = static_cast<HSTREAM>(sound.Handles.at(0));
    Plugin_Free(sound);
    EXPECT_EQ(Sound_GetFreq(stream), 0);
    EXPECT_EQ(sound.Kind, PluginKind::Empty);

    // A record of Count 0 is left exactly as it is.
    PluginData none = Plugin_OpenBuf(ByteBuf(300, 0x61));
    none.Info = "kept";
    Plugin_Free(none);
    EXPECT_EQ(none.Kind, PluginKind::Pictures);
    EXPECT_EQ(none.Info, "kept");
    EXPECT_EQ(none.Handles.size(), 1u);
}
