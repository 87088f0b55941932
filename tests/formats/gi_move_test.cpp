#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "formats/gai.h"
#include "formats/gi_decode.h"
#include "formats/gi_encode.h"
#include "formats/gi_move.h"
#include "support/gi_stream.h"
#include "support/picture.h"

namespace {

// 12 x 9 at (30, 40): opaque, clear and partly transparent pixels inside a clear
// margin, so that cropped layers carry boxes of their own.
ImageBuf Sample(bool opaque)
{
    std::vector<uint32_t> px(12 * 9, opaque ? 0xFF102030 : 0);
    for (int y = 2; y < 7; ++y)
        for (int x = 3; x < 10; ++x)
            px[y * 12 + x] = (x + y) % 3 == 0 ? 0xFF00FF00 : (x + y) % 3 == 1 ? 0x80FF0000 : 0xFF0000FF;
    if (opaque)
        for (uint32_t& c : px)
            c |= 0xFF000000;
    return Picture(12, 9, px, 30, 40);
}

// The positions of the box values: the header's, then each entry's, as {position, axis 0 x / 1 y}.
std::vector<std::pair<int32_t, int>> BoxFields(int32_t layers)
{
    std::vector<std::pair<int32_t, int>> fields;
    for (int32_t k = 0; k < 4; ++k)
        fields.push_back({8 + 4 * k, k % 2});
    for (int32_t e = 0; e < layers; ++e)
        for (int32_t k = 0; k < 4; ++k)
            fields.push_back({64 + 32 * e + 8 + 4 * k, k % 2});
    return fields;
}

// want = gi with every listed box value moved by (dx, dy).
ByteBuf Moved(const ByteBuf& gi, int32_t layers, int64_t dx, int64_t dy)
{
    ByteBuf want = gi;
    for (auto [pos, axis] : BoxFields(layers))
        Buf_WriteLong(want, pos, static_cast<int32_t>(Buf_ReadLong(gi, pos) + (axis ? dy : dx)));
    return want;
}

} // namespace

TEST(GIMove, MovesEveryBoxOfEachFrameTypeAndTheFileReadsTheSameThere)
{
    struct Type {
        int32_t frame, trans;
    } types[] = {{0, 0}, {0, 2}, {1, 1}, {2, 2}, {3, 2}, {4, 2}};
    struct Move {
        int64_t dx, dy;
    } moves[] = {{10, 20}, {-25, -35}, {0, 0}, {1000, -3}};
    for (const Type& t : types)
        for (const Move& m : moves) {
            SCOPED_TRACE(testing::Message() << "type " << t.frame << " class " << t.trans << " by " << m.dx << ", "
                                            << m.dy);
            const ImageBuf picture = Sample(t.trans == 0);
            ByteBuf gi;
            ASSERT_GT(GI_Create(gi, picture, t.frame, t.trans, true), 0);
            ByteBuf moved = gi;
            ASSERT_TRUE(GI_MoveBoxes(moved, m.dx, m.dy));
            EXPECT_EQ(moved, Moved(gi, Buf_ReadLong(gi, 44), m.dx, m.dy));

            ImageBuf before, after;
            GI_Read(before, gi, 0);
            GI_Read(after, moved, 0);
            ASSERT_EQ(after.Width, before.Width);
            ASSERT_EQ(after.Height, before.Height);
            EXPECT_EQ(after.Buf, before.Buf);
            // Type 4 covers its canvas from the first pixel wherever it is placed.
            EXPECT_EQ(after.StartX, t.frame == 4 ? 0 : before.StartX + m.dx);
            EXPECT_EQ(after.StartY, t.frame == 4 ? 0 : before.StartY + m.dy);

            // Drawn on a canvas moved with it, every layer lands on the same pixels.
            ImageBuf canvasBefore = Picture(16, 12, std::vector<uint32_t>(16 * 12, 0xFF808080), 28, 38);
            ImageBuf canvasAfter = canvasBefore;
            canvasAfter.StartX += static_cast<int32_t>(m.dx);
            canvasAfter.StartY += static_cast<int32_t>(m.dy);
            GI_Read(canvasBefore, gi, 0);
            GI_Read(canvasAfter, moved, 0);
            EXPECT_EQ(canvasAfter.Buf, canvasBefore.Buf);

            // Moving back gives the stream byte for byte.
            ASSERT_TRUE(GI_MoveBoxes(moved, -m.dx, -m.dy));
            EXPECT_EQ(moved, gi);
        }
}

