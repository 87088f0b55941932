/*
 * Tests the GAI animation writer, the reader used for editing and the preview used for viewing,
 * against each other and against fixed byte positions. Small frames are painted by lambdas,
 * written with GAI_Write or put together raw, and often patched at known offsets before they are
 * read back. Those offsets rest on one layout: a 48-byte header, a table of 8-byte entries with
 * offset and size, a delay table when there is one, then the GI data. When memory is short the
 * reader gives all frames or none, while the preview shows as many as fit.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "formats/gai.h"
#include "formats/gi_encode.h"
#include "formats/plugins.h"
#include "formats/zlblock.h"
#include "services/options.h"
#include "services/work.h"
#include "support/damage.h"
#include "support/gi_stream.h"
#include "support/mem_info.h"
#include "support/peak_memory.h"
#include "support/picture.h"
#include "support/work_recorder.h"

namespace {

// The bytes 'g', 'i', 0, 0 read as a little-endian long: 0x6967 is 26983.
constexpr int32_t kGiTag = 26983;
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Start and size. The file stores edges instead, so its longs at 16 and 20 hold x + w and y + h.
struct Box {
    int32_t x, y, w, h;
};

// A frame of the box: pixel(x, y), y from the top, as 0xAARRGGBB.
template <class Fn>
ImageBuf Frame(Box b, int32_t frameType, int32_t transType, int32_t delay, Fn pixel)
{
    // The coordinates handed to pixel start at 0 in the frame's own corner, whatever b.x and b.y
    // are. The box's place travels only in the start position of the picture.
    std::vector<uint32_t> px;
    for (int32_t y = 0; y < b.h; ++y)
        for (int32_t x = 0; x < b.w; ++x)
            px.push_back(pixel(x, y));
    ImageBuf f = Picture(b.w, b.h, px, b.x, b.y);
    f.FrameType = frameType;
    f.TransType = transType;
    f.Delay = delay;
    return f;
}

// A clear frame of type 0 with one coloured pixel, counted from the frame's own corner. A colour
// of 0 gives a wholly clear frame, which one case below needs so that the crop leaves nothing.
ImageBuf Dot(Box b, int32_t x, int32_t y, uint32_t colour, int32_t delay = 0)
{
    return Frame(b, 0, 1, delay, [&](int32_t i, int32_t j) { return i == x && j == y ? colour : 0u; });
}

// Expects the write to succeed, so a test of a failing write calls GAI_Write itself. The
// background flag is a bool here; a test that needs another value in that field patches the long
// at 28 afterwards.
ByteBuf Write(Box b, const std::vector<ImageBuf>& frames, bool haveBg = false, bool packed = false,
              bool crop = false)
{
    ByteBuf out;
    EXPECT_TRUE(GAI_Write(out, b.x, b.y, b.w, b.h, frames, static_cast<int32_t>(frames.size()), haveBg, packed, crop));
    return out;
}

// The -1 defaults show which fields the reader left alone: after a file with a wrong tag x and
// haveBg must still be -1. Only n is replaced in any case, by the return value.
struct Read {
    int32_t n = -1, x = -1, y = -1, w = -1, h = -1, haveBg = -1;
    std::vector<ImageBuf> frames;
};

Read ReadFrames(const ByteBuf& file)
{
    Read r;
    r.n = GAI_ReadFrames(file, r.frames, r.x, r.y, r.w, r.h, r.haveBg);
    return r;
}

// Frees the record's pictures at the end of a test.
struct Preview {
    PluginData pd;
    ~Preview() { Plugin_Free(pd); }
};

// Frame i of the record as a picture.
ImageBuf Shown(const Preview& p, int32_t i) { return ImageBuf_FromDIB(p.pd.Handles[static_cast<size_t>(i)]); }

// The 183 bytes of a fuzzed GAI: 16 frames of 3072 x 1281 whose entries are empty (even
// ones) or lead outside the file (odd ones), and 7 bytes of nothing after the table.
ByteBuf EmptyEntries()
{
    // The header takes 48 bytes, 16 entries of 8 take 128, and 7 spare bytes make 183. The zero
    // fill already gives the even entries offset 0 and size 0.
    ByteBuf f(183, 0);
    const int32_t fields[] = {0x696167, 1, 0, 0, 3072, 1281, 16, 0};
    for (int32_t k = 0; k < 8; ++k)
        Buf_WriteLong(f, 4 * k, fields[k]);
    // The offset lies far past the 183 bytes, yet offset plus 64 still fits in 32 bits. These
    // entries therefore fail the range check itself and not through an overflow.
    for (int32_t i = 1; i < 16; i += 2) {
        Buf_WriteLong(f, 48 + 8 * i, 0x7FFFFF00);
        Buf_WriteLong(f, 52 + 8 * i, 64);
    }
    return f;
}

// Builds the file without GAI_Write, so an entry can hold bytes the writer would not make of a
// picture: junk, a block with a false size, or nothing.
ByteBuf RawGai(Box b, bool haveBg, const std::vector<ByteBuf>& frames)
{
    return gi_test::Gai(b.x, b.y, b.w, b.h, haveBg, frames);
}

// The stream expected in a file that is neither packed nor cropped; LayoutOfOneFrame compares the
// two byte by byte.
ByteBuf Gi(const ImageBuf& picture)
{
    ByteBuf gi;
    GI_Create(gi, picture, picture.FrameType, picture.TransType, false);
    return gi;
}

// The frames of the round trips: 32-bit with partial alpha, indexed, empty, and 5:6:5
// colours that survive the narrowing; all with transparent borders.
std::vector<ImageBuf> MixedFrames(Box b)
{
    // Leaves three clear columns on the left and right and two clear rows at the top and bottom.
    // In a 64 x 32 box the content covers columns 3 to 60 and rows 2 to 29, and the crop test
    // takes its expected edges from that.
    auto inside = [&](int32_t x, int32_t y) { return x > 2 && y > 1 && x < b.w - 3 && y < b.h - 2; };
    // The order matters to the tests, which pick frames by index: 1 is the indexed one and 2 the
    // empty one. In the last frame 0x84 survives the narrowing because it becomes 16 in five bits
    // and widens to 16 * 8 + 16 / 4 = 132, which is 0x84 again.
    return {
        Frame(b, 0, 2, 40,
              [&](int32_t x, int32_t y) {
                  // Partial alpha begins at column 30 with 160 and reaches 220 at column 60, the
                  // last one inside a 64-wide box. The sum stays below 256 up to column 77; in a
                  // wider box it would spill over the eight alpha bits.
                  const uint32_t alpha = x < 30 ? 255 : 100 + 2 * x;
                  return inside(x, y) ? alpha << 24 | x << 16 | y << 8 | (x ^ y) : 0u;
              }),
        Frame(b, 4, 1, 50, [&](int32_t x, int32_t y) { return inside(x, y) ? (x < 10 ? kRed : kGreen) : 0u; }),
        Frame(b, 1, 1, 60, [](int32_t, int32_t) { return 0u; }),
        Frame(b, 1, 1, 0,
              [&](int32_t x, int32_t y) { return inside(x, y) ? (y % 2 ? 0xFF84FF00u : kBlue) : 0u; }),
    };
}

} // namespace

TEST(GAI, LayoutOfNoFrames)
{
    const ByteBuf file = Write({7, 8, 20, 10}, {}, true);
    ASSERT_EQ(file.size(), 48u);
    // The fifth and sixth longs are the right and bottom edges, one past the last pixel: 7 + 20 =
    // 27 and 8 + 10 = 18. The reader must subtract the start again to report 20 and 10 below.
    const int32_t header[] = {0x696167, 1, 7, 8, 27, 18, 0, 1, 0, 0, 0, 0};
    for (int32_t k = 0; k < 12; ++k)
        EXPECT_EQ(Buf_ReadLong(file, 4 * k), header[k]) << k;

    ImageBuf canvas;
    // No frames is a valid file and not a failure: the record is simply empty, and the reader
    // below still reports the box and the background flag.
    Preview p{GAI_ToPreview(file, canvas, 0)};
    EXPECT_EQ(p.pd.Count, 0);
    EXPECT_TRUE(p.pd.Handles.empty());

    Read r = ReadFrames(file);
    EXPECT_EQ(r.n, 0);
    EXPECT_TRUE(r.frames.empty());
    EXPECT_EQ(r.x, 7);
    EXPECT_EQ(r.y, 8);
    EXPECT_EQ(r.w, 20);
    EXPECT_EQ(r.h, 10);
    EXPECT_EQ(r.haveBg, 1);
}

// With a single frame the data follows the one table entry at 48 + 8 = 56, and the longs at 32 and
// 36, which otherwise place the delay table, are 0. The frame's delay of 9 is therefore not stored
// and reads back as 0.
TEST(GAI, LayoutOfOneFrame)
{
    const Box b{0, 0, 2, 2};
    const ImageBuf dot = Dot(b, 1, 1, kRed, 9);
    const ByteBuf file = Write(b, {dot});
    const ByteBuf gi = Gi(dot);
    ASSERT_EQ(file.size(), 56 + gi.size());
    EXPECT_EQ(Buf_ReadLong(file, 32), 0);
    EXPECT_EQ(Buf_ReadLong(file, 36), 0);
    EXPECT_EQ(Buf_ReadLong(file, 48), 56);
    EXPECT_EQ(Buf_ReadLong(file, 52), static_cast<int32_t>(gi.size()));
    EXPECT_TRUE(std::equal(gi.begin(), gi.end(), file.begin() + 56));

    Read r = ReadFrames(file);
    ASSERT_EQ(r.n, 1);
    EXPECT_EQ(r.frames[0].Delay, 0);
    EXPECT_EQ(r.frames[0].Buf, dot.Buf);
}

// From two frames on a delay table can sit between the entries and the data. Here three entries
// end at 48 + 24 = 72, the table takes 42 bytes, and the first stream starts at 114.
TEST(GAI, LayoutOfThreeFrames)
{
    const Box b{0, 0, 2, 1};
    const std::vector<ImageBuf> frames = {Dot(b, 0, 0, kRed, 5), Dot(b, 1, 0, kGreen, 6), Dot(b, 0, 0, kBlue, 7)};
    const ByteBuf file = Write(b, frames);
    EXPECT_EQ(Buf_ReadLong(file, 32), 72);
    EXPECT_EQ(Buf_ReadLong(file, 36), 42);
    // From 90 on the table holds pairs of frame number and delay: 0 and 5, 1 and 6, 2 and 7. The
    // three pairs take 24 bytes and end at 114, where the first stream begins. The field at 84 has
    // only two bytes, so it is checked apart from the longs.
    const int32_t table[][2] = {{72, 1}, {76, 12}, {80, 14}, {86, 3}, {90, 0}, {94, 5}, {98, 1}, {102, 6},
                                {106, 2}, {110, 7}};
    for (const auto& [pos, v] : table)
        EXPECT_EQ(Buf_ReadLong(file, pos), v) << pos;
    EXPECT_EQ(Buf_ReadInteger(file, 84), 0);
    EXPECT_EQ(Buf_ReadLong(file, 48), 114);
    // The streams lie back to back in frame order: each entry must start where the one before
    // ended, and the last must end with the file.
    int32_t end = 114;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Buf_ReadLong(file, 48 + 8 * i), end) << i;
        end += Buf_ReadLong(file, 52 + 8 * i);
    }
    EXPECT_EQ(end, static_cast<int32_t>(file.size()));

    Read r = ReadFrames(file);
    ASSERT_EQ(r.n, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.frames[i].Delay, frames[i].Delay);
        EXPECT_EQ(r.frames[i].Buf, frames[i].Buf);
    }
}

TEST(GAI, StartAbove0xFFFFFFReadsAsZeroAndNegativeStays)
{
    ByteBuf file = Write({0, 0, 4, 4}, {});
    Buf_WriteLong(file, 8, 0x01000000);
    Buf_WriteLong(file, 12, -5);
    Buf_WriteLong(file, 16, 0x01000004);
    Buf_WriteLong(file, 20, -1);
    Read r = ReadFrames(file);
    EXPECT_EQ(r.x, 0);
    // The width is taken from the start as corrected, not as stored: with x turned to 0 it is the
    // whole right edge, 0x01000004. On the other axis -1 minus -5 gives a height of 4.
    EXPECT_EQ(r.w, 0x01000004);
    EXPECT_EQ(r.y, -5);
    EXPECT_EQ(r.h, 4);
}

// The check says of a box what the reader then does with the file written of it.
TEST(GAI, TheBoxCheckTellsWhetherTheFileOpensAgain)
{
    // A side may be at most 16384, and the area counts as well: 8192 x 8193 is refused though both
    // sides are well under that. A start of 0x1000000 reads back as 0, so a box ten wide would
    // come back with a width of 0x100000A; this is why the start takes part in the check.
    const struct {
        Box box;
        bool readable;
    } cases[] = {
        {{0, 0, 16384, 300}, true},        {{10, 0, 96120, 300}, false},   {{0, 0, 16385, 1}, false},
        {{0, 0, 300, 16385}, false},       {{0, 0, 8192, 8193}, false},    {{0xFFFFFF, 0, 10, 10}, true},
        {{0x1000000, 0, 10, 10}, false},   {{0, 0x1000000, 10, 10}, false}, {{-5, -7, 10, 10}, true},
    };
    for (const auto& c : cases) {
        const Box b = c.box;
        SCOPED_TRACE(testing::Message() << b.x << ", " << b.y << ", " << b.w << " x " << b.h);
        EXPECT_EQ(GAI_BoxReadable(b.x, b.y, b.w, b.h), c.readable);
        // The frame is a single pixel at the box's start, so even a box with huge sides needs no
        // picture of that size to write the file.
        const Read r = ReadFrames(Write(b, {Dot({b.x, b.y, 1, 1}, 0, 0, kRed)}));
        EXPECT_EQ(r.n, c.readable ? 1 : 0);
    }
}

TEST(GAI, RoundTripsKeepEveryFrameInItsPlace)
{
    const Box b{100, 50, 64, 32};
    const std::vector<ImageBuf> frames = MixedFrames(b);
    for (bool packed : {false, true})
        for (bool crop : {false, true}) {
            SCOPED_TRACE(testing::Message() << "packed " << packed << " crop " << crop);
            const ByteBuf file = Write(b, frames, true, packed, crop);
            for (int32_t i = 0; i < 4; ++i) {
                // An entry of size 0 has no data to look at. The others must begin with the tag of
                // a packed block or with that of a bare GI stream, depending on the packed flag.
                const int32_t size = Buf_ReadLong(file, 52 + 8 * i);
                if (size == 0)
                    continue;
                EXPECT_EQ(Buf_ReadLong(file, Buf_ReadLong(file, 48 + 8 * i)), packed ? kZL01 : kGiTag) << i;
            }
            // Only the empty frame, cropped, has no data.
            EXPECT_EQ(Buf_ReadLong(file, 52 + 8 * 2) == 0, crop);

            Read r = ReadFrames(file);
            ASSERT_EQ(r.n, 4);
            EXPECT_EQ(r.x, 100);
            EXPECT_EQ(r.y, 50);
            EXPECT_EQ(r.w, 64);
            EXPECT_EQ(r.h, 32);
            EXPECT_EQ(r.haveBg, 1);
            const int32_t classes[] = {2, 1, 1, 1};
            for (int32_t i = 0; i < 4; ++i) {
                // Cropping must not show after reading: a frame stored as a smaller rectangle
                // comes back at the size of the whole box, with the clear border restored.
                const ImageBuf& f = r.frames[i];
                // The empty frame's entry, cropped, gives a frame of no pixels at the box's start.
                const bool none = crop && i == 2;
                EXPECT_EQ(f.StartX, 100);
                EXPECT_EQ(f.StartY, 50);
                EXPECT_EQ(f.Width, none ? 0 : 64);
                EXPECT_EQ(f.Height, none ? 0 : 32);
                EXPECT_EQ(f.Buf, none ? DibPixels{} : frames[i].Buf) << i;
                EXPECT_EQ(f.Delay, frames[i].Delay);
                EXPECT_EQ(f.TransType, none ? 0 : classes[i]);
                if (i != 2) {
                    EXPECT_EQ(f.FrameType, frames[i].FrameType);
                }
            }
            // Writing the frames just read must give the same bytes, so opening and saving a file
            // again does not change it. This includes the frame without pixels, which becomes an
            // empty entry once more.
            EXPECT_EQ(Write(b, r.frames, true, packed, crop), file);
        }
}

TEST(GAI, CropLeavesIndexedFramesWhole)
{
    const Box b{100, 50, 64, 32};
    // Two frames with the same pixels that differ only in frame type, so a difference in the
    // stored boxes can come only from the type.
    ImageBuf indexed = MixedFrames(b)[1], plain = indexed;
    plain.FrameType = 0;
    const ByteBuf file = Write(b, {indexed, plain}, false, false, true);
    // Left, top, right and bottom as a stream keeps them from byte 8 on. The second row follows
    // from the clear border: 100 + 3, 50 + 2, 100 + 61 and 50 + 30.
    const int32_t boxes[][4] = {{100, 50, 164, 82}, {103, 52, 161, 80}};
    const ImageBuf cropped = GAI_Crop(plain);
    EXPECT_EQ((std::vector<int32_t>{cropped.StartX, cropped.StartY, cropped.StartX + cropped.Width,
                                    cropped.StartY + cropped.Height}),
              (std::vector<int32_t>(boxes[1], boxes[1] + 4)));
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t gi = Buf_ReadLong(file, 48 + 8 * i);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(Buf_ReadLong(file, gi + 8 + 4 * k), boxes[i][k]) << i << " " << k;
    }
}

TEST(GAI, FramesOfTypesNotDrawnKeepTheirStream)
{
    const Box b{100, 50, 8, 4};
    // Frame type 5 is not decoded to pixels. Its stream is kept in GIStream instead, because
    // without it a save would lose the frame.
    const ByteBuf f5 = gi_test::Gi(5, 101, 51, 3, 2, {{102, 52, 2, 1, {1, 2, 3, 4, 5, 6}}});
    const ByteBuf f0 = Gi(Dot(b, 2, 1, kGreen));
    const ByteBuf file = RawGai(b, false, {f5, f0});

    Read r = ReadFrames(file);
    ASSERT_EQ(r.n, 2);
    EXPECT_EQ(r.frames[0].FrameType, 5);
    EXPECT_FALSE(r.frames[0].GIStream.empty());
    // A frame that was decoded keeps no stream, so its pixels are the only source when it is
    // written.
    EXPECT_TRUE(r.frames[1].GIStream.empty());
    EXPECT_EQ(Write(b, r.frames), file);

    // Kept in a packed file too.
    Read packed = ReadFrames(Write(b, r.frames, false, true));
    ASSERT_EQ(packed.n, 2);
    EXPECT_EQ(packed.frames[0].GIStream, r.frames[0].GIStream);

    // Moving the frame moves the stream's box and layers, nothing else.
    r.frames[0].StartX += 10;
    r.frames[0].StartY -= 3;
    const ByteBuf moved = Write(b, r.frames);
    const int32_t at = Buf_ReadLong(moved, 48);
    ASSERT_EQ(Buf_ReadLong(moved, 52), static_cast<int32_t>(f5.size()));
    // The header's box starts at byte 8 and layer 0's box at byte 72, each as left, top, right and
    // bottom. The move by (10, -3) turns 101, 51, 104, 53 into 111, 48, 114, 50 and 102, 52, 104,
    // 53 into 112, 49, 114, 50. The size fields and the layer data must stay as they were.
    ByteBuf want = f5;
    for (auto [pos, v] : {std::pair{8, 111}, {12, 48}, {16, 114}, {20, 50}, {72, 112}, {76, 49}, {80, 114}, {84, 50}})
        Buf_WriteLong(want, pos, v);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), moved.begin() + at));
}

TEST(GAI, AFrameThatCannotBeEncodedFailsTheFile)
{
    // A frame with pixels whose box leaves 32 bits has no stream; one that the crop empties
    // has none to write and keeps its empty entry.
    struct Case {
        const char* what;
        int32_t x, y;
        bool clear, crop, ok;
    } cases[] = {
        {"right edge past 32 bits", INT32_MAX - 1, 0, false, false, false},
        {"bottom edge past 32 bits", 0, INT32_MAX, false, false, false},
        {"cropped, still past", INT32_MAX - 1, 0, false, true, false},
        {"right edge at the largest value", INT32_MAX - 2, 0, false, false, true},
        {"nothing left after the crop", INT32_MAX - 1, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Box b{c.x, c.y, 2, 1};
        const std::vector<ImageBuf> frames = {Dot({0, 0, 2, 1}, 0, 0, kRed),
                                              Dot(b, 1, 0, c.clear ? 0u : kGreen)};
        // The 9 marks the buffer: a failed write must leave what the caller had in it.
        ByteBuf out = {9};
        // Starts as the opposite of the expected answer, so the check below passes only if the
        // writer sets the flag both on success and on failure.
        bool outOfRange = c.ok;
        ASSERT_EQ(GAI_Write(out, 0, 0, 2, 1, frames, 2, false, false, c.crop, &outOfRange), c.ok);
        EXPECT_EQ(outOfRange, !c.ok) << "the start position is the cause";
        if (!c.ok) {
            EXPECT_EQ(out, ByteBuf{9});
            continue;
        }
        Read r = ReadFrames(out);
        ASSERT_EQ(r.n, 2);
        // The long at 56 is the offset in the second entry, 48 + 8. It is 0 for a frame that the
        // crop emptied and points at data otherwise.
        if (c.clear)
            EXPECT_EQ(Buf_ReadLong(out, 56), 0);
        else
            EXPECT_NE(Buf_ReadLong(out, 56), 0);
    }
}

TEST(GAI, CanvasRules)
{
    // Frame 0 draws red at the box's (0, 0), frame 1 green at (1, 0); the background is blue.
    const Box b{10, 20, 2, 1};
    // Frame 1 draws only at (1, 0), so what it shows at (0, 0) tells the canvas rule: red means
    // frame 0 was kept, 0 means the canvas was cleared in between.
    const ByteBuf plain = Write(b, {Dot(b, 0, 0, kRed), Dot(b, 1, 0, kGreen)}, false);
    // Usable because it starts with the box and covers all of it, with a column and a row to
    // spare. The 1 x 1 picture does not cover the box and counts like no background.
    const ImageBuf usable = Picture(3, 2, std::vector<uint32_t>(6, kBlue), 10, 20);
    const ImageBuf small = Picture(1, 1, {kBlue}, 10, 20);
    enum Bg { None, Usable, Small };
    // A width of 3 means that the supplied picture became the canvas, a width of 2 that one of the
    // box's size was made. Flag 0 clears for each frame and ignores both the picture and the
    // option. Flag 1 accumulates on a usable picture, and without one only when the option is set.
    struct Case {
        int32_t haveBg;
        Bg bg;
        bool alt;
        uint32_t first;  // frame 1 at the box's (0, 0)
        int32_t width;   // of the canvas
    } cases[] = {
        {false, None, false, 0, 2},     {false, None, true, 0, 2},     {false, Usable, false, 0, 2},
        {false, Usable, true, 0, 2},    {false, Small, false, 0, 2},   {false, Small, true, 0, 2},
        {true, None, false, 0, 2},      {true, None, true, kRed, 2},   {true, Usable, false, kRed, 3},
        {true, Usable, true, kRed, 3},  {true, Small, false, 0, 2},    {true, Small, true, kRed, 2},
        // Only exactly 1 clears a canvas of the box; any other non-zero value accumulates.
        {2, None, false, kRed, 2},      {2, Usable, false, kRed, 3},
    };
    // The option is a global that other tests see, so its value is kept to be put back at the end.
    const bool oldAlt = g_Options.AltGAIMethod;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "haveBg " << c.haveBg << " bg " << c.bg << " alt " << c.alt);
        g_Options.AltGAIMethod = c.alt;
        ImageBuf canvas = c.bg == Usable ? usable : c.bg == Small ? small : ImageBuf{};
        ByteBuf file = plain;
        // Patched into the file because Write takes a bool and could not store the 2.
        Buf_WriteLong(file, 28, c.haveBg);
        Preview p{GAI_ToPreview(file, canvas, 0)};
        ASSERT_EQ(p.pd.Count, 2);
        const ImageBuf shown = ImageBuf_FromDIB(p.pd.Handles[1]);
        ASSERT_EQ(shown.Width, c.width);
        EXPECT_EQ(PixelAt(shown, 0, 0), c.first);
        EXPECT_EQ(PixelAt(shown, 1, 0), kGreen);
        // (2, 1) lies outside the box, where no frame draws, so the background's blue must still
        // be there.
        if (c.width == 3) {
            EXPECT_EQ(PixelAt(shown, 2, 1), kBlue);
        }
        EXPECT_EQ(canvas.Buf, shown.Buf);  // the canvas holds the last frame
    }
    g_Options.AltGAIMethod = oldAlt;
}

TEST(GAI, PreviewRecordAndProgress)
{
    const Box b{0, 0, 2, 1};
    const ByteBuf file = Write(b, {Dot(b, 0, 0, kRed), Dot(b, 1, 0, kGreen), Dot(b, 0, 0, kBlue)});
    WorkRecorder work;
    ImageBuf canvas;
    Preview p{GAI_ToPreview(file, canvas, 0)};
    EXPECT_EQ(p.pd.Kind, PluginKind::Pictures);
    EXPECT_EQ(p.pd.FormatName, "GAI");
    EXPECT_EQ(p.pd.Info, "0");
    EXPECT_EQ(p.pd.Count, 3);
    EXPECT_EQ(p.pd.FrameTypes, (std::vector<int32_t>{0, 0, 0}));
    // The maximum is the last frame's index, so the value runs from 0 to 2 for three frames. A
    // yield follows each text to let the window repaint, and the bar is put back to 0 of 1 with an
    // empty text at the end.
    EXPECT_EQ(work.log, (std::vector<std::string>{
                            "max 2", "info Чтение фреймов: 0 / 3", "yield",
                            "value 0", "info Чтение фреймов: 1 / 3", "yield",
                            "value 1", "info Чтение фреймов: 2 / 3", "yield",
                            "value 2", "info Чтение фреймов: 3 / 3", "yield",
                            "value 0", "max 1", "info "}));
}

TEST(GAI, AbortEndsThePreviewWithTheFramesRead)
{
    // The abort button, pressed while the first frame is shown.
    struct Aborter : WorkRecorder {
        // Limits the press to one. The preview sets the value again when it resets the bar, and
        // without this guard that call would raise the abort flag anew.
        bool pressed = false;
        void SetValue(int32_t v) override
        {
            WorkRecorder::SetValue(v);
            if (!pressed)
                g_bAbort = pressed = true;
        }
    };
    const Box b{0, 0, 2, 1};
    const ByteBuf file = Write(b, {Dot(b, 0, 0, kRed), Dot(b, 1, 0, kGreen), Dot(b, 0, 0, kBlue)});
    Aborter work;
    ImageBuf canvas;
    Preview p{GAI_ToPreview(file, canvas, 0)};
    // Count covers only the frames drawn before the abort, while FramesInFile and the length of
    // Handles keep the file's number. Slots past Count hold 0, so a loop over the handles has to
    // stop at Count.
    EXPECT_EQ(p.pd.Count, 1);
    EXPECT_EQ(p.pd.FramesInFile, 3);
    ASSERT_EQ(p.pd.Handles.size(), 3u);
    EXPECT_NE(p.pd.Handles[0], 0);
    EXPECT_EQ(p.pd.Handles[1], 0);
    // The preview takes the flag back itself; left set, it would end the next job too.
    EXPECT_FALSE(g_bAbort);
    EXPECT_EQ(work.value, 0);
    EXPECT_EQ(work.max, 1);
}

TEST(GAI, EditorLabelCountsTheFrames)
{
    const Box b{0, 0, 2, 1};
    const std::vector<ImageBuf> frames = {Dot(b, 0, 0, kRed), Dot(b, 1, 0, kGreen)};
    // The label's texts, each of which must be followed by a yield.
    auto gaiLines = [](const WorkRecorder& w) {
        // Picks out of the full log only the entries of the editor's label, without their "gai "
        // prefix.
        std::vector<std::string> lines;
        for (size_t i = 0; i < w.log.size(); ++i)
            if (w.log[i].starts_with("gai ")) {
                lines.push_back(w.log[i].substr(4));
                EXPECT_TRUE(i + 1 < w.log.size() && w.log[i + 1] == "yield") << w.log[i];
            }
        return lines;
    };
    ByteBuf file;
    {
        // In a scope of its own, so that this recorder is gone before the one for reading starts.
        WorkRecorder work;
        file = Write(b, frames);
        EXPECT_EQ(gaiLines(work), (std::vector<std::string>{"|  Создание GI-фреймов: 1 / 2",
                                                            "|  Создание GI-фреймов: 2 / 2", "|"}));
    }
    WorkRecorder work;
    ReadFrames(file);
    const std::vector<std::string> reading = {"|  Чтение фреймов: 1 / 2", "|  Чтение фреймов: 2 / 2", "|"};
    EXPECT_EQ(gaiLines(work), reading);
}

TEST(GAI, WrongTagReadsNothing)
{
    ByteBuf file = Write({0, 0, 2, 1}, {Dot({0, 0, 2, 1}, 0, 0, kRed)});
    // The tag is case-sensitive. The box is still at -1 afterwards, and the preview must leave
    // both the record and the supplied canvas untouched.
    file[0] = 'G';
    Read r = ReadFrames(file);
    EXPECT_EQ(r.n, 0);
    EXPECT_EQ(r.x, -1);
    EXPECT_EQ(r.haveBg, -1);
    ImageBuf canvas = Picture(1, 1, {kBlue});
    Preview p{GAI_ToPreview(file, canvas, 0)};
    EXPECT_EQ(p.pd.Count, 0);
    EXPECT_TRUE(p.pd.FormatName.empty());
    EXPECT_EQ(canvas.Buf, Picture(1, 1, {kBlue}).Buf);
}

TEST(GAI, EntriesOutsideTheFileGiveEmptyFrames)
{
    const Box b{0, 0, 2, 1};
    const std::vector<ImageBuf> frames = {Dot(b, 0, 0, kRed, 1), Dot(b, 1, 0, kGreen, 2), Dot(b, 0, 0, kBlue, 3)};
    ByteBuf file = Write(b, frames);
    // The entry keeps its size but now starts ten bytes before the end, fewer than the stream
    // needs. Only this frame is lost: its neighbours have entries of their own, and its delay
    // comes from the separate table.
    Buf_WriteLong(file, 56, static_cast<int32_t>(file.size()) - 10);  // frame 1 runs past the end
    Read r = ReadFrames(file);
    ASSERT_EQ(r.n, 3);
    EXPECT_EQ(r.frames[0].Buf, frames[0].Buf);
    EXPECT_TRUE(r.frames[1].Buf.empty());
    EXPECT_EQ(r.frames[1].Width, 0);
    EXPECT_EQ(r.frames[1].Delay, 2);
    EXPECT_EQ(r.frames[2].Buf, frames[2].Buf);

    // A count beyond the file: no more frames than its frame table can hold.
    Buf_WriteLong(file, 24, 1 << 30);
    r = ReadFrames(file);
    // The 8-byte entries start at 48, so the rest of the file bounds the count. The entries past
    // the real three are read from bytes that belong to other data.
    EXPECT_EQ(r.n, static_cast<int32_t>(file.size() - 48) / 8);
    EXPECT_EQ(r.frames[0].Buf, frames[0].Buf);
    EXPECT_EQ(r.frames[0].Delay, 0);  // the delay table of such a count lies outside

    // A box no picture can have.
    Buf_WriteLong(file, 16, 1 << 30);
    EXPECT_EQ(ReadFrames(file).n, 0);
}

TEST(GAI, AnAnimationPastTheMemoryLimitIsNotReadForEditing)
{
    // 17 frames of 2048 x 2048 need 272 MiB, past half of 512 MiB available: all or
    // nothing, so no cut animation can be saved over the file.
    const FakeMemInfo memory(FakeMemInfo::Available(512 * 1024));
    const Box b{0, 0, 2, 1};
    // The frames are written for a 2 x 1 box and the edges enlarged afterwards, so the file stays
    // tiny while the reader must plan for 2048 * 2048 * 4 bytes, 16 MiB, per frame.
    ByteBuf file = Write(b, std::vector<ImageBuf>(17, Dot(b, 0, 0, kRed)));
    Buf_WriteLong(file, 16, 2048);
    Buf_WriteLong(file, 20, 2048);
    Read r = ReadFrames(file);
    EXPECT_EQ(r.n, 0);
    EXPECT_TRUE(r.frames.empty());
    // The box is reported even though the frames are refused.
    EXPECT_EQ(r.w, 2048);
}

TEST(GAI, TheFramesTakeHalfTheMemoryAvailableAndTheRecordCountsTheFile)
{
    // 25 frames of 16 x 16, 1 KiB of pixels each.
    const Box b{0, 0, 16, 16};
    const ByteBuf file = Write(b, std::vector<ImageBuf>(25, Dot(b, 3, 4, kRed)));
    struct Case {
        uint64_t availableKB;
        int32_t shown;  // by the viewer
        int32_t edited; // by the editor: all or none
    };
    // Half of the available memory goes to pictures. From 20 kB that is 10 pictures of 1 KiB; from
    // 49 it is 24.5, so the 25th does not fit; from 50 it is exactly 25. The editor gets nothing
    // in the first two cases, as it needs all 25.
    for (const Case c : {Case{20, 10, 0}, Case{49, 24, 0}, Case{50, 25, 25}, Case{4096, 25, 25}}) {
        SCOPED_TRACE(c.availableKB);
        const FakeMemInfo memory(FakeMemInfo::Available(c.availableKB));
        ImageBuf canvas;
        Preview p{GAI_ToPreview(file, canvas, 0)};
        EXPECT_EQ(p.pd.Count, c.shown);
        EXPECT_EQ(p.pd.FramesInFile, 25);
        EXPECT_EQ(ReadFrames(file).n, c.edited);
    }
}

TEST(GAI, DamagedFilesEndCleanly)
{
    const Box b{3, 2, 12, 6};
    const std::vector<ImageBuf> frames = MixedFrames(b);
    for (bool packed : {false, true})
        ForEachDamaged(Write(b, frames, true, packed, true), [&](const ByteBuf& bad) {
            Read r = ReadFrames(bad);
            // Whatever the damage, the count must agree with the list, and each frame's buffer
            // must hold exactly four bytes per pixel of its stated size, or later code would run
            // past the pixels.
            ASSERT_EQ(r.frames.size(), static_cast<size_t>(std::max(r.n, 0)));
            for (const ImageBuf& f : r.frames)
                EXPECT_EQ(f.Buf.size(), static_cast<size_t>(f.Width) * f.Height * 4);
            ImageBuf canvas;
            Preview p{GAI_ToPreview(bad, canvas, 0)};
            EXPECT_LE(p.pd.Count, static_cast<int32_t>(p.pd.Handles.size()));
        });
}

TEST(GAI, FramesOfJunkClaimingAGigabyteReadQuicklyAsEmpty)
{
    // Ten frames of 1 MiB of junk, each a "ZL01" block claiming 1000 MiB.
    std::mt19937 rng(12);
    std::vector<ByteBuf> frames;
    for (int i = 0; i < 10; ++i) {
        // Eight bytes of block header, the tag and the claimed size, before 1 MiB of data. The
        // loop fills everything with noise first and the header is written over it.
        ByteBuf block(8 + (1 << 20));
        for (uint8_t& b : block)
            b = static_cast<uint8_t>(rng());
        Buf_WriteLong(block, 0, kZL01);
        Buf_WriteLong(block, 4, 1000 << 20);
        frames.push_back(std::move(block));
    }
    const Box b{0, 0, 2, 1};
    const ByteBuf file = RawGai(b, false, frames);
    // Memory freed earlier is given back first, so that the growth measured comes from the read.
    // The file of about 10 MiB already exists by then and does not count.
    PeakMemory::ReleaseFreed();
    const PeakMemory peak;
    const Read r = ReadFrames(file);
    const int64_t used = peak.GrowthMiB();
    ASSERT_EQ(r.n, 10);
    for (const ImageBuf& f : r.frames) {
        EXPECT_EQ(f.Width, 0);
        EXPECT_TRUE(f.Buf.empty());
    }
    // Believing the claims would take 1000 MiB for a single frame, so a reader that reserves the
    // claimed size up front fails here.
    EXPECT_LT(used, 64);
}

TEST(GAI, EmptyEntriesCostNothing)
{
    const ByteBuf file = EmptyEntries();
    ASSERT_EQ(file.size(), 183u);
    // One frame at full size takes 15,740,928 bytes, about 15 MiB; a picture for each of the 16
    // would come to about 240.
    constexpr int64_t kPicture = int64_t{3072} * 1281 * 4;
    PeakMemory::ReleaseFreed();
    const PeakMemory peak;
    const Read r = ReadFrames(file);
    ASSERT_EQ(r.n, 16);
    for (const ImageBuf& f : r.frames) {
        EXPECT_EQ(f.Width, 0);
        EXPECT_TRUE(f.Buf.empty());
    }
    EXPECT_EQ(GAI_EditBytes(file), 0);
    ImageBuf canvas;
    Preview p{GAI_ToPreview(file, canvas, 0)};
    const int64_t used = peak.GrowthMiB() << 20;
    ASSERT_EQ(p.pd.Count, 16);
    // One blank picture for all, beside the canvas.
    EXPECT_EQ(Plugin_Bytes(p.pd), kPicture);
    // All 16 handles are the same number. Handles in a record can repeat, so freeing them one by
    // one in a plain loop would free the same picture more than once.
    EXPECT_EQ(std::set<int32_t>(p.pd.Handles.begin(), p.pd.Handles.end()).size(), 1u);
    // Room for the canvas and the one blank picture, with less than one more picture to spare.
    EXPECT_LT(used, 3 * kPicture);
}

TEST(GAI, EntriesThatAreNotGIDataCostNothing)
{
    // 17 entries of 3072 x 1281 at 100 bytes that are not GI data: as they are, or unpacked from a block.
    const Box b{0, 0, 3072, 1281};
    constexpr int64_t kPicture = int64_t{3072} * 1281 * 4;
    ByteBuf junk(100);
    // The data begins with 1, 8, 15, 22, which is no GI tag.
    for (size_t k = 0; k < junk.size(); ++k)
        junk[k] = static_cast<uint8_t>(k * 7 + 1);
    ByteBuf block;
    ASSERT_TRUE(ZLib_PackBlock(block, junk));
    for (const ByteBuf* data : {&junk, &block}) {
        const bool packed = data == &block;
        SCOPED_TRACE(packed ? "packed" : "plain");
        const ByteBuf file = RawGai(b, false, std::vector<ByteBuf>(17, *data));
        // Checked for the plain file only. In the packed one the entries are well-formed blocks,
        // and what they hold shows only after unpacking.
        if (!packed) {
            EXPECT_LE(file.size(), 2048u);
            EXPECT_EQ(GAI_EditBytes(file), 0);
        }
        PeakMemory::ReleaseFreed();
        const PeakMemory peak;
        const Read r = ReadFrames(file);
        ASSERT_EQ(r.n, 17);
        for (const ImageBuf& f : r.frames) {
            EXPECT_EQ(f.Width, 0);
            EXPECT_TRUE(f.Buf.empty());
        }
        ImageBuf canvas;
        Preview p{GAI_ToPreview(file, canvas, 0)};
        const int64_t used = peak.GrowthMiB() << 20;
        ASSERT_EQ(p.pd.Count, 17);
        EXPECT_EQ(Plugin_Bytes(p.pd), kPicture);
        EXPECT_LT(used, 3 * kPicture);
    }
}

TEST(GAI, AnEmptyEntryShowsTheCanvasAsItStands)
{
    // Red at (0, 0), empty, green at (1, 0), empty, empty: 1 KiB pictures of 16 x 16.
    const Box b{0, 0, 16, 16};
    const ImageBuf red = Dot(b, 0, 0, kRed), green = Dot(b, 1, 0, kGreen);
    // The braces without content give entries with no data, at positions 1, 3 and 4.
    ByteBuf file = RawGai(b, false, {Gi(red), {}, Gi(green), {}, {}});
    struct Case {
        int32_t haveBg;
        uint64_t availableKB;
        int32_t shown;
        int32_t pictures;                // distinct
        std::vector<uint32_t> topLeft;   // of each frame shown: (0, 0) and (1, 0) together
    };
    const Case cases[] = {
        // A canvas cleared for every frame: the empty ones share one blank picture.
        {0, 4096, 5, 3, {kRed, 0, kGreen, 0, 0}},
        // Accumulated: an empty one shows the frame before it.
        {2, 4096, 5, 2, {kRed, kRed, kRed | kGreen, kRed | kGreen, kRed | kGreen}},
        // Room for two pictures: red and the blank; green would be a third.
        {0, 4, 2, 2, {kRed, 0}},
        {2, 4, 5, 2, {kRed, kRed, kRed | kGreen, kRed | kGreen, kRed | kGreen}},
        {2, 2, 2, 1, {kRed, kRed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "haveBg " << c.haveBg << " kB " << c.availableKB);
        const FakeMemInfo memory(FakeMemInfo::Available(c.availableKB));
        Buf_WriteLong(file, 28, c.haveBg);
        ImageBuf canvas;
        Preview p{GAI_ToPreview(file, canvas, 0)};
        ASSERT_EQ(p.pd.Count, c.shown);
        EXPECT_EQ(p.pd.FramesInFile, 5);
        // Pictures are counted once however many frames share them. In the accumulated case frames
        // 0 and 1 share red and the last three share red with green, so five frames take 2 KiB.
        EXPECT_EQ(Plugin_Bytes(p.pd), c.pictures * 1024);
        for (int32_t i = 0; i < c.shown; ++i) {
            const ImageBuf shown = Shown(p, i);
            // The two dots lie on different pixels, so joining them with OR tells the four states
            // apart: nothing, red only, green only, or both.
            EXPECT_EQ(PixelAt(shown, 0, 0) | PixelAt(shown, 1, 0), c.topLeft[static_cast<size_t>(i)]) << i;
        }
    }
    // The editor: a picture for each frame with data, all or none.
    Buf_WriteLong(file, 28, 0);
    // Only the two frames with data need pixels, 1 KiB each. Half of 4 kB is just enough and all
    // five frames come back; half of 3 kB is 1.5 KiB and none do.
    EXPECT_EQ(GAI_EditBytes(file), 2 * 1024);
    for (const auto& [availableKB, n] : {std::pair{4, 5}, {3, 0}}) {
        const FakeMemInfo memory(FakeMemInfo::Available(availableKB));
        const Read r = ReadFrames(file);
        ASSERT_EQ(r.n, n) << availableKB;
        if (n == 0)
            continue;
        EXPECT_EQ(r.frames[0].Buf, red.Buf);
        EXPECT_EQ(r.frames[2].Buf, green.Buf);
        for (const int32_t empty : {1, 3, 4})
            EXPECT_EQ(r.frames[static_cast<size_t>(empty)].Width, 0) << empty;
    }
}
