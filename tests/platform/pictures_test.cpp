/*
 * Writes or builds small picture files in memory, reads them back through the VXGF readers and
 * compares size, depth and pixels. Pixels are BGRA bytes with four per pixel, also for 24-bit
 * pictures, whose alpha then reads as 255. A reader returns a handle that the caller frees, or 0
 * when it refuses the file. The later tests work from one table with a valid file of each kind and
 * a function that rewrites the size in its header, and use it for limits, damage and size queries;
 * two others bound the memory a read may take.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <string>

#include "platform/graphics/vxgf.h"
#include "support/peak_memory.h"
#include "support/picture_files.h"
#include "support/temp_dir.h"

namespace {

using Reader = HDIB (*)(const uint8_t*, size_t);

// What a picture without an alpha channel is expected to read back as.
Bytes WithAlpha255(Bytes px)
{
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    return px;
}

// A 24-bit PNG, which our writer never makes.
Bytes Png24(int w, int h, const Bytes& bgra)
{
    Bytes bgr;
    // Takes three bytes out of each four, leaving out the alpha.
    for (size_t i = 0; i < bgra.size(); i += 4)
        bgr.insert(bgr.end(), &bgra[i], &bgra[i] + 3);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = w;
    img.height = h;
    img.format = PNG_FORMAT_BGR;
    // Starts as an upper bound for the file; the write call sets it to the real length, and the
    // buffer is cut to that.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
    Bytes out(size);
    // The negative row stride tells libpng that the buffer holds the bottom row first.
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, bgr.data(), -w * 3, nullptr));
    out.resize(size);
    return out;
}

} // namespace

TEST(Pictures, PngKeepsEveryPixelAndAlpha)
{
    const Bytes px = TestPixels(7, 5, false);
    HDIB dib = VXGF_Read_Buf(px.data(), px.size(), 7, 5);
    TempDir dir;
    const std::string path = dir / "a.png";
    ASSERT_TRUE(VXGF_Write_PNG_File(path.c_str(), dib));
    VXGF_DIB_Free(dib);

    const Bytes file = FileBytes(path);
    // Both readers run before the loop starts, one from the path and one from memory, and each
    // handle is freed in its own round.
    for (HDIB back : {VXGF_Read_PNG_File(path.c_str()), VXGF_Read_PNG(file.data(), file.size())}) {
        ASSERT_NE(back, 0);
        EXPECT_EQ(VXGF_DIB_GetWidth(back), 7);
        EXPECT_EQ(VXGF_DIB_GetHeight(back), 5);
        EXPECT_EQ(VXGF_DIB_GetBPP(back), 32);
        EXPECT_EQ(DibBytes(back), px);
        VXGF_DIB_Free(back);
    }
}

TEST(Pictures, TwentyFourBitSourcesKeepTheirDepth)
{
    const Bytes px = TestPixels(5, 3, true);
    const Bytes file = Png24(5, 3, px);
    HDIB png = VXGF_Read_PNG(file.data(), file.size());
    ASSERT_NE(png, 0);
    EXPECT_EQ(VXGF_DIB_GetBPP(png), 24);
    EXPECT_EQ(DibBytes(png), px);
    VXGF_DIB_Free(png);

    const Bytes jpeg = WrittenPicture(false, 16, 8, TestPixels(16, 8, true), 100);
    HDIB jpg = VXGF_Read_JPEG(jpeg.data(), jpeg.size());
    ASSERT_NE(jpg, 0);
    EXPECT_EQ(VXGF_DIB_GetBPP(jpg), 24);
    EXPECT_EQ(VXGF_DIB_GetWidth(jpg), 16);
    EXPECT_EQ(VXGF_DIB_GetHeight(jpg), 8);
    EXPECT_EQ(VXGF_DIB_GetTransType(jpg), 0);
    VXGF_DIB_Free(jpg);
}

TEST(Pictures, JpegKeepsThePictureWithinItsQuality)
{
    // A smooth picture, so that quality 100 stays close everywhere.
    Bytes px(32 * 16 * 4);
    for (int i = 0; i < 32 * 16; ++i) {
        // Blue climbs by 8 per column up to 248 and green by 16 per row up to 240, so neighbouring
        // pixels differ little.
        px[i * 4] = static_cast<uint8_t>(i % 32 * 8);
        px[i * 4 + 1] = static_cast<uint8_t>(i / 32 * 16);
        px[i * 4 + 2] = 128;
        px[i * 4 + 3] = 255;
    }
    HDIB dib = VXGF_Read_Buf(px.data(), px.size(), 32, 16);
    TempDir dir;
    ASSERT_TRUE(VXGF_Write_JPEG_File((dir / "a.jpg").c_str(), dib, 100));
    const Bytes file = FileBytes(dir / "a.jpg");
    HDIB back = VXGF_Read_JPEG(file.data(), file.size());
    const Bytes got = DibBytes(back);
    ASSERT_EQ(got.size(), px.size());
    // Alpha is compared too: JPEG stores none, so it has to come back close to the 255 set above.
    for (size_t i = 0; i < px.size(); ++i)
        ASSERT_NEAR(got[i], px[i], 12) << "byte " << i;
    VXGF_DIB_Free(back);

    // The quality is clamped to 1..100.
    for (auto [a, b] : {std::pair{-5, 1}, {0, 1}, {100, 101}, {100, 5000}}) {
        ASSERT_TRUE(VXGF_Write_JPEG_File((dir / "a").c_str(), dib, a));
        ASSERT_TRUE(VXGF_Write_JPEG_File((dir / "b").c_str(), dib, b));
        EXPECT_EQ(FileBytes(dir / "a"), FileBytes(dir / "b")) << a << " " << b;
    }
    // File "a" still holds the last write of the loop, at quality 100. A different file at 50
    // shows that the quality has an effect at all.
    ASSERT_TRUE(VXGF_Write_JPEG_File((dir / "b").c_str(), dib, 50));
    EXPECT_NE(FileBytes(dir / "a"), FileBytes(dir / "b"));
    VXGF_DIB_Free(dib);
}

TEST(Pictures, WritersReportFailureAndKeepTheOldFile)
{
    TempDir dir;
    const Bytes px = TestPixels(2, 2, false);
    HDIB dib = VXGF_Read_Buf(px.data(), px.size(), 2, 2);
    const std::string old = dir / "old.png";
    ASSERT_TRUE(VXGF_Write_PNG_File(old.c_str(), dib));
    const Bytes before = FileBytes(old);
    for (bool png : {true, false}) {
        auto write = [&](const std::string& path, HDIB d) {
            return png ? VXGF_Write_PNG_File(path.c_str(), d) : VXGF_Write_JPEG_File(path.c_str(), d, 75);
        };
        // Neither 0 nor a handle that was never given out may touch the existing file, so the
        // handle has to be checked before the file is opened for writing.
        EXPECT_FALSE(write(old, 0));
        EXPECT_FALSE(write(old, dib + 1000));
        // A folder that does not exist, then a path that is itself a folder.
        EXPECT_FALSE(write(dir / "missing/f", dib));
        EXPECT_FALSE(write(dir.path(), dib));
    }
    EXPECT_EQ(FileBytes(old), before);
    VXGF_DIB_Free(dib);
}

TEST(Pictures, BmpAndPsd)
{
    const Bytes px = TestPixels(5, 3, false);
    // PSD's merged image has its colour matted with white where alpha is partial: keep to 0 and 255.
    Bytes clearOrOpaque = px;
    // Partial alpha becomes 0: 254 turns into 0, and 255 stays.
    for (size_t i = 3; i < px.size(); i += 4)
        clearOrOpaque[i] = px[i] == 255 ? 255 : 0;
    // The last two arguments of MakePSD are the bits per channel and whether the rows are packed.
    // Sixteen-bit channels are reduced to eight on reading, so the depth expected is 24 for three
    // channels and 32 for four, whatever the file held.
    struct Case {
        Bytes file;
        Reader read;
        int bpp;
        Bytes expect;
    } cases[] = {
        {MakeBMP(5, 3, 24, px), VXGF_Read_BMP, 24, WithAlpha255(px)},
        {MakeBMP(5, 3, 32, px), VXGF_Read_BMP, 32, px},
        {MakePSD(5, 3, 3, px), VXGF_Read_PSD, 24, WithAlpha255(px)},
        {MakePSD(5, 3, 4, clearOrOpaque), VXGF_Read_PSD, 32, clearOrOpaque},
        {MakePSD(5, 3, 3, px, 16), VXGF_Read_PSD, 24, WithAlpha255(px)},
        {MakePSD(5, 3, 3, px, 8, true), VXGF_Read_PSD, 24, WithAlpha255(px)},
        {MakePSD(5, 3, 3, px, 16, true), VXGF_Read_PSD, 24, WithAlpha255(px)},
        {MakePSD(5, 3, 4, clearOrOpaque, 16, true), VXGF_Read_PSD, 32, clearOrOpaque},
    };
    for (const Case& c : cases) {
        HDIB dib = c.read(c.file.data(), c.file.size());
        ASSERT_NE(dib, 0) << c.bpp;
        EXPECT_EQ(VXGF_DIB_GetBPP(dib), c.bpp);
        EXPECT_EQ(VXGF_DIB_GetWidth(dib), 5);
        EXPECT_EQ(VXGF_DIB_GetHeight(dib), 3);
        EXPECT_EQ(DibBytes(dib), c.expect);
        VXGF_DIB_Free(dib);
    }
    // Each reader takes its own format only.
    const Bytes bmp = MakeBMP(2, 2, 24, TestPixels(2, 2, true));
    EXPECT_EQ(VXGF_Read_PSD(bmp.data(), bmp.size()), 0);
    EXPECT_EQ(VXGF_Read_PNG(bmp.data(), bmp.size()), 0);
    EXPECT_EQ(VXGF_Read_JPEG(bmp.data(), bmp.size()), 0);
    EXPECT_EQ(VXGF_Read_DDS(bmp.data(), bmp.size()), 0);
    const Bytes psd = MakePSD(2, 2, 3, TestPixels(2, 2, true));
    EXPECT_EQ(VXGF_Read_BMP(psd.data(), psd.size()), 0);
}

TEST(Pictures, SixteenBitPsdPackedWithRle)
{
    // Long runs of one colour, split at 128 bytes, and short ones with copies between.
    const int w = 300, h = 4;
    Bytes px(static_cast<size_t>(w) * h * 4);
    // In each row the first 200 pixels keep one value per channel, 40 * c plus the row number, and
    // the other 100 change from pixel to pixel. At 16 bits those 200 samples take 400 bytes, more
    // than one run can cover.
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c)
            px[i * 4 + c] = static_cast<uint8_t>(i % w < 200 ? 40 * c + i / w : i * (c + 3));
    const Bytes file = MakePSD(w, h, 3, px, 16, true);
    const HDIB dib = VXGF_Read_PSD(file.data(), file.size());
    ASSERT_NE(dib, 0);
    EXPECT_EQ(DibBytes(dib), WithAlpha255(px));
    VXGF_DIB_Free(dib);
    // Cut anywhere past the header, or with a row count past its row, it reads as nothing.
    for (size_t n : {size_t{30}, size_t{40}, file.size() / 2, file.size() - 1})
        EXPECT_EQ(VXGF_Read_PSD(file.data(), n), 0) << n;
    // The first row's count (after the header, the three section lengths and the compression).
    const size_t at = 26 + 12 + 2;
    const int count = file[at] << 8 | file[at + 1];
    // 0xFFFF claims far more than the row has, and one less cuts off its last byte.
    for (int changed : {0xFFFF, count - 1}) {
        Bytes bad = file;
        bad[at] = static_cast<uint8_t>(changed >> 8);
        bad[at + 1] = static_cast<uint8_t>(changed);
        EXPECT_EQ(VXGF_Read_PSD(bad.data(), bad.size()), 0) << changed;
    }
}

TEST(Pictures, PsdColoursOfPartialAlphaAreUnmattedOnlyWhenMattedWithWhite)
{
    // Red at alpha 251, blue and grey at 128, and dark grey at 51, as Photoshop mattes them with
    // white and as ImageMagick leaves them.
    const Bytes matted = {4, 4, 255, 251, 255, 127, 127, 128, 227, 227, 227, 128, 224, 224, 224, 51};
    // The 0 at alpha 251 lies below 255 - 251 = 4, so these colours cannot have been matted with
    // white and have to come back unchanged.
    const Bytes unmatted = {0, 0, 255, 251, 255, 0, 0, 128, 199, 199, 199, 128, 100, 100, 100, 51};
    struct Case {
        const char* what;
        const Bytes& file;  // pixels as stored
    } cases[] = {{"matted", matted}, {"not matted", unmatted}};
    for (const Case& c : cases)
        for (int depth : {8, 16})
            for (bool rle : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(depth) + (rle ? " bits, RLE" : " bits, raw"));
                const Bytes file = MakePSD(4, 1, 4, c.file, depth, rle);
                const HDIB dib = VXGF_Read_PSD(file.data(), file.size());
                ASSERT_NE(dib, 0);
                EXPECT_EQ(DibBytes(dib), unmatted);
                VXGF_DIB_Free(dib);
            }
}

TEST(Pictures, APsdIsReadStraightIntoItsPicture)
{
    constexpr int w = 4096, h = 2048;
    // 4096 * 2048 * 4 bytes is 32 MiB; the shift applies to the whole product.
    constexpr int64_t kPictureMiB = int64_t{w} * h * 4 >> 20;
    Bytes px(static_cast<size_t>(w) * h * 4);
    // The colours are constant along a row and differ by 1 between odd and even rows, so the file
    // packs well but swapped rows would show.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : 40 * (i % 4) + i / (4 * w) % 2);
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        const Bytes file = MakePSD(w, h, 4, px, depth, true);
        // Comes before the measurement, so that memory left over from building the file does not
        // hide what the reader takes.
        PeakMemory::ReleaseFreed();
        const PeakMemory peak;
        const HDIB dib = VXGF_Read_PSD(file.data(), file.size());
        // Taken before DibBytes, whose copy of the pixels would count as well.
        const int64_t used = peak.GrowthMiB();
        ASSERT_NE(dib, 0);
        EXPECT_EQ(DibBytes(dib), px);
        VXGF_DIB_Free(dib);
        // The limit is 48 MiB: the picture itself and half as much again, which leaves no room for
        // a second buffer of its size.
        EXPECT_LT(used, kPictureMiB * 3 / 2);
    }
}

namespace {

// Small valid files of every kind, with a way to give each a claimed size.
struct Kind {
    const char* name;
    Reader read;
    Bytes file;
    // Changes the size in the header alone; the pixel data stays that of the small picture.
    std::function<void(Bytes&, uint32_t w, uint32_t h)> resize;
};

// Low byte first: 4096 is stored as 00 10 00 00.
void SetLE(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// High byte first, in n bytes: 16385 in two bytes is 40 01.
void SetBE(Bytes& b, size_t at, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
}

std::vector<Kind> Kinds()
{
    const Bytes px = TestPixels(6, 5, false);
    // DXT5 stores blocks of 4 x 4 pixels in 16 bytes each; 6 x 5 rounds up to 2 x 2 blocks.
    Bytes dxt5(2 * 2 * 16, 0x5A);
    return {
        {"PNG", VXGF_Read_PNG, WrittenPicture(true, 6, 5, px),
         [](Bytes& b, uint32_t w, uint32_t h) {
             SetBE(b, 16, w, 4);
             SetBE(b, 20, h, 4);
             // The checksum covers the chunk type and its 13 data bytes, 17 from offset 12. Left
             // stale, it would get the file refused for the checksum and not for the size.
             SetBE(b, 29, static_cast<uint32_t>(crc32(0, &b[12], 17)), 4);
         }},
        {"JPEG", VXGF_Read_JPEG, WrittenPicture(false, 6, 5, px),
         [](Bytes& b, uint32_t w, uint32_t h) {
             // Looks for the baseline frame header, FF C0. Two length bytes and one precision byte
             // follow the marker, then the height and after it the width.
             for (size_t i = 2; i + 9 < b.size(); ++i)
                 if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                     SetBE(b, i + 5, h, 2);
                     SetBE(b, i + 7, w, 2);
                     return;
                 }
         }},
        {"BMP", VXGF_Read_BMP, MakeBMP(6, 5, 24, px),
         [](Bytes& b, uint32_t w, uint32_t h) {
             SetLE(b, 18, w);
             SetLE(b, 22, h);
         }},
        {"PSD", VXGF_Read_PSD, MakePSD(6, 5, 4, px),
         [](Bytes& b, uint32_t w, uint32_t h) {
             // Height comes before width here, as in the DDS header below.
             SetBE(b, 14, h, 4);
             SetBE(b, 18, w, 4);
         }},
        {"DDS", VXGF_Read_DDS, MakeDDS(6, 5, {0x4, "DXT5", 0, 0, 0, 0, 0}, dxt5),
         [](Bytes& b, uint32_t w, uint32_t h) {
             SetLE(b, 12, h);
             SetLE(b, 16, w);
         }},
    };
}

} // namespace

TEST(Pictures, RefusesPicturesBeyondTheLimits)
{
    for (Kind& k : Kinds()) {
        // The unchanged file has to read first, so that a later refusal can be put down to the
        // size.
        HDIB ok = k.read(k.file.data(), k.file.size());
        ASSERT_NE(ok, 0) << k.name;
        VXGF_DIB_Free(ok);
        const bool jpeg = std::string(k.name) == "JPEG"; // 16 bits a side
        // One side too long, each way; then an area too large, as 16384 * 4097 = 67125248 pixels
        // is one row over 2^26 with neither side above 16384; then a width of 0.
        for (auto [w, h] : {std::pair<uint32_t, uint32_t>{16385, 1}, {1, 16385}, {16384, 4097}, {0, 5}}) {
            if (jpeg && (w > 65535 || h > 65535))
                continue;
            Bytes big = k.file;
            k.resize(big, w, h);
            EXPECT_EQ(k.read(big.data(), big.size()), 0) << k.name << " " << w << "x" << h;
        }
    }
}

TEST(Pictures, DamagedFilesEndCleanly)
{
    // A fixed seed, so that a failing round comes back on the next run.
    std::mt19937 rng(8);
    for (Kind& k : Kinds()) {
        // Cut anywhere, a file is refused; a PNG that lacks only its 12-byte end chunk still has every pixel.
        const size_t whole = k.read == VXGF_Read_PNG ? k.file.size() - 12 : k.file.size();
        for (size_t n = 0; n < whole; ++n) {
            Bytes cut(k.file.begin(), k.file.begin() + n);
            EXPECT_EQ(k.read(cut.data(), cut.size()), 0) << k.name << " cut at " << n;
        }
        // Damaged anywhere, it is read or refused, never read outside.
        for (int round = 0; round < 300; ++round) {
            Bytes bad = k.file;
            // One to four changes per file. The value is between 1 and 255, so each XOR really
            // alters its byte.
            for (int flips = 1 + round % 4; flips > 0; --flips)
                bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
            // Also gets the 0 of a refused file, so the call has to accept it.
            VXGF_DIB_Free(k.read(bad.data(), bad.size()));
        }
    }
    EXPECT_EQ(VXGF_Read_PNG(nullptr, 10), 0);
    EXPECT_EQ(VXGF_Read_PNG_File("/nonexistent/x.png"), 0);
}

// A header of a few bytes claiming thousands of rows is refused from the header, before the rows
// are decoded into memory; a whole file of the same size is still read.
TEST(Pictures, ABmpClaimingRowsItDoesNotHoldCostsNothing)
{
    for (int bpp : {24, 32}) {
        // A 4096² file of grey rows: the header of a small one given the larger size.
        Bytes whole = MakeBMP(1, 1, bpp, Bytes(4, 0x40));
        // 54 bytes are the two BMP headers; the one small pixel row goes.
        whole.resize(54);
        SetLE(whole, 18, 4096);
        SetLE(whole, 22, 4096);
        // A row takes 12288 or 16384 bytes, both multiples of 4, so no padding is needed. The file
        // comes to 48 or 64 MiB of pixels.
        whole.resize(54 + size_t{4096} * 4096 * bpp / 8, 0x40);
        HDIB dib = VXGF_Read_BMP(whole.data(), whole.size());
        ASSERT_NE(dib, 0) << bpp;
        VXGF_DIB_Free(dib);
        // The header alone, half the file, and one byte too few.
        for (size_t keep : {size_t{54}, whole.size() / 2, whole.size() - 1}) {
            PeakMemory::ReleaseFreed();
            const PeakMemory cut;
            EXPECT_EQ(VXGF_Read_BMP(whole.data(), keep), 0) << bpp << " " << keep;
            // Far below the 48 or 64 MiB that the decoded rows would need.
            EXPECT_LT(cut.GrowthMiB(), 8) << bpp << " " << keep;
        }
    }
}

// The size a header claims is known before any pixel is read, for every kind of picture.
TEST(Pictures, TheSizeOfEveryKindIsReadFromItsHeader)
{
    for (Kind& k : Kinds()) {
        Bytes claimed = k.file;
        // Fits the 16-bit fields of JPEG, and differs in width and height so that a swap would
        // show. The pixel data is much too short for it, so the size can come from the header
        // alone.
        k.resize(claimed, 8192, 6000);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(VXGF_PictureSize(claimed.data(), claimed.size(), w, h)) << k.name;
        EXPECT_EQ(w, 8192) << k.name;
        EXPECT_EQ(h, 6000) << k.name;
        // Three bytes are too few to hold the size for any of the kinds.
        EXPECT_FALSE(VXGF_PictureSize(claimed.data(), 3, w, h)) << k.name;
    }
}
