/*
 * Checks that a format is recognised from the first four bytes of the content, once for a buffer
 * in memory and once for a file on disk. Both tests walk one shared table of beginnings and
 * expected types; the second saves each beginning to a temporary file first. The two differ on
 * content shorter than four bytes: a buffer gives TooShort, while a file is judged as if zeros
 * followed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/filetype.h"
#include "services/files.h"
#include "support/temp_dir.h"

namespace {

// A literal with a zero byte inside must be passed as std::string(literal, length). Converted
// directly it would end at its first zero, and "gai\0" would arrive as three bytes and count as
// too short.
ByteBuf B(const std::string& s) { return ByteBuf(s.begin(), s.end()); }

struct TypeCase {
    ByteBuf first;
    FileType type;
};

const std::vector<TypeCase>& Cases()
{
    static const std::vector<TypeCase> cases = {
        {B(std::string("BM\x36\0\0\0", 6)), FileType::BMP},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0x00}, FileType::JPEG},
        {{0xFF, 0xD8, 0xFF, 0xE1}, FileType::JPEG},
        {{0xFF, 0xD8, 0xFF, 0xDB}, FileType::JPEG},  // any marker after FF D8 FF
        {{0xFF, 0xD8, 0xFF, 0xEE}, FileType::JPEG},
        {{0xFF, 0xD8, 0xFE, 0xE0}, FileType::Sound},
        {B("\x89PNG\r\n"), FileType::PNG},
        {B("8BPS"), FileType::PSD},
        {B(std::string("aft\0", 4)), FileType::AFT},
        {B(std::string("gi\0\0\1\0", 6)), FileType::GI},
        {B(std::string("gai\0", 4)), FileType::GAI},
        {{0x20, 0x04, 0x21, 0x04}, FileType::HAI},
        {B("RIFF"), FileType::Sound},
        {B("RIFFBM"), FileType::Sound},
        {B("ID3\x03"), FileType::Sound},  // MP3
        {B("ZL01"), FileType::PackedBlock},
        {B("ZL02"), FileType::PackedChunk},
        {B("DDS "), FileType::DDS},
        {B("DDS!"), FileType::Sound},
        {B("gif8"), FileType::Sound},
        {B(std::string("gi\0\1", 4)), FileType::Sound},
        {B("BMxyz"), FileType::BMP},  // "BM" once no 4-byte signature matches
    };
    return cases;
}

} // namespace

TEST(FileType, BufferByItsFirstFourBytes)
{
    for (const TypeCase& c : Cases())
        EXPECT_EQ(GetBufType(c.first), c.type) << std::string(c.first.begin(), c.first.end());
    EXPECT_EQ(GetBufType({}), FileType::TooShort);
    EXPECT_EQ(GetBufType(B("BMx")), FileType::TooShort);
}

TEST(FileType, FileByItsFirstFourBytes)
{
    TempDir dir;
    for (size_t i = 0; i < Cases().size(); ++i) {
        const std::string path = dir / ("f" + std::to_string(i));
        ASSERT_TRUE(File_SaveBuf(path, Cases()[i].first));
        EXPECT_EQ(GetFileType(path), Cases()[i].type) << i;
    }
    // The name does not count: a .gi file holding a PNG is a PNG, and the other way round.
    ASSERT_TRUE(File_SaveBuf(dir / "picture.gi", B("\x89PNG")));
    EXPECT_EQ(GetFileType(dir / "picture.gi"), FileType::PNG);
    ASSERT_TRUE(File_SaveBuf(dir / "picture.png", B(std::string("gi\0\0", 4))));
    EXPECT_EQ(GetFileType(dir / "picture.png"), FileType::GI);
    // A short file reads its missing bytes as 0.
    ASSERT_TRUE(File_SaveBuf(dir / "bm", B("BMx")));
    EXPECT_EQ(GetFileType(dir / "bm"), FileType::BMP);
    ASSERT_TRUE(File_SaveBuf(dir / "gi", B("gi")));
    // Padded with zeros, the two bytes become 'g', 'i', 0, 0, which is the whole GI signature.
    EXPECT_EQ(GetFileType(dir / "gi"), FileType::GI);
    ASSERT_TRUE(File_SaveBuf(dir / "other", B("abc")));
    EXPECT_EQ(GetFileType(dir / "other"), FileType::Sound);
    // A file that cannot be opened gives the same answer as unknown content, so the result does
    // not tell whether the file exists.
    EXPECT_EQ(GetFileType(dir / "missing"), FileType::Sound);
}
