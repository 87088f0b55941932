/*
 * Calls each picture and sound reader directly, without the detection by first bytes, and checks
 * the record it returns for good, damaged and empty input. One table of picture files feeds both
 * the success test and the damage test, so a format added there gets both. The tests release what
 * they open themselves, pictures with VXGF_DIB_Free and sounds with Sound_Close.
 */
#include <gtest/gtest.h>


#include "formats/win_read.h"
#include "platform/graphics/vxgf.h"
#include "services/sound.h"
#include "support/picture_files.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

namespace {

// A failed read still has one handle, with the value 0, so Handles[0] can be looked at even when
// Count is 0.
void ExpectEmpty(const PluginData& rec)
{
    EXPECT_EQ(rec.Kind, PluginKind::Pictures);
    EXPECT_EQ(rec.Count, 0);
    EXPECT_EQ(rec.FormatName, "");
    ASSERT_EQ(rec.Handles.size(), 1u);
    EXPECT_EQ(rec.Handles[0], 0);
}

// The name is also the FormatName expected from the reader, which is why several rows share one.
struct PictureCase {
    const char* name;
    PluginData (*read)(const ByteBuf&);
    ByteBuf file;
};

std::vector<PictureCase> Pictures()
{
    // At 4 x 4 a picture is exactly one DXT block: 8 bytes for DXT1, 16 for DXT3 and DXT5.
    const ByteBuf px = TestPixels(4, 4, false);
    // The uncompressed format has no four-letter code. Its masks say where red, green, blue and
    // alpha lie in each 32-bit pixel.
    const DdsFormat argb{0x41, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    return {
        {"PNG", WIN_ReadPNG, WrittenPicture(true, 4, 4, px)},
        {"JPG", WIN_ReadJPEG, WrittenPicture(false, 4, 4, px)},
        {"BMP", WIN_ReadBMP, MakeBMP(4, 4, 24, px)},
        {"BMP", WIN_ReadBMP, MakeBMP(4, 4, 32, px)},
        {"PSD", WIN_ReadPSD, MakePSD(4, 4, 3, px)},
        {"DDS", WIN_ReadDDS, MakeDDS(4, 4, {0x4, "DXT1", 0, 0, 0, 0, 0}, ByteBuf(8, 0x11))},
        {"DDS", WIN_ReadDDS, MakeDDS(4, 4, {0x4, "DXT3", 0, 0, 0, 0, 0}, ByteBuf(16, 0x22))},
        {"DDS", WIN_ReadDDS, MakeDDS(4, 4, {0x4, "DXT5", 0, 0, 0, 0, 0}, ByteBuf(16, 0x33))},
        {"DDS", WIN_ReadDDS, MakeDDS(4, 4, argb, px)},
    };
}

} // namespace

TEST(WinRead, PicturesGiveOneFrame)
{
    for (const PictureCase& c : Pictures()) {
        PluginData rec = c.read(c.file);
        EXPECT_EQ(rec.Kind, PluginKind::Pictures) << c.name;
        EXPECT_EQ(rec.FormatName, c.name);
        EXPECT_EQ(rec.Count, 1) << c.name;
        // Checked before the handle is used below.
        ASSERT_EQ(rec.Handles.size(), 1u) << c.name;
        EXPECT_EQ(VXGF_DIB_GetWidth(rec.Handles[0]), 4) << c.name;
        EXPECT_EQ(rec.Info, "") << c.name;
        EXPECT_TRUE(rec.FrameTypes.empty()) << c.name;
        VXGF_DIB_Free(rec.Handles[0]);
    }
}

TEST(WinRead, PngWrittenWithAlphaReadsBackExactly)
{
    // PNG is lossless, so the pixels can be compared byte for byte; a JPEG would not allow that.
    const ByteBuf px = TestPixels(9, 7, false);
    PluginData rec = WIN_ReadPNG(WrittenPicture(true, 9, 7, px));
    ASSERT_EQ(rec.Count, 1);
    EXPECT_EQ(DibBytes(rec.Handles[0]), px);
    EXPECT_EQ(VXGF_DIB_GetTransType(rec.Handles[0]), 2);
    VXGF_DIB_Free(rec.Handles[0]);
}

TEST(WinRead, DamagedPicturesGiveAnEmptyRecord)
{
    for (const PictureCase& c : Pictures()) {
        // The first half alone keeps a valid beginning, so the reader gets into the file before
        // the data runs out.
        ExpectEmpty(c.read(ByteBuf(c.file.begin(), c.file.begin() + c.file.size() / 2)));
        ByteBuf bad = c.file;
        // Bytes 1 to 11 are overwritten and byte 0 is kept, so the file has its full length and
        // right first byte but a ruined header.
        std::fill(bad.begin() + 1, bad.begin() + 12, 0xEE);
        ExpectEmpty(c.read(bad));
        ExpectEmpty(c.read(ByteBuf{}));
    }
}

TEST(WinRead, Sounds)
{
    TempDir dir;
    // An empty name marks input that must be refused. The FLAC row is a real sound, yet it is
    // turned down just like the junk bytes.
    struct Case {
        ByteBuf bytes;
        const char* name;
        const char* info;
    } cases[] = {
        {MakeSound(kWavFormat, 22050, 1, 0.05), "WAV", "22050"},
        {MakeSound(kMp3Format, 44100, 2, 0.1), "MP3", "44100"},
        {MakeSound(kFlacFormat, 44100, 1, 0.05), "", ""},
        {ByteBuf(100, 0x42), "", ""},
    };
    for (const Case& c : cases) {
        SaveBytes(dir / "s", c.bytes);
        // A const reference is enough here, because the stream is closed by its handle and the
        // record isn't changed.
        for (const PluginData& rec : {WIN_ReadSoundBuf(c.bytes), WIN_ReadSoundFile(dir / "s")}) {
            if (*c.name == 0) {
                ExpectEmpty(rec);
                // There is no stream to close in an empty record.
                continue;
            }
            EXPECT_EQ(rec.Kind, PluginKind::Sound);
            EXPECT_EQ(rec.FormatName, c.name);
            EXPECT_EQ(rec.Info, c.info);
            EXPECT_EQ(rec.Count, 1);
            ASSERT_EQ(rec.Handles.size(), 1u);
            EXPECT_NE(rec.Handles[0], 0);
            Sound_Close(static_cast<HSTREAM>(rec.Handles[0]));
        }
    }
    ExpectEmpty(WIN_ReadSoundBuf(ByteBuf{}));
    ExpectEmpty(WIN_ReadSoundFile(dir / "missing"));
}