TEST(GIMove, TypeFourLayerBoxApartFromTheHeaderBoxMovesWithIt)
{
    const ByteBuf indexes(12, 1), palette(1024, 7);
    const ByteBuf gi = gi_test::Gi(4, 10, 20, 8, 6, {{12, 21, 4, 3, indexes}, {0, 0, 0, 0, palette}});
    ByteBuf moved = gi;
    ASSERT_TRUE(GI_MoveBoxes(moved, 5, -7));
    ByteBuf want = gi;
    // Header box, the index layer's rectangle and the palette entry's (zero) rectangle.
    for (auto [pos, v] : {std::pair{8, 15}, {12, 13}, {16, 23}, {20, 19}, {72, 17}, {76, 14}, {80, 21}, {84, 17},
                          {104, 5}, {108, -7}, {112, 5}, {116, -7}})
        Buf_WriteLong(want, pos, v);
    EXPECT_EQ(moved, want);
    ASSERT_TRUE(GI_MoveBoxes(moved, -5, 7));
    EXPECT_EQ(moved, gi);
}

TEST(GIMove, OnlyTheEntriesOfTheFrameTypeThatTheHeaderNamesMove)
{
    // Past its entries a stream holds layer data: a huge count must not move values there.
    struct Case {
        int32_t frame, trans, claim, layers;
    } cases[] = {
        {2, 2, 0x7FFFFFFF, 3}, {2, 2, 4, 3}, {2, 2, 2, 2}, {2, 2, -1, 0}, {2, 2, 0, 0},
        {0, 2, 0x7FFFFFFF, 1}, {0, 0, 3, 1}, {4, 2, 0x7FFFFFFF, 2}, {3, 2, 3, 2}, {1, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.frame << " claiming " << c.claim);
        ByteBuf gi;
        ASSERT_GT(GI_Create(gi, Sample(c.trans == 0), c.frame, c.trans, false), 0);
        Buf_WriteLong(gi, 44, c.claim);
        ByteBuf moved = gi;
        ASSERT_TRUE(GI_MoveBoxes(moved, 3, 4));
        EXPECT_EQ(moved, Moved(gi, c.layers, 3, 4));
        // The pixels stay as they were.
        ImageBuf before, after;
        GI_Read(before, gi, 0);
        GI_Read(after, moved, 0);
        EXPECT_EQ(after.Buf, before.Buf);
    }
    // A frame type without layers moves its header box alone.
    ByteBuf gi;
    ASSERT_GT(GI_Create(gi, Sample(false), 2, 2, true), 0);
    Buf_WriteLong(gi, 40, 9);
    ByteBuf moved = gi;
    ASSERT_TRUE(GI_MoveBoxes(moved, 3, 4));
    EXPECT_EQ(moved, Moved(gi, 0, 3, 4));
}

TEST(GIMove, AValueLeavingThirtyTwoBitsRefusesTheMoveAndChangesNothing)
{
    const ByteBuf palette(1024, 7);
    const ByteBuf base = gi_test::Gi(4, 10, 20, 8, 6, {{12, 21, 4, 3, ByteBuf(12, 1)}, {0, 0, 0, 0, palette}});
    struct Case {
        int32_t pos, value;
        int64_t dx, dy;
        bool ok;
    } cases[] = {
        {16, INT32_MAX - 5, 5, 0, true},   // to the largest value
        {16, INT32_MAX - 5, 6, 0, false},  // header FinishX past it
        {12, INT32_MIN + 3, 0, -3, true},
        {12, INT32_MIN + 3, 0, -4, false},  // header StartY below the smallest
        {84, INT32_MAX, 0, 1, false},       // the first layer's bottom
        {116, INT32_MIN, 0, -1, false},     // the last entry's bottom: checked before the header is written
        {8, 0, int64_t{1} << 33, 0, false}, // a move no value survives
        {8, 0, 0, -(int64_t{1} << 33), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.pos << " by " << c.dx << ", " << c.dy);
        ByteBuf gi = base;
        Buf_WriteLong(gi, c.pos, c.value);
        const ByteBuf before = gi;
        EXPECT_EQ(GI_MoveBoxes(gi, c.dx, c.dy), c.ok);
        if (c.ok)
            EXPECT_EQ(gi, Moved(before, 2, c.dx, c.dy));
        else
            EXPECT_EQ(gi, before);
    }
}

