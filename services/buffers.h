// Little-endian byte buffers shared by every format reader and writer.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using ByteBuf = std::vector<uint8_t>;

// Number of bytes; 0 for an empty buffer.
inline int32_t ArraySize(const ByteBuf& buf) { return static_cast<int32_t>(buf.size()); }

// True when n bytes from pos lie inside the buffer.
inline bool Buf_Fits(std::span<const uint8_t> buf, int64_t pos, int64_t n)
{
    return pos >= 0 && n >= 0 && pos <= static_cast<int64_t>(buf.size()) &&
           n <= static_cast<int64_t>(buf.size()) - pos;
}

// Readers: a read that does not fit the buffer gives 0.
int32_t Buf_ReadLong(const ByteBuf& buf, int32_t pos);
int16_t Buf_ReadInteger(const ByteBuf& buf, int32_t pos);
int32_t Buf_ReadLongNext(const ByteBuf& buf, int32_t& pos);
uint8_t Buf_ReadByteNext(const ByteBuf& buf, int32_t& pos);

// Writes in place; does nothing when the 4 bytes do not fit.
void Buf_WriteLong(ByteBuf& buf, int32_t pos, int32_t value);

// Appenders: the buffer becomes exactly pos + n bytes long, then pos advances.
// Growth is the vector's own, so appending field by field stays linear.
void Buf_AddLong(ByteBuf& buf, int32_t& pos, int32_t value);
void Buf_AddByte(ByteBuf& buf, int32_t& pos, uint8_t value);
void Buf_AddBytes(ByteBuf& buf, int32_t& pos, const uint8_t* data, size_t n);

// Rounded to the nearest integer, halves to even (the default rounding mode).
inline int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
