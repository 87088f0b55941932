/*
 * Tests writing, reading and previewing of files that hold palette-indexed frames behind a 52-byte
 * header, each frame being its indexes followed at once by its palette. Frame builds pictures with
 * predictable bytes, and they reach the reader either through HAI_Write or through MakeFile, which
 * can give the header values that contradict the data. ExpectSameFrames then compares what came
 * back. Preview tests go one step further, turning the handles into pixels and freeing them
 * afterwards.
 */
#include <gtest/gtest.h>

#include "formats/hai.h"
#include "support/damage.h"
#include "support/picture.h"

namespace {

// The palette size counts bytes, not entries, so 1024 stands for 256 entries of four bytes.
// Different seeds give different indexes and palettes, which lets a comparison notice frames that
// were swapped or read from the wrong place.
ImageBuf Frame(int32_t w, int32_t h, int32_t pal, uint8_t seed)
{
    ImageBuf f;
    f.Width = w;
    f.Height = h;
    f.PaletteSize = pal;
    for (int32_t i = 0; i < w * h; ++i)
        f.Buf.push_back(static_cast<uint8_t>(seed + i * 7));
    for (int32_t i = 0; i < pal; ++i)
        f.Palette.push_back(static_cast<uint8_t>(seed ^ i));
    return f;
}

// A file of the given header fields; the frames lie `stride` bytes apart (or end to end where
// the stride is too small for them).
ByteBuf MakeFile(int32_t w, int32_t h, int32_t count, int32_t stride, int32_t pal, const std::vector<ImageBuf>& frames)
{
    // The slot is the real distance between frames, while the header keeps the stride as passed.
    // For 22-byte frames and a stride of 21 the data lies 22 apart but the header says 21. The
    // stride must not be negative, because the cast would turn it into a huge size.
    size_t slot = static_cast<size_t>(stride);
    for (const ImageBuf& f : frames)
        slot = std::max(slot, f.Buf.size() + f.Palette.size());
    ByteBuf b(52 + slot * frames.size(), 0xEE);
    std::fill(b.begin(), b.begin() + 52, 0);
    // Header fields not listed here stay zero, the first four bytes included, and the reader is
    // still expected to accept such a file when the listed ones are sound.
    for (auto [pos, v] : {std::pair{4, w}, {8, h}, {16, count}, {20, stride}, {48, pal}})
        Buf_WriteLong(b, pos, v);
    for (size_t i = 0; i < frames.size(); ++i) {
        // The copy returns the end of the indexes, which is where the palette starts. Whatever is
        // left of the slot after the palette keeps the 0xEE filler.
        auto at = std::copy(frames[i].Buf.begin(), frames[i].Buf.end(), b.begin() + 52 + slot * i);
        std::copy(frames[i].Palette.begin(), frames[i].Palette.end(), at);
    }
    return b;
}

// The size check returns from this helper alone, which keeps the loop inside both vectors but does
// not stop the calling test. Origins are compared with 0 rather than with the wanted frame.
void ExpectSameFrames(const std::vector<ImageBuf>& got, const std::vector<ImageBuf>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Width, want[i].Width);
        EXPECT_EQ(got[i].Height, want[i].Height);
        EXPECT_EQ(got[i].PaletteSize, want[i].PaletteSize);
        EXPECT_EQ(got[i].StartX, 0);
        EXPECT_EQ(got[i].StartY, 0);
        EXPECT_EQ(got[i].Buf, want[i].Buf);
        EXPECT_EQ(got[i].Palette, want[i].Palette);
    }
}

} // namespace

TEST(HAI, TwoEditorFramesLayoutAndRoundTrip)
{
    const std::vector<ImageBuf> frames = {Frame(128, 128, 1024, 1), Frame(128, 128, 1024, 2)};
    ByteBuf out;
    ASSERT_TRUE(HAI_Write(out, frames, 2));
    // One frame takes 128 * 128 + 1024 = 17408 bytes, so two after the header give 52 + 2 * 17408
    // = 34868. The second frame starts at 52 + 17408 = 17460 and its palette 16384 bytes later, at
    // 33844.
    ASSERT_EQ(out.size(), 34868u);
    const int32_t header[][2] = {{0, 0x04210420}, {4, 128}, {8, 128}, {12, 128}, {16, 2}, {20, 17408},
                                 {24, 1},         {28, 8},  {32, 0},  {36, 0},   {40, 0}, {44, 0},  {48, 1024}};
    for (const auto& [pos, v] : header)
        EXPECT_EQ(Buf_ReadLong(out, pos), v) << pos;
    EXPECT_TRUE(std::equal(frames[1].Buf.begin(), frames[1].Buf.end(), out.begin() + 17460));
    EXPECT_TRUE(std::equal(frames[1].Palette.begin(), frames[1].Palette.end(), out.begin() + 33844));

    std::vector<ImageBuf> back;
    ASSERT_EQ(HAI_Read(out, back), 2);
    ExpectSameFrames(back, frames);
    ByteBuf again;
    ASSERT_TRUE(HAI_Write(again, back, 2));
    EXPECT_EQ(again, out);
}

