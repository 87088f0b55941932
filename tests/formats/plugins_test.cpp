/*
 * Opens small generated pictures, animations, fonts and sounds by path, from a buffer or from an
 * archive entry, and checks the PluginData record that comes back. Kind tells whether Handles
 * holds pictures or a sound stream, and Count tells how many of them can be used. A record that
 * was opened with success is handed to Plugin_Free after its handles have been looked at, since
 * freeing also resets the record. Two tests change the process-wide g_Options, so they save the
 * old value first and put it back for the tests that run after them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "formats/gai.h"
#include "formats/gi_encode.h"
#include "formats/hai.h"
#include "formats/plugins.h"
#include "formats/zlblock.h"
#include "platform/graphics/vxgf.h"
#include "services/files.h"
#include "services/options.h"
#include "services/sound.h"
#include "support/aft_font.h"
#include "support/gi_stream.h"
#include "support/picture.h"
#include "support/picture_files.h"
#include "support/pkg_builder.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

namespace {

Bytes Written(bool png, int w, int h) { return WrittenPicture(png, w, h, TestPixels(w, h, false)); }

// Colours are 0xAARRGGBB, so each of these is fully opaque.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Two frames of 2 x 1 at (0, 0) that draw over a background: red at (0, 0), then green at (1, 0).
ByteBuf TwoFrameGai()
{
    // Each frame leaves one pixel at 0. The second one paints nothing at (0, 0), so whether the
    // first frame's red is still there tells if frames were drawn over each other.
    std::vector<ImageBuf> frames = {Picture(2, 1, {kRed, 0}), Picture(2, 1, {0, kGreen})};
    for (ImageBuf& f : frames)
        f.TransType = 1;
    ByteBuf out;
    // A gtest ASSERT can't be used in a function that returns a value, so a failed write is
    // reported here and the buffer is returned anyway.
    EXPECT_TRUE(GAI_Write(out, 0, 0, 2, 1, frames, 2, true, false, false));
    return out;
}

// A GI of 3 x 2 blue pixels at (0, 0).
ByteBuf BlueGi()
{
    // The picture is larger than the 2 x 1 animation in both directions, so a frame's width alone
    // shows whether it was used as a background.
    ByteBuf out;
    GI_Create(out, Picture(3, 2, std::vector<uint32_t>(6, kBlue)), 0, 0, false);
    return out;
}

// Gives the same 4 x 4 frame twice. The palette is 256 entries of 4 bytes, and each pixel is index
// 1, which is bytes 4 to 7 of the palette.
ByteBuf TwoFrameHai()
{
    ImageBuf frame;
    frame.Width = frame.Height = 4;
    frame.Buf.assign(16, 1);
    frame.Palette.assign(1024, 0);
    frame.PaletteSize = 1024;
    frame.Palette[4] = frame.Palette[7] = 255; // entry 1 opaque red
    ByteBuf out;
    EXPECT_TRUE(HAI_Write(out, {frame, frame}, 2));
    return out;
}

// Checks the record given when nothing could be opened. Its Kind is still Pictures, so a caller
// has to look at Count; PluginKind::Empty is what a freed record has.
void ExpectNothing(const PluginData& rec, const std::string& what)
{
    EXPECT_EQ(rec.Kind, PluginKind::Pictures) << what;
    EXPECT_EQ(rec.Count, 0) << what;
    EXPECT_EQ(rec.FormatName, "") << what;
}

} // namespace

TEST(Plugins, OpensEveryKindByItsFirstBytes)
{
    // The names contradict the contents on purpose: "a.bmp" holds a PNG and "a.mp3" a WAV. For the
    // sounds, info is the sample rate as text.
    struct Case {
        const char* file; // the name says nothing: the bytes decide
        ByteBuf bytes;
        const char* format;
        const char* info;
        int32_t count;
        int32_t width; // 0 for a sound
    } cases[] = {
        {"a.bmp", Written(true, 5, 4), "PNG", "", 1, 5},
        {"a.png", Written(false, 6, 3), "JPG", "", 1, 6},
        {"a", MakeBMP(3, 2, 32, TestPixels(3, 2, false)), "BMP", "", 1, 3},
        {"a.psd", MakePSD(2, 2, 3, TestPixels(2, 2, true)), "PSD", "", 1, 2},
        {"a.dds", MakeDDS(8, 4, {0x4, "DXT1", 0, 0, 0, 0, 0}, ByteBuf(16, 0x5A)), "DDS", "", 1, 8},
        {"a.gi", gi_test::Gi(0, 0, 0, 2, 2, {{0, 0, 2, 2, ByteBuf(8, 0xFF)}}), "GI", "0", 1, 2},
        {"a.gai", TwoFrameGai(), "GAI", "0", 2, 2},
        {"a.hai", TwoFrameHai(), "HAI", "", 2, 4},
        {"a.aft", MakeFont(3, 1, {{1, 2, 0, {{0, -2, 1, 1, 1, {0x81}}, {}}}}), "AFT", "", 2, 3},
        {"a.mp3", MakeSound(kWavFormat, 22050, 1, 0.05), "WAV", "22050", 1, 0},
        {"a.wav", MakeSound(kMp3Format, 44100, 1, 0.1), "MP3", "44100", 1, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SaveBytes(dir / c.file, c.bytes);
        // Both records are opened before the body first runs. The loop variable is a copy because
        // the elements of a braced list are const and Plugin_Free changes its record.
        for (PluginData rec : {Plugin_OpenFile(dir / c.file), Plugin_OpenBuf(c.bytes)}) {
            EXPECT_EQ(rec.FormatName, c.format) << c.file;
            EXPECT_EQ(rec.Info, c.info) << c.file;
            EXPECT_EQ(rec.Kind, c.width ? PluginKind::Pictures : PluginKind::Sound) << c.file;
            // This one has to be an ASSERT, since Handles[0] is read below and means nothing if
            // the opening failed.
            ASSERT_EQ(rec.Count, c.count) << c.file;
            if (c.width)
                EXPECT_EQ(VXGF_DIB_GetWidth(rec.Handles[0]), c.width) << c.file;
            else
                EXPECT_NE(Sound_GetFreq(static_cast<HSTREAM>(rec.Handles[0])), 0) << c.file;
            Plugin_Free(rec);
        }
    }
}

// Bytes of memory the process holds now.
int64_t Resident()
{
    // The first two numbers in statm are the total and the resident size, both in pages, hence the
    // multiplication by the page size.
    int64_t pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

TEST(Plugins, ASoundPlaysFromItsFileAndIsNeverLoadedWhole)
{
    TempDir dir;
    // 100 MB, and past what a 32-bit length holds.
    for (uint32_t bytes : {100'000'000u, 0xC0000000u}) {
        SCOPED_TRACE(bytes);
        // The second length, 0xC0000000, is 3221225472 bytes, above the 2147483647 that a signed
        // 32-bit number can hold. The file is sparse, so that neither length has to be written out
        // in full.
        ASSERT_TRUE(MakeSparseWav(dir / "long.wav", 8000, bytes));
        const int64_t before = Resident();
        PluginData rec = Plugin_OpenFile(dir / "long.wav");
        // The limit is 16 MiB. Even the shorter file, at 100,000,000 bytes, would go far past it
        // if it were read into memory.
        EXPECT_LT(Resident() - before, 16 << 20);
        EXPECT_EQ(rec.FormatName, "WAV");
        EXPECT_EQ(rec.Info, "8000");
        EXPECT_EQ(rec.Count, 1);
        Plugin_Free(rec);
    }
}

TEST(Plugins, ASoundInAnArchivePlaysFromTheArchivesOwnBytes)
{
    TempDir dir;
    // 8 MB of silence: a copy of it would show.
    ASSERT_TRUE(MakeSparseWav(dir / "long.wav", 8000, 8u << 20));
    const ByteBuf wav = FileBytes(dir / "long.wav"), junk(500, 0x33);
    // The same WAV goes in twice, so the two sound entries differ only in how they are kept.
    ASSERT_TRUE(WritePkgArchive(dir / "a.pkg", {{"stored.wav", PKG_Stored, wav, {}},
                                                {"packed.wav", PKG_Packed, wav, {}},
                                                {"junk", PKG_Packed, junk, {}}}));
    int32_t pkg = PKG_Open(dir / "a.pkg", true);
    const PKG_ItemList tree = PkgReadItems(pkg);
    ASSERT_EQ(tree.Count(), 3);
    // The result of the search is dereferenced unchecked, so the name must be one of the three in
    // the archive.
    auto entry = [&tree](const std::string& name) {
        return *std::find_if(tree.Items.begin(), tree.Items.end(), [&](const PKG_Item& i) { return i.Name == name; });
    };
    const auto size = static_cast<int64_t>(wav.size());
    // The stored one is read where it lies; the packed one is unpacked once, into memory the
    // stream takes over (how much the unpacking takes on its way is the allocator's).
    for (const char* name : {"stored.wav", "packed.wav"}) {
        SCOPED_TRACE(name);
        const PKG_Item item = entry(name);
        // The buffer starts with 3 bytes in it, so that finding it empty afterwards proves it was
        // cleared.
        ByteBuf buf = {1, 2, 3};
        const int64_t before = Resident();
        PluginData rec = Plugin_OpenEntry(pkg, item, buf);
        // The bound is a quarter of the file, about 2 MiB, which a full copy of 8 MB would exceed.
        // It is asked of the stored entry only, as the packed one needs memory for its unpacked
        // bytes.
        if (item.Type == PKG_Stored) {
            EXPECT_LT(Resident() - before, size / 4);
        }
        EXPECT_EQ(rec.Kind, PluginKind::Sound);
        EXPECT_EQ(rec.FormatName, "WAV");
        EXPECT_EQ(rec.Info, "8000");
        // The stream holds the bytes, the buffer none.
        EXPECT_TRUE(buf.empty());
        Plugin_Free(rec);
    }
    // Bytes the sound library refuses stay with the caller.
    ByteBuf buf;
    // The entry is unpacked before the sound library sees it, so the caller is left with the 500
    // original bytes and can still use them.
    PluginData rec = Plugin_OpenEntry(pkg, entry("junk"), buf);
    ExpectNothing(rec, "junk");
    EXPECT_EQ(buf, junk);
    // The stored sound outlives the archive's handle.
    rec = Plugin_OpenEntry(pkg, entry("stored.wav"), buf);
    // The archive is closed before the stream is asked for its rate, which shows that the stream
    // doesn't depend on the handle.
    PKG_Close(pkg);
    EXPECT_EQ(Sound_GetFreq(static_cast<HSTREAM>(rec.Handles[0])), 8000);
    Plugin_Free(rec);
    // A stored entry cut short by the file's end shows nothing.
    PKG_Item cut = entry("stored.wav");
    // The archive stays whole; only this copy of the item is changed. With Size set to the length
    // of the entire archive, an entry that starts anywhere after the first byte runs past the end.
    cut.Size = static_cast<int32_t>(FileBytes(dir / "a.pkg").size());
    pkg = PKG_Open(dir / "a.pkg", true);
    buf = junk;
    rec = Plugin_OpenEntry(pkg, cut, buf);
    // Unlike the refused junk above, a failed read gives Kind Empty, and the bytes that were in
    // the buffer are gone.
    EXPECT_EQ(rec.Kind, PluginKind::Empty);
    EXPECT_EQ(rec.Count, 0);
    EXPECT_TRUE(buf.empty());
    PKG_Close(pkg);
}

TEST(Plugins, WhatCannotBeShownGivesAnEmptyRecord)
{
    // A packed picture is not unpacked for previewing.
    ByteBuf damagedPng = Written(true, 4, 4), zl01;
    ASSERT_TRUE(ZLib_PackBlock(zl01, damagedPng));
    ByteBuf zl02 = zl01;
    // The tag is the first four bytes, so changing the byte at index 3 turns "ZL01" into "ZL02"
    // and leaves the rest alone.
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
        // Each case goes through both openers, which have to agree on the same empty record.
        ExpectNothing(Plugin_OpenBuf(c.bytes), c.what);
        SaveBytes(dir / "f", c.bytes);
        ExpectNothing(Plugin_OpenFile(dir / "f"), c.what);
    }
    ExpectNothing(Plugin_OpenBuf({}), "no bytes");
    ExpectNothing(Plugin_OpenFile(dir / "missing"), "a missing file");
    ASSERT_TRUE(MakeDir(dir / "folder"));
    ExpectNothing(Plugin_OpenFile(dir / "folder"), "a folder");
}

TEST(Plugins, FreeReleasesWhatTheRecordHolds)
{
    PluginData two = Plugin_OpenBuf(TwoFrameGai());
    ASSERT_EQ(two.Count, 2);
    // Plugin_Free empties Handles, so the values are copied out first. A freed handle then reports
    // a width of 0.
    const HDIB a = two.Handles[0], b = two.Handles[1];
    Plugin_Free(two);
    EXPECT_EQ(VXGF_DIB_GetWidth(a), 0);
    EXPECT_EQ(VXGF_DIB_GetWidth(b), 0);
    EXPECT_EQ(two.Kind, PluginKind::Empty);
    EXPECT_EQ(two.Count, 0);
    EXPECT_TRUE(two.Handles.empty());
    EXPECT_EQ(two.FormatName, "");
    EXPECT_EQ(two.Info, "");

    PluginData sound = Plugin_OpenBuf(MakeSound(kWavFormat, 8000, 1, 0.05));
    // Kept for the same reason: once the stream is closed, asking for its rate gives 0.
    const auto stream = static_cast<HSTREAM>(sound.Handles.at(0));
    Plugin_Free(sound);
    EXPECT_EQ(Sound_GetFreq(stream), 0);
    EXPECT_EQ(sound.Kind, PluginKind::Empty);

    // A record of Count 0 is left exactly as it is.
    PluginData none = Plugin_OpenBuf(ByteBuf(300, 0x61));
    // Serves as a marker. Had Plugin_Free reset this record as it does the others, the text would
    // be gone and Kind would be Empty.
    none.Info = "kept";
    Plugin_Free(none);
    EXPECT_EQ(none.Kind, PluginKind::Pictures);
    EXPECT_EQ(none.Info, "kept");
    EXPECT_EQ(none.Handles.size(), 1u);
}

TEST(Plugins, GaiFindsItsBackgroundBesideItInAnyCase)
{
    // The last two rows are near misses: a GI under another name, and a PNG that has the right
    // name but the wrong bytes. Both leave the frames at their own width of 2.
    struct Case {
        const char* name; // of the file beside "anim.gai"
        bool gi;          // a GI, or a PNG
        int32_t width;    // of the frames: the background's, or the animation's alone
    } cases[] = {
        {"anim.GI", true, 3}, {"anim.gi", true, 3}, {"anim.gI", true, 3},
        {"anim.Gi", true, 3}, {"other.gi", true, 2}, {"anim.gi", false, 2},
    };
    const bool alt = g_Options.AltGAIMethod;
    g_Options.AltGAIMethod = false;
    const ByteBuf gai = TwoFrameGai();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case keeps the background of an earlier one from being found.
        TempDir dir;
        SaveBytes(dir / "anim.gai", gai);
        SaveBytes(dir / c.name, c.gi ? BlueGi() : Written(true, 3, 2));
        PluginData rec = Plugin_OpenFile(dir / "anim.gai");
        ASSERT_EQ(rec.Count, 2);
        // The second frame shows the most. Over a background it has red from the first frame, its
        // own green and blue around them; alone it has only green, and (0, 0) stays 0.
        const ImageBuf last = ImageBuf_FromDIB(rec.Handles[1]);
        ASSERT_EQ(last.Width, c.width);
        EXPECT_EQ(PixelAt(last, 0, 0), c.width == 3 ? kRed : 0u);
        EXPECT_EQ(PixelAt(last, 1, 0), kGreen);
        if (c.width == 3) {
            // The animation covers only (0, 0) and (1, 0), so this pixel can come from nowhere but
            // the background.
            EXPECT_EQ(PixelAt(last, 2, 1), kBlue);
        }
        Plugin_Free(rec);
        // From a buffer (an archive entry) a GAI never gets a background.
        rec = Plugin_OpenBuf(gai);
        EXPECT_EQ(VXGF_DIB_GetWidth(rec.Handles.at(1)), 2);
        Plugin_Free(rec);
    }
    g_Options.AltGAIMethod = alt;
}

TEST(Plugins, FontsTakeTheSettingsInk)
{
    const int32_t ink = g_Options.AFTColor;
    // Blue is 0x33, green 0x66 and red 0x99, so the same ink in a 0xAARRGGBB pixel is 0xFF996633.
    // Three different values make a swap of red and blue visible.
    g_Options.AFTColor = 0x00336699; // 0x00BBGGRR
    PluginData rec = Plugin_OpenBuf(MakeFont(3, 1, {{1, 1, 0, {{0, -1, 1, 1, 1, {0x81}}, {}}}}));
    ASSERT_EQ(rec.Count, 2);
    const ImageBuf glyph = ImageBuf_FromDIB(rec.Handles[1]);
    // Opaque pixels are counted because the colour check inside the loop would also pass if the
    // glyph had none.
    int opaque = 0;
    for (int32_t y = 0; y < glyph.Height; ++y)
        for (int32_t x = 0; x < glyph.Width; ++x)
            if (PixelAt(glyph, x, y) >> 24 == 255) {
                EXPECT_EQ(PixelAt(glyph, x, y), 0xFF996633u);
                ++opaque;
            }
    EXPECT_EQ(opaque, 1);
    Plugin_Free(rec);
    g_Options.AFTColor = ink;
}
