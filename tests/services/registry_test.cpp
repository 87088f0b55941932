/*
 * Checks a registry kept in one file, mostly through clsRegistryObject, which takes a path with a
 * root name, a value name and a type. Writes go to the store file, and reads and enumerations are
 * compared with what was written. Some tests use RegStore directly to plant types the object does
 * not write, or to see whether a file loads at all. The last tests damage or replace the file and
 * check that it is not overwritten.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "services/files.h"
#include "services/registry.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

const std::string kKey = "HKEY_CURRENT_USER\\Software\\Tarnwick";

// The members depend on their order: store is built from dir, and reg from store. The folder of
// the store does not exist at first, so the first write has to make it.
class Registry : public ::testing::Test {
protected:
    TempDir dir;
    std::string store = dir / "store/registry";
    clsRegistryObject reg{store};

    ByteBuf StoreBytes()
    {
        ByteBuf b;
        File_LoadBuf(store, b);
        return b;
    }
    // Tells whether the file was replaced by a new one between two calls; a missing file gives 0,
    // as st starts zeroed.
    ino_t StoreInode()
    {
        struct stat st {};
        ::stat(store.c_str(), &st);
        return st.st_ino;
    }
};

// Takes a std::string so that NUL bytes inside count; a bare literal passed here ends at its first
// NUL.
ByteBuf B(const std::string& s) { return ByteBuf(s.begin(), s.end()); }

} // namespace

TEST_F(Registry, PathsWithoutARootOrSubkeyDoNothing)
{
    // Root names must match in case, unlike the key and value names below them, and backslashes
    // alone do not make a subkey. The store file must not even be created for such paths.
    for (const char* key : {"HKEY_CURRENT_CONFIG\\Software\\x", "hkey_local_machine\\Software\\x", "HKEY_LOCAL_MACHINE",
                            "HKEY_LOCAL_MACHINE\\", "HKEY_LOCAL_MACHINE\\\\\\", "Software\\x", ""}) {
        reg.WriteValue(key, "v", "1", RegValueType::String);
        reg.CreateKey(key);
        reg.DeleteValue(key, "v");
        EXPECT_FALSE(FileExists(store)) << key;
    }
    for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"}) {
        reg.WriteValue(std::string(root) + "\\a\\b", "v", root, RegValueType::String);
        EXPECT_EQ(reg.Read(std::string(root) + "\\A\\B\\", "V"), root);
    }
    // Each root is a tree of its own.
    EXPECT_EQ(reg.Read("HKEY_USERS\\a\\b", "v"), "HKEY_USERS");
}

TEST_F(Registry, WritesTheFiveTypesAsTheirBytes)
{
    // Texts are stored with their closing NUL. A MultiString ends each line with a NUL and the
    // list with one more, so "a\r\nb" becomes a, NUL, b, NUL, NUL. Read stops at the first NUL for
    // it and returns "a". A DWORD is stored low byte first.
    struct Case {
        int32_t type;
        const char* text;
        std::string bytes;
        std::string read;
    } cases[] = {
        {RegValueType::String, "abc", std::string("abc\0", 4), "abc"},
        {RegValueType::ExpandString, "%HOME%/x", std::string("%HOME%/x\0", 9), "%HOME%/x"},
        {RegValueType::Binary, "a\0b", std::string("a\0b", 3), std::string("a\0b", 3)},
        {RegValueType::MultiString, "a\r\nb", std::string("a\0b\0\0", 5), "a"},
        {RegValueType::MultiString, "", std::string("\0\0", 2), ""},
        {RegValueType::DWORD, "0x1F", std::string("\x1F\0\0\0", 4), "31"},
    };
    for (const Case& c : cases) {
        // The Binary text has a NUL in the middle where strlen would stop, so its length of 3 is
        // given by hand.
        reg.WriteValue(kKey, "v", std::string(c.text, c.type == RegValueType::Binary ? 3 : strlen(c.text)), c.type);
        int32_t type = 0;
        EXPECT_EQ(reg.Read_Buf(kKey, "v", type), B(c.bytes)) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
        EXPECT_EQ(reg.Read(kKey, "v"), c.read) << c.text;
    }
    // Any other class type writes nothing.
    for (int32_t type : {6, 0, -1}) {
        reg.WriteValue(kKey, "other", "x", type);
        EXPECT_EQ(reg.Read(kKey, "other"), "");
    }
    // All the cases wrote to the same name, so one value remains; a second would mean that a
    // refused type had left an empty entry.
    reg.EnumStart(kKey);
    EXPECT_EQ(reg.Enum_GetCountValue(), 1);
    reg.EnumEnd();
}

TEST_F(Registry, ParsesDwordText)
{
    // Hex takes up to eight digits after 0x and fills the signed 32 bits, so 0xFFFFFFFF reads as
    // -1 and nine digits give 0. Decimals round halves to the even number, and text that is no
    // number is stored as 0.
    const std::pair<const char*, const char*> cases[] = {
        {"0x1F", "31"},  {"0X1f", "31"},       {"0x", "0"},      {"12abc", "0"},     {" 42 ", "42"}, {"-7", "-7"},
        {"2.5", "2"},    {"3.5", "4"},         {"0xFFFFFFFF", "-1"}, {"0x123456789", "0"}, {"0xG", "0"},
        {"123456789", "123456789"}, {"1234567890", "0"}, {"", "0"}, {"0x 1", "0"},
    };
    for (auto [text, want] : cases) {
        reg.WriteValue(kKey, "n", text, RegValueType::DWORD);
        EXPECT_EQ(reg.Read_DWORD(kKey, "n"), want) << text;
        EXPECT_EQ(reg.Read(kKey, "n"), want) << text;
    }
    reg.WriteValue(kKey, "s", "5", RegValueType::String);
    // A value of another type and a missing one both give an empty text, which keeps them apart
    // from a stored 0.
    EXPECT_EQ(reg.Read_DWORD(kKey, "s"), "");
    EXPECT_EQ(reg.Read_DWORD(kKey, "missing"), "");
}

TEST_F(Registry, NamesCompareWithoutRegardToCase)
{
    reg.WriteValue(kKey, "PATH", "p", RegValueType::String);
    reg.WriteValue(kKey, "PathExt", "e", RegValueType::String);
    EXPECT_EQ(reg.Read(kKey, "Path"), "p");
    EXPECT_EQ(reg.Read("HKEY_CURRENT_USER\\SOFTWARE\\tarnwick", "path"), "p");
    // Writing under another case replaces the value and keeps its name.
    reg.WriteValue(kKey, "path", "q", RegValueType::String);
    std::string name, value;
    int32_t type = 0;
    reg.EnumStart(kKey);
    ASSERT_EQ(reg.Enum_GetCountValue(), 2);
    reg.Enum_GetValue(0, name, value, type);
    EXPECT_EQ(name, "PATH");
    EXPECT_EQ(value, "q");
    reg.EnumEnd();
}

TEST_F(Registry, ReadBufReturnsNamedValuesFromTwoBytesAndTheDefaultFromOne)
{
    reg.WriteValue(kKey, "one", "x", RegValueType::Binary);
    reg.WriteValue(kKey, "", "y", RegValueType::Binary);
    // A number that is no value type, so it shows whether Read_Buf has written to it.
    int32_t type = 42;
    EXPECT_TRUE(reg.Read_Buf(kKey, "one", type).empty());
    EXPECT_EQ(type, 42);  // nothing returned: the caller's type stays
    // The default value comes back with a NUL added: one byte gives two. The String below already
    // ends in a NUL of its own, so "ProgID" gives 6 + 1 + 1 = 8 bytes.
    EXPECT_EQ(reg.Read_Buf(kKey, "", type), B(std::string("y\0", 2)));
    EXPECT_EQ(type, RegValueType::Binary);
    EXPECT_TRUE(reg.Read_Buf(kKey, "missing", type).empty());
    EXPECT_TRUE(reg.Read_Buf(kKey + "\\missing", "", type).empty());

    reg.WriteValue(kKey, "", "ProgID", RegValueType::String);
    EXPECT_EQ(reg.Read_Buf(kKey, "", type), B(std::string("ProgID\0\0", 8)));
    EXPECT_EQ(reg.Read(kKey, ""), "ProgID");
}

TEST_F(Registry, UnsupportedTypesReadAsMinusOne)
{
    RegStore s(store);
    // There is no store file yet; that counts as an empty store and not as a failure.
    ASSERT_TRUE(s.Load());
    // Root 1 is the tree that HKEY_CURRENT_USER names, so this is the key that kKey leads to.
    RegKey* k = s.Create(1, {"Software", "Tarnwick"});
    k->SetValue("none", REG_NONE, B("ab"));
    k->SetValue("big", REG_DWORD_BIG_ENDIAN, B("\1\2\3\4"));
    ASSERT_TRUE(s.Save());

    int32_t type = 0;
    EXPECT_EQ(reg.Read_Buf(kKey, "none", type), B("ab"));
    EXPECT_EQ(type, RegValueType::Unsupported);
    EXPECT_EQ(reg.Read(kKey, "none"), "");  // no NUL in it
    reg.EnumStart(kKey);
    std::string name, value;
    reg.Enum_GetValue(1, name, value, type);
    EXPECT_EQ(name, "big");
    EXPECT_EQ(type, RegValueType::Unsupported);
    // Enumeration leaves out the last byte, which for a text is its NUL; of these four bytes three
    // remain.
    EXPECT_EQ(value, "\1\2\3");
    reg.EnumEnd();
}

TEST_F(Registry, CreateAndDeleteKeysAndValues)
{
    // Even a delete creates the key it names, though there is no value to remove.
    reg.DeleteValue(kKey + "\\Made", "nothing");  // a missing key is created
    reg.EnumStart(kKey);
    EXPECT_EQ(reg.Enum_GetCountKey(), 1);
    EXPECT_EQ(reg.Enum_GetKey(0), "Made");
    reg.EnumEnd();

    reg.WriteValue(kKey + "\\Made", "v", "1", RegValueType::String);
    reg.DeleteValue(kKey + "\\MADE", "V");
    EXPECT_EQ(reg.Read(kKey + "\\Made", "v"), "");

    // A key with subkeys stays; without, it goes with its values.
    reg.CreateKey(kKey + "\\A\\B");
    reg.WriteValue(kKey + "\\A", "", "a", RegValueType::String);
    // Refused because B still lies below; the default value of A must survive the attempt as well.
    reg.DeleteKey(kKey + "\\A");
    EXPECT_EQ(reg.Read(kKey + "\\A", ""), "a");
    reg.DeleteKey(kKey + "\\a\\b");
    reg.DeleteKey(kKey + "\\A");
    reg.EnumStart(kKey);
    // Only Made is left, since A could go once B was deleted.
    EXPECT_EQ(reg.Enum_GetCountKey(), 1);
    reg.EnumEnd();
    reg.DeleteKey(kKey + "\\Missing");
}

TEST_F(Registry, Enumerates)
{
    reg.CreateKey(kKey + "\\k1");
    reg.CreateKey(kKey + "\\k2");
    reg.WriteValue(kKey, "s", "text", RegValueType::String);
    reg.WriteValue(kKey, "d", "-5", RegValueType::DWORD);
    reg.WriteValue(kKey, "b", "x", RegValueType::Binary);
    reg.WriteValue(kKey, "m", "p\r\nq", RegValueType::MultiString);

    reg.EnumStart(kKey);
    EXPECT_EQ(reg.Enum_GetCountKey(), 2);
    EXPECT_EQ(reg.Enum_GetCountValue(), 4);
    EXPECT_EQ(reg.Enum_GetKey(1), "k2");
    EXPECT_EQ(reg.Enum_GetKey(2), "");
    EXPECT_EQ(reg.Enum_GetKey(-1), "");
    // The fourth value is stored as p, NUL, q, NUL, NUL and loses its last byte here, which leaves
    // four.
    struct Want {
        const char* name;
        std::string value;
        int32_t type;
    } want[] = {{"s", "text", RegValueType::String},
                {"d", "-5", RegValueType::DWORD},
                {"b", "", RegValueType::Binary},  // fewer than 2 bytes
                {"m", std::string("p\0q\0", 4), RegValueType::MultiString},
                {"", "", RegValueType::Unsupported}};  // no such value
    for (int32_t i = 0; i < 5; ++i) {
        // The question marks show that an index past the end clears name and value and does not
        // leave them as they were.
        std::string name = "?", value = "?";
        int32_t type = 0;
        reg.Enum_GetValue(i, name, value, type);
        EXPECT_EQ(name, want[i].name) << i;
        EXPECT_EQ(value, want[i].value) << i;
        EXPECT_EQ(type, want[i].type) << i;
    }
    // A path it cannot use leaves the enumeration open; a missing key ends it.
    reg.EnumStart("HKEY_CURRENT_CONFIG\\x");
    EXPECT_EQ(reg.Enum_GetCountKey(), 2);
    reg.EnumStart(kKey + "\\missing");
    EXPECT_EQ(reg.Enum_GetCountKey(), 0);
    EXPECT_EQ(reg.Enum_GetCountValue(), 0);
    reg.EnumStart(kKey);
    reg.EnumEnd();
    EXPECT_EQ(reg.Enum_GetCountValue(), 0);
}

TEST_F(Registry, StoreIsKeptInOneFileWrittenOnlyOnChange)
{
    reg.WriteValue(kKey, "v", "1", RegValueType::String);
    // Taken after the first write. The four calls that follow change nothing in the store, so the
    // file must still be the same one.
    ino_t first = StoreInode();
    reg.WriteValue(kKey, "v", "1", RegValueType::String);
    reg.CreateKey(kKey);
    reg.DeleteValue(kKey, "missing");
    reg.DeleteKey(kKey + "\\missing");
    EXPECT_EQ(StoreInode(), first);
    // A new object has nothing in memory, so the value must come from the file.
    EXPECT_EQ(clsRegistryObject(store).Read(kKey, "v"), "1");

    // The default store lies in the user's config folder.
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    EXPECT_EQ(RegStore::DefaultPath(), dir / "config/tarnwick/registry");
    clsRegistryObject().WriteValue(kKey, "", "x", RegValueType::String);
    EXPECT_TRUE(FileExists(dir / "config/tarnwick/registry"));
}

TEST_F(Registry, StoreUnderABareFileNameLiesInTheCurrentFolder)
{
    // The current folder is shared by the whole process and is put back before the check, so a
    // failure does not affect later tests.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    clsRegistryObject("registry").WriteValue(kKey, "v", "1", RegValueType::String);
    const bool written = FileExists("registry");
    std::filesystem::current_path(old);
    EXPECT_TRUE(written);
}

TEST_F(Registry, KeysStopAtTheDepthLimit)
{
    std::string deep = "HKEY_USERS";
    // The limit counts the subkeys and not the root: exactly kMaxDepth parts are accepted, and one
    // more is neither written nor found.
    for (size_t i = 0; i < RegStore::kMaxDepth; ++i)
        deep += "\\k";
    reg.WriteValue(deep, "", "deep", RegValueType::String);
    EXPECT_EQ(reg.Read(deep, ""), "deep");
    reg.WriteValue(deep + "\\k", "", "deeper", RegValueType::String);
    EXPECT_EQ(reg.Read(deep + "\\k", ""), "");
    // A second object reads the file, so the limit on loading must allow the same depth as the one
    // on writing.
    EXPECT_EQ(clsRegistryObject(store).Read(deep, ""), "deep");  // and loads back
}

TEST_F(Registry, DamagedStoreIsLeftAloneAndLoadsCleanly)
{
    reg.WriteValue(kKey + "\\a\\b", "s", "text", RegValueType::String);
    reg.WriteValue(kKey + "\\c", "d", "7", RegValueType::DWORD);
    reg.WriteValue("HKEY_LOCAL_MACHINE\\x", "", "y", RegValueType::String);
    const ByteBuf good = StoreBytes();

    std::mt19937 rng(3);
    // Tries each length from an empty file to the whole one, and odd lengths also get one changed
    // byte. Beyond the full size, one extra byte is appended to the intact contents.
    for (size_t len = 0; len <= good.size() + 4; ++len) {
        ByteBuf bad(good.begin(), good.begin() + static_cast<ptrdiff_t>(std::min(len, good.size())));
        if (len > good.size())
            bad.push_back(static_cast<uint8_t>(rng()));
        else if (len % 2 && !bad.empty())
            bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        ASSERT_TRUE(File_SaveBuf(store, bad));
        RegStore s(store);
        // Some damage may still load, and then nothing more is asked. Otherwise reg must find
        // nothing, although it wrote these values itself, and its write must leave the bytes as
        // they are.
        if (!s.Load()) {
            // Unreadable: nothing is read and nothing overwrites it.
            EXPECT_EQ(reg.Read(kKey + "\\c", "d"), "");
            reg.WriteValue(kKey, "v", "1", RegValueType::String);
            EXPECT_EQ(StoreBytes(), bad);
        }
    }
}

// A store that is there but cannot be read stays as it is, however it cannot be read.
TEST_F(Registry, UnreadableStoreIsNeverReplaced)
{
    // Nothing has been written yet, so the folder is made by hand before the FIFO is put in the
    // place of the store.
    MakeDir(GetPath(store));
    ASSERT_EQ(::mkfifo(store.c_str(), 0644), 0);
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so an
    // ordinary blocking open would hang the test.
    reg.WriteValue(kKey, "v", "1", RegValueType::String);
    EXPECT_EQ(reg.Read(kKey, "v"), "");
    struct stat st {};
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    // A save that replaced the path would leave a regular file here.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