TEST(HAI, NoFramesIsTheBareHeader)
{
    ByteBuf out;
    ASSERT_TRUE(HAI_Write(out, {}, 0));
    ASSERT_EQ(out.size(), 52u);
    EXPECT_EQ(Buf_ReadLong(out, 16), 0);
    EXPECT_EQ(Buf_ReadLong(out, 20), 17408);
    // Reading zero frames must leave the caller's vector at its old size, hence the three elements
    // put in beforehand.
    std::vector<ImageBuf> frames(3);
    EXPECT_EQ(HAI_Read(out, frames), 0);
    EXPECT_EQ(frames.size(), 3u);
}

TEST(HAI, OtherFrameSizesAreWrittenAsTheyAre)
{
    const std::vector<ImageBuf> frames = {Frame(6, 3, 1024, 5), Frame(6, 3, 1024, 9), Frame(6, 3, 1024, 11)};
    ByteBuf out;
    ASSERT_TRUE(HAI_Write(out, frames, 3));
    EXPECT_EQ(out.size(), 52u + 3 * (18 + 1024));
    EXPECT_EQ(Buf_ReadLong(out, 4), 6);
    EXPECT_EQ(Buf_ReadLong(out, 8), 3);
    EXPECT_EQ(Buf_ReadLong(out, 20), 18 + 1024);
    std::vector<ImageBuf> back;
    ASSERT_EQ(HAI_Read(out, back), 3);
    ExpectSameFrames(back, frames);
}

TEST(HAI, WriteRefusesFramesThatDoNotMatch)
{
    const ImageBuf good = Frame(4, 4, 1024, 1);
    // The first two have less data than their own fields announce, the third is consistent but
    // differs in height from the frame before it, and the last has no palette.
    ImageBuf shortBuf = good, shortPal = good, otherSize = Frame(4, 2, 1024, 1), notIndexed = Frame(4, 4, 0, 1);
    shortBuf.Buf.pop_back();
    shortPal.Palette.resize(1000);
    for (const ImageBuf& bad : {shortBuf, shortPal, otherSize, notIndexed}) {
        ByteBuf out = {1, 2, 3};
        EXPECT_FALSE(HAI_Write(out, {good, bad}, 2));
        EXPECT_EQ(out, (ByteBuf{1, 2, 3}));
    }
    ByteBuf out;
    EXPECT_FALSE(HAI_Write(out, {good}, 2));
    EXPECT_FALSE(HAI_Write(out, {good}, -1));
    EXPECT_TRUE(HAI_Write(out, {good, shortBuf}, 1));  // only the frames asked for
}

TEST(HAI, ReadSkipsTheBytesBetweenWideFrames)
{
    // Each frame holds 6 + 1024 = 1030 bytes, so a stride of 1100 leaves 70 filler bytes that the
    // reader has to step over.
    const std::vector<ImageBuf> frames = {Frame(3, 2, 1024, 3), Frame(3, 2, 1024, 4)};
    std::vector<ImageBuf> back;
    ASSERT_EQ(HAI_Read(MakeFile(3, 2, 2, 1100, 1024, frames), back), 2);
    ExpectSameFrames(back, frames);
}

TEST(HAI, ReadTrustsNoHeaderField)
{
    // Each frame takes 3 * 2 + 16 = 22 bytes, so the file ends at 52 + 44 = 96. A claimed count of
    // 1000 therefore yields two frames, and losing the last byte leaves only the first one whole.
    const std::vector<ImageBuf> two = {Frame(3, 2, 16, 3), Frame(3, 2, 16, 4)};
    struct Case {
        const char* what;
        ByteBuf file;
        int32_t frames;
    } cases[] = {
        {"count beyond the file", MakeFile(3, 2, 1000, 22, 16, two), 2},
        {"last frame cut short", [&] { ByteBuf b = MakeFile(3, 2, 2, 22, 16, two); b.pop_back(); return b; }(), 1},
        {"count below one", MakeFile(3, 2, 0, 22, 16, two), 0},
        {"width zero", MakeFile(0, 2, 2, 22, 16, two), 0},
        {"negative height", MakeFile(3, -2, 2, 22, 16, two), 0},
        {"stride zero", MakeFile(3, 2, 2, 0, 16, two), 0},
        {"frames overlap", MakeFile(3, 2, 2, 21, 16, two), 0},
        {"no palette", MakeFile(3, 2, 2, 22, 0, two), 0},
        {"frame larger than the file", MakeFile(30000, 30000, 1, 22, 16, two), 0},
        {"header only", ByteBuf(52, 0), 0},
        {"nothing", ByteBuf{}, 0},
    };
    for (const Case& c : cases) {
        std::vector<ImageBuf> frames;
        EXPECT_EQ(HAI_Read(c.file, frames), c.frames) << c.what;
        EXPECT_EQ(frames.size(), static_cast<size_t>(c.frames)) << c.what;
    }
}

