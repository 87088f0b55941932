/*
 * Checks the byte buffer helpers: little-endian reads that give 0 when a byte they need is
 * outside, writes that are dropped whole when they do not fit, and appends that set the buffer's
 * size from the position. The Next and Add calls take the position by reference and move it by the
 * value's width, even when a read gives 0.
 */
#include <gtest/gtest.h>

#include "services/buffers.h"

TEST(Buffers, ReadsLittleEndianSigned)
{
    ByteBuf ff = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Buf_ReadLong(ff, 0), -1);
    ByteBuf b = {0x00, 0x80, 0x34, 0x12};
    EXPECT_EQ(Buf_ReadInteger(b, 0), -32768);
    EXPECT_EQ(Buf_ReadInteger(b, 2), 0x1234);
    EXPECT_EQ(Buf_ReadLong(b, 0), 0x12348000);
}

TEST(Buffers, ReadsOutsideGiveZeroAndStillAdvance)
{
    ByteBuf b = {1, 2, 3, 4, 5};
    // Offset 2 needs bytes 2 to 5 but the last index is 4, so a partly covered read gives 0 as
    // well.
    EXPECT_EQ(Buf_ReadLong(b, 2), 0);
    EXPECT_EQ(Buf_ReadLong(b, -1), 0);
    EXPECT_EQ(Buf_ReadLong(b, INT32_MAX), 0);
    EXPECT_EQ(Buf_ReadInteger(b, 4), 0);
    int32_t pos = 4;
    EXPECT_EQ(Buf_ReadByteNext(b, pos), 5);
    EXPECT_EQ(Buf_ReadByteNext(b, pos), 0);
    EXPECT_EQ(pos, 6);
    pos = 3;
    EXPECT_EQ(Buf_ReadLongNext(b, pos), 0);
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(Buf_ReadLong(ByteBuf{}, 0), 0);
    pos = INT32_MAX - 1;  // held at the end instead of overflowing
    Buf_ReadLongNext(b, pos);
    EXPECT_EQ(pos, INT32_MAX);
    Buf_ReadByteNext(b, pos);
    EXPECT_EQ(pos, INT32_MAX);
}

TEST(Buffers, WriteLongStaysInside)
{
    ByteBuf b(6, 0);
    Buf_WriteLong(b, 1, 0x04030201);
    EXPECT_EQ(b, (ByteBuf{0, 1, 2, 3, 4, 0}));
    Buf_WriteLong(b, 3, -1);  // does not fit: nothing written
    Buf_WriteLong(b, -2, -1);
    EXPECT_EQ(b, (ByteBuf{0, 1, 2, 3, 4, 0}));
}

TEST(Buffers, AddResizesToExactlyPositionPlusWidth)
{
    ByteBuf b;
    int32_t pos = 0;
    Buf_AddLong(b, pos, 0x11223344);
    EXPECT_EQ(b.size(), 4u);
    EXPECT_EQ(pos, 4);
    Buf_AddByte(b, pos, 0xAB);
    EXPECT_EQ(b, (ByteBuf{0x44, 0x33, 0x22, 0x11, 0xAB}));
    // A position inside the buffer cuts it.
    pos = 2;
    // Position 2 plus one byte makes the new size 3, so the old bytes 0x22, 0x11 and 0xAB are
    // gone.
    Buf_AddByte(b, pos, 7);
    EXPECT_EQ(b, (ByteBuf{0x44, 0x33, 7}));
    const uint8_t more[] = {8, 9};
    Buf_AddBytes(b, pos, more, 2);
    EXPECT_EQ(b, (ByteBuf{0x44, 0x33, 7, 8, 9}));
    EXPECT_EQ(pos, 5);
}

TEST(Buffers, RoundEvenTakesHalvesToEven)
{
    const std::pair<double, int32_t> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4, 2}, {2.6, 3}};
    for (auto [v, want] : cases)
        EXPECT_EQ(RoundEven(v), want) << v;
}
