/*
 * Reads and writes little-endian numbers in a byte vector at a position the caller holds.
 * Fixed-position reads and writes test Buf_Fits first; the Next readers also move the position on,
 * and the appenders all end in Buf_AddBytes, which sets the buffer's new length.
 */
#include "services/buffers.h"

#include <climits>
#include <cstring>

namespace {

// pos + n, held at the largest position instead of overflowing.
int32_t Advance(int32_t pos, int32_t n) { return pos > INT32_MAX - n ? INT32_MAX : pos + n; }

} // namespace

int32_t Buf_ReadLong(const ByteBuf& buf, int32_t pos)
{
    if (!Buf_Fits(buf, pos, 4))
        return 0;
    const uint8_t* p = buf.data() + pos;
    // Lowest byte first: 01 02 00 00 gives 0x201, or 513. Widening to unsigned first keeps the
    // shift by 24 out of an int's sign bit.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int16_t Buf_ReadInteger(const ByteBuf& buf, int32_t pos)
{
    if (!Buf_Fits(buf, pos, 2))
        return 0;
    const uint8_t* p = buf.data() + pos;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

int32_t Buf_ReadLongNext(const ByteBuf& buf, int32_t& pos)
{
    int32_t v = Buf_ReadLong(buf, pos);
    // Moves on even when nothing was read, so reads past the end keep giving 0 while pos stops at
    // INT32_MAX.
    pos = Advance(pos, 4);
    return v;
}

uint8_t Buf_ReadByteNext(const ByteBuf& buf, int32_t& pos)
{
    uint8_t v = Buf_Fits(buf, pos, 1) ? buf[static_cast<size_t>(pos)] : 0;
    pos = Advance(pos, 1);
    return v;
}

void Buf_WriteLong(ByteBuf& buf, int32_t pos, int32_t value)
{
    if (!Buf_Fits(buf, pos, 4))
        return;
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t* p = buf.data() + pos;
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void Buf_AddBytes(ByteBuf& buf, int32_t& pos, const uint8_t* data, size_t n)
{
    // Testing pos first keeps the subtraction from overflowing; a refused append leaves buf and
    // pos unchanged.
    if (pos < 0 || n > static_cast<size_t>(INT32_MAX - pos))
        return;
    // May move the storage, so data must not point into buf.
    buf.resize(static_cast<size_t>(pos) + n);
    if (n)
        std::memcpy(buf.data() + pos, data, n);
    pos += static_cast<int32_t>(n);
}

void Buf_AddLong(ByteBuf& buf, int32_t& pos, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    Buf_AddBytes(buf, pos, b, 4);
}

void Buf_AddByte(ByteBuf& buf, int32_t& pos, uint8_t value) { Buf_AddBytes(buf, pos, &value, 1); }
