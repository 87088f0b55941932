#include "formats/filetype.h"

#include "platform/fileio/read.h"

namespace {

// first4: the first 4 bytes as a little-endian number.
FileType TypeOf(uint32_t first4)
{
    // Any fourth byte after FF D8 FF: JPEG files come with more markers than E0 and E1.
    if ((first4 & 0xFFFFFF) == 0xFFD8FF)
        return FileType::JPEG;
    switch (first4) {
    case 0x474E5089: return FileType::PNG;
    case 0x53504238: return FileType::PSD;
    case 0x746661: return FileType::AFT;
    case 0x6967: return FileType::GI;
    case 0x696167: return FileType::GAI;
    case 0x4210420: return FileType::HAI;
    case 0x46464952: return FileType::Sound;
    case 0x31304C5A: return FileType::PackedBlock;
    case 0x32304C5A: return FileType::PackedChunk;
    case 0x20534444: return FileType::DDS;
    }
    return (first4 & 0xFFFF) == 0x4D42 ? FileType::BMP : FileType::Sound;  // "BM"
}

} // namespace

FileType GetFileType(const std::string& path)
{
    std::vector<uint8_t> head;
    FileIO_Read(path, head, 0, 4);
    head.resize(4);
    const uint8_t* b = head.data();
    return TypeOf(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

FileType GetBufType(const ByteBuf& buf)
{
    if (buf.size() < 4)
        return FileType::TooShort;
    return TypeOf(static_cast<uint32_t>(Buf_ReadLong(buf, 0)));
}