TEST(HAI, DamagedFilesEndCleanly)
{
    ByteBuf good;
    ASSERT_TRUE(HAI_Write(good, {Frame(5, 4, 1024, 1), Frame(5, 4, 1024, 2)}, 2));
    // Whatever the damage, the returned count must match the vector, each frame's buffers must
    // match its own fields, and the preview must agree with the reader on the count.
    ForEachDamaged(good, [](const ByteBuf& bad) {
        std::vector<ImageBuf> frames;
        const int32_t n = HAI_Read(bad, frames);
        ASSERT_EQ(frames.size(), static_cast<size_t>(n));
        for (const ImageBuf& f : frames) {
            EXPECT_EQ(f.Buf.size(), static_cast<size_t>(f.Width) * f.Height);
            EXPECT_EQ(f.Palette.size(), static_cast<size_t>(f.PaletteSize));
        }
        PluginData pd = HAI_ToPreview(bad);
        EXPECT_EQ(pd.Count, n);
        for (HDIB h : pd.Handles)
            VXGF_DIB_Free(h);
    });
}

TEST(HAI, PreviewDecodesEveryFrameThroughItsPalette)
{
    // Indexes top row first; entry k of the palette is red k, green 0, blue 2k, alpha 255 - k.
    ImageBuf a = Frame(2, 2, 1024, 0), b = Frame(2, 2, 1024, 0);
    a.Buf = {1, 2, 3, 4};
    b.Buf = {5, 5, 0, 6};
    for (ImageBuf* f : {&a, &b})
        for (int k = 0; k < 256; ++k) {
            const uint8_t entry[] = {static_cast<uint8_t>(k), 0, static_cast<uint8_t>(2 * k),
                                     static_cast<uint8_t>(255 - k)};
            std::copy(entry, entry + 4, f->Palette.begin() + 4 * k);
        }
    ByteBuf file;
    ASSERT_TRUE(HAI_Write(file, {a, b}, 2));
    PluginData pd = HAI_ToPreview(file);
    EXPECT_EQ(pd.Kind, PluginKind::Pictures);
    EXPECT_EQ(pd.FormatName, "HAI");
    EXPECT_TRUE(pd.Info.empty());
    EXPECT_TRUE(pd.FrameTypes.empty());
    ASSERT_EQ(pd.Count, 2);
    ASSERT_EQ(pd.Handles.size(), 2u);
    ImageBuf first = ImageBuf_FromDIB(pd.Handles[0]), second = ImageBuf_FromDIB(pd.Handles[1]);
    ASSERT_EQ(first.Width, 2);
    // Index 1 selects red 1, green 0, blue 2, alpha 254, and PixelAt puts alpha in the top byte,
    // then red, green and blue: 0xFE010002.
    EXPECT_EQ(PixelAt(first, 0, 0), 0xFE010002u);
    EXPECT_EQ(PixelAt(first, 1, 1), 0xFB040008u);
    EXPECT_EQ(PixelAt(second, 1, 1), 0xF906000Cu);
    for (HDIB h : pd.Handles)
        VXGF_DIB_Free(h);
}

TEST(HAI, PreviewOfAShortPaletteLeavesTheMissingEntriesClear)
{
    ImageBuf f = Frame(3, 1, 8, 0);
    f.Buf = {0, 1, 2};
    // Eight bytes make two entries, so index 2 points past the palette and has to come out as 0,
    // fully clear.
    f.Palette = {10, 20, 30, 255, 40, 50, 60, 255};
    ByteBuf file;
    ASSERT_TRUE(HAI_Write(file, {f}, 1));
    PluginData pd = HAI_ToPreview(file);
    ASSERT_EQ(pd.Count, 1);
    ImageBuf img = ImageBuf_FromDIB(pd.Handles[0]);
    EXPECT_EQ(PixelAt(img, 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(PixelAt(img, 1, 0), 0xFF28323Cu);
    EXPECT_EQ(PixelAt(img, 2, 0), 0u);
    VXGF_DIB_Free(pd.Handles[0]);
}

TEST(HAI, PreviewOfNoFramesIsEmpty)
{
    ByteBuf file;
    ASSERT_TRUE(HAI_Write(file, {}, 0));
    // A count of zero, an empty buffer and a header claiming nine frames with no data behind it
    // all give the same empty result, without even a format name.
    for (const ByteBuf& b : {file, ByteBuf{}, MakeFile(3, 2, 9, 22, 16, {})}) {
        PluginData pd = HAI_ToPreview(b);
        EXPECT_EQ(pd.Count, 0);
        EXPECT_TRUE(pd.Handles.empty());
        EXPECT_TRUE(pd.FormatName.empty());
    }
}