TEST(GIMove, CutBuffersMoveOnlyWhatTheyHoldWhole)
{
    ByteBuf gi;
    ASSERT_GT(GI_Create(gi, Sample(false), 2, 2, true), 0);
    const ByteBuf full = Moved(gi, 3, -9, 11);
    for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{23}, size_t{24}, size_t{47}, size_t{64},
                       size_t{64 + 31}, size_t{64 + 32}, size_t{64 + 32 + 20}, size_t{64 + 96}}) {
        SCOPED_TRACE(cut);
        ByteBuf part(gi.begin(), gi.begin() + static_cast<ptrdiff_t>(cut));
        const ByteBuf before = part;
        const bool ok = GI_MoveBoxes(part, -9, 11);
        EXPECT_EQ(ok, cut >= 24);
        ByteBuf want = before;
        if (ok) {
            const int32_t whole = cut >= 64 ? static_cast<int32_t>((cut - 64) / 32) : 0;
            for (auto [pos, axis] : BoxFields(std::min(whole, 3)))
                Buf_WriteLong(want, pos, Buf_ReadLong(full, pos));
        }
        EXPECT_EQ(part, want);
    }
}

TEST(GIMove, ABufferWithoutTheTagIsRefused)
{
    ByteBuf gi;
    ASSERT_GT(GI_Create(gi, Sample(false), 1, 1, true), 0);
    for (int at : {0, 1, 2, 3}) {
        ByteBuf bad = gi;
        bad[at] ^= 0x20;
        const ByteBuf before = bad;
        EXPECT_FALSE(GI_MoveBoxes(bad, 1, 1)) << at;
        EXPECT_EQ(bad, before);
    }
    ByteBuf gai(100, 0);
    Buf_WriteLong(gai, 0, 0x696167);
    EXPECT_FALSE(GI_MoveBoxes(gai, 1, 1));
    EXPECT_EQ(gai, [] {
        ByteBuf b(100, 0);
        Buf_WriteLong(b, 0, 0x696167);
        return b;
    }());
}

TEST(GIMove, AGaiFrameStreamThatCannotBePlacedIsNeitherKeptNorWrittenElsewhere)
{
    // A type-5 stream whose right edge lies at the largest value.
    const ByteBuf f5 = gi_test::Gi(5, 10, 0, INT32_MAX - 10, 2, {{12, 0, 2, 1, {1, 2, 3, 4, 5, 6}}});
    ImageBuf frame;
    frame.Width = 4;
    frame.Height = 2;
    frame.Buf.assign(32, 0);
    frame.FrameType = 5;
    frame.GIStream = f5;

    // Written in place it stays whole; one pixel to the right does not fit.
    ByteBuf file;
    ASSERT_TRUE(GAI_Write(file, 0, 0, 4, 2, {frame}, 1, false, false, false));
    frame.StartX = 1;
    ByteBuf untouched = {9};
    bool outOfRange = false;
    EXPECT_FALSE(GAI_Write(untouched, 0, 0, 4, 2, {frame}, 1, false, false, false, &outOfRange));
    EXPECT_EQ(untouched, ByteBuf{9});
    EXPECT_TRUE(outOfRange);

    // A file whose origin lies left of 0 would move the stream past 32 bits to count it
    // from there: the frame comes without it.
    Buf_WriteLong(file, 8, -5);
    std::vector<ImageBuf> frames;
    int32_t x = 0, y = 0, w = 0, h = 0, bg = 0;
    ASSERT_EQ(GAI_ReadFrames(file, frames, x, y, w, h, bg), 1);
    EXPECT_EQ(frames[0].FrameType, 5);
    EXPECT_TRUE(frames[0].GIStream.empty());
}
