/*
 * Checks how an OptionsData is written to an ini text and read back, down to the exact bytes.
 * Sample supplies a filled record for saving, ReadText shows the raw file, and LoadText writes
 * hand-made text and loads it. Single lines test the rules for numbers, flags, colours, comments
 * and code pages, and the Ini helpers are then tested by themselves. Each test works in its own
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "services/files.h"
#include "services/options.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

// Returns the bytes unconverted, so the line ends and the encoding take part in the comparison.
std::string ReadText(const std::string& path)
{
    ByteBuf buf;
    File_LoadBuf(path, buf);
    return std::string(buf.begin(), buf.end());
}

// Replaces the whole Options.ini on each call, so options not named in text come back with their
// defaults.
OptionsData LoadText(const TempDir& dir, const std::string& text)
{
    File_SaveBuf(dir / "Options.ini", ByteBuf(text.begin(), text.end()));
    return Options_Load(dir / "Options.ini");
}

// Mixes set and unset flags and uses different numbers and paths, so that two options swapped on
// saving or loading would show. The Cyrillic folder needs UTF-8 to survive.
OptionsData Sample()
{
    OptionsData o;
    o.AutoPlaySound = true;
    o.BackColor1 = 0x00123456;
    o.BackColor2 = 0x00FFFFFF;
    o.AFTColor = 0x000000FF;
    o.SoundVolume = 100;
    o.JPEGQuality = 85;
    o.ViewOnTop = true;
    o.DrawStretch = true;
    o.AssocPKG = true;
    o.AssocGI = true;
    o.AssocHAI = true;
    o.Dir = "/home/user/Игры/Driftwatch";
    o.OpenDir = "/tmp";
    o.Pack_Folder = "/data/ship;2";  // ";" is kept in a text
    o.UnPack_Folder = "/out";
    return o;
}

} // namespace

// The literal fixes order, headings, blank lines and CR LF ends, so a new option has to be added
// here too. Colours hold red in the low byte: 0x00123456 has red 56, green 34 and blue 12 and is
// written as #563412.
TEST(Options, SavesTheTwentySevenLines)
{
    TempDir dir;
    ASSERT_TRUE(Options_Save(dir / "Options.ini", Sample()));
    EXPECT_EQ(ReadText(dir / "Options.ini"),
              ";General\r\n"
              "AutoPlayAnim=False\r\n"
              "AutoPlaySound=True\r\n"
              "AFTColor=#FF0000\r\n"
              "BackColor1=#563412\r\n"
              "BackColor2=#FFFFFF\r\n"
              "SoundVolume=100\r\n"
              "JPEGQuality=85\r\n"
              "AltGAIMethod=False\r\n"
              "ViewOnTop=True\r\n"
              "ViewDrawOnly=False\r\n"
              "DrawStretch=True\r\n"
              "\r\n"
              ";Associations\r\n"
              "AFT=False\r\n"
              "GI=True\r\n"
              "GAI=False\r\n"
              "HAI=True\r\n"
              "PKG=True\r\n"
              "\r\n"
              ";Paths\r\n"
              "Dir=/home/user/Игры/Driftwatch\r\n"
              "OpenDir=/tmp\r\n"
              "Pack_Folder=/data/ship;2\r\n"
              "Pack_FileName=\r\n"
              "UnPack_FileName=\r\n"
              "UnPack_Folder=/out\r\n");
}

TEST(Options, RoundTrip)
{
    TempDir dir;
    OptionsData o = Sample();
    ASSERT_TRUE(Options_Save(dir / "Options.ini", o));
    EXPECT_EQ(Options_Load(dir / "Options.ini"), o);

    // Saved over the filled file, so anything left of the earlier contents would show up as a
    // difference.
    OptionsData zero;
    ASSERT_TRUE(Options_Save(dir / "Options.ini", zero));
    EXPECT_EQ(Options_Load(dir / "Options.ini"), zero);
}

TEST(Options, LoadsLinesByTheirRules)
{
    TempDir dir;
    // Numbers are cut to 0..100, so 250 gives 100, but ten digits are no number at all and give 0.
    // Halves round to the even neighbour: 62.5 gives 62 and 63.5 gives 64. Colours are read in
    // pairs of digits, and an incomplete or bad pair counts as 0, so #FFFFF has red and green but
    // no blue. A semicolon ends a number or flag but stays in a path, and the last of two equal
    // keys wins.
    struct Case {
        const char* text;
        bool (*check)(const OptionsData&);
    } cases[] = {
        {"soundvolume = 250 ; loud", [](const OptionsData& o) { return o.SoundVolume == 100; }},
        {"SoundVolume=-3", [](const OptionsData& o) { return o.SoundVolume == 0; }},
        {"SoundVolume=1234567890", [](const OptionsData& o) { return o.SoundVolume == 0; }},
        {"SoundVolume=abc", [](const OptionsData& o) { return o.SoundVolume == 0; }},
        {"JPEGQuality=  62.5 ", [](const OptionsData& o) { return o.JPEGQuality == 62; }},
        {"JPEGQuality=63.5;x", [](const OptionsData& o) { return o.JPEGQuality == 64; }},
        {"AutoPlayAnim=YES", [](const OptionsData& o) { return o.AutoPlayAnim; }},
        {"AutoPlayAnim=1", [](const OptionsData& o) { return o.AutoPlayAnim; }},
        {"AutoPlayAnim=true ; on", [](const OptionsData& o) { return o.AutoPlayAnim; }},
        {"AutoPlayAnim=-1", [](const OptionsData& o) { return !o.AutoPlayAnim; }},
        {"AFTColor=#00ff80", [](const OptionsData& o) { return o.AFTColor == 0x0080FF00; }},
        {"AFTColor=#FF", [](const OptionsData& o) { return o.AFTColor == 0x000000FF; }},
        {"AFTColor=#FFFFF", [](const OptionsData& o) { return o.AFTColor == 0x0000FFFF; }},
        {"AFTColor=#zz8000", [](const OptionsData& o) { return o.AFTColor == 0x00008000; }},
        {"AFTColor=FF0000", [](const OptionsData& o) { return o.AFTColor == 0; }},
        {"GI=True\nGAI=False", [](const OptionsData& o) { return o.AssocGI && !o.AssocGAI; }},
        {"Dir=/games/A;B", [](const OptionsData& o) { return o.Dir == "/games/A;B"; }},
        {"Dir = /a = b ", [](const OptionsData& o) { return o.Dir == "/a = b"; }},
        {"Dir=/first\r\nDIR=/last", [](const OptionsData& o) { return o.Dir == "/last"; }},
        {"\xEF\xBB\xBFOpenDir=/bom", [](const OptionsData& o) { return o.OpenDir == "/bom"; }},
        {"OpenDir=/cr\rPKG=yes", [](const OptionsData& o) { return o.OpenDir == "/cr" && o.AssocPKG; }},
        {";Dir=/comment\n[General]\n\nColour=#FFFFFF\nHAI\n=True", [](const OptionsData& o) { return o == OptionsData{}; }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(LoadText(dir, c.text))) << c.text;
}

TEST(Options, ReadsAFileThatIsNotUtf8AsWindows1251)
{
    TempDir dir;
    // "Игры" in Windows-1251, lines ended by LF alone.
    OptionsData o = LoadText(dir, "Dir=/\xC8\xE3\xF0\xFB\nUnPack_Folder=/a\x98z\nHAI=True\n");
    EXPECT_EQ(o.Dir, "/Игры");
    // Byte 98 has no character in Windows-1251 and is dropped, which leaves "/az".
    EXPECT_EQ(o.UnPack_Folder, "/az");
    EXPECT_TRUE(o.AssocHAI);
}

TEST(Options, EachLineHasItsOwnCodePage)
{
    TempDir dir;
    // A stray Latin-1 comment (not UTF-8) leaves the UTF-8 lines as they are; a line
    // brought over from Windows ("Игры" in Windows-1251) is read as Windows-1251 still.
    OptionsData o = LoadText(dir, "\xEF\xBB\xBF;caf\xE9\r\nDir=/Игры\r\nOpenDir=/\xC8\xE3\xF0\xFB\r\n"
                                  "UnPack_Folder=/Ёж\r\nPack_Folder=/caf\xE9\r\n");
    EXPECT_EQ(o.Dir, "/Игры");
    EXPECT_EQ(o.OpenDir, "/Игры");
    EXPECT_EQ(o.UnPack_Folder, "/Ёж");
    // A lone E9 is not valid UTF-8, so this line is read as Windows-1251, where that byte is the
    // Cyrillic letter and not the Latin one.
    EXPECT_EQ(o.Pack_Folder, "/cafй");
}

TEST(Options, TextThatCannotStandOnOneLineIsWrittenEmpty)
{
    TempDir dir;
    OptionsData o;
    // Written as it is, this path would add a line of its own and turn PKG on at the next load;
    // the check of AssocPKG below guards against that.
    o.Dir = "/a\r\nPKG=True";
    o.OpenDir = "/b\nc";
    // FF never occurs in UTF-8; written out, the line would come back as Windows-1251 with another
    // character.
    o.Pack_Folder = "/bad\xFF";
    o.UnPack_Folder = "/ok";
    ASSERT_TRUE(Options_Save(dir / "Options.ini", o));
    OptionsData back = Options_Load(dir / "Options.ini");
    EXPECT_EQ(back.Dir, "");
    EXPECT_EQ(back.OpenDir, "");
    EXPECT_EQ(back.Pack_Folder, "");
    EXPECT_EQ(back.UnPack_Folder, "/ok");
    EXPECT_FALSE(back.AssocPKG);
}

TEST(Options, ConversionHelpers)
{
    EXPECT_EQ(Ini_ColorText(0x00123456), "#563412");
    EXPECT_EQ(Ini_ColorText(static_cast<int32_t>(0xFF0000FF)), "#FF0000");  // high byte ignored
    EXPECT_EQ(Ini_GetKey("  a b = c "), "a b");
    EXPECT_EQ(Ini_GetValue("  a b = c = d "), "c = d");
    EXPECT_EQ(Ini_GetKey("no equals"), "");
    EXPECT_EQ(Ini_GetValue("no equals"), "");
    // Spaces before a comment go with it, but without a comment the text is left untouched,
    // trailing spaces included.
    EXPECT_EQ(Ini_CutComment("x  ; y"), "x");
    EXPECT_EQ(Ini_CutComment("x  "), "x  ");

    // Up to nine digits are accepted, with a sign, outer spaces and a fraction. Halves go to the
    // even number, so 2.5 gives 2 and 3.5 gives 4; exponents, hex and inner spaces give 0.
    const std::pair<const char*, int32_t> longs[] = {
        {"7", 7},   {" +7 ", 7}, {"-12", -12},   {"2.5", 2},         {"3.5", 4},  {"-2.5", -2},
        {".5", 0},  {"1.", 1},   {"123456789", 123456789}, {"1234567890", 0}, {"", 0},  {"-", 0},
        {"1e5", 0}, {"1.2.3", 0}, {"0x10", 0},   {"1 2", 0},
    };
    for (auto [text, want] : longs)
        EXPECT_EQ(Ini_ReadLong(text), want) << text;

    // Eight digits fill all 32 bits, so FFFFFFFF becomes -1. Nine digits give 0, and unlike in
    // Ini_ReadLong a leading space is an error.
    const std::pair<const char*, int32_t> hexes[] = {
        {"ff", 255}, {"Ff", 255}, {"FFFFFFFF", -1}, {"7fffffff", INT32_MAX}, {"123456789", 0}, {"1g", 0}, {"", 0}, {" 1", 0},
    };
    for (auto [text, want] : hexes)
        EXPECT_EQ(Ini_HexToLong(text), want) << text;
}

TEST(Options, PathBesideTheProgramOrInTheConfigFolder)
{
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    // The folder exists, which is enough here: no Options.ini has to lie in it yet.
    EXPECT_EQ(Options_Path(dir.path()), dir / "Options.ini");
    EXPECT_EQ(Options_Path(dir / "missing"), dir / "config/tarnwick/Options.ini");
    // The config folder is made when the file is first written.
    EXPECT_TRUE(Options_Save(Options_Path(dir / "missing"), OptionsData{}));
    EXPECT_TRUE(FileExists(dir / "config/tarnwick/Options.ini"));
}

TEST(Options, SavesUnderABareFileNameInTheCurrentFolder)
{
    TempDir dir;
    // The current folder belongs to the whole process, so it is put back before any check, and the
    // results wait in locals until then.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const bool saved = Options_Save("Options.ini", Sample());
    const OptionsData back = Options_Load("Options.ini");
    std::filesystem::current_path(old);
    EXPECT_TRUE(saved);
    EXPECT_EQ(back, Sample());
}

TEST(Options, MissingOrDamagedFilesLoadCleanly)
{
    TempDir dir;
    EXPECT_EQ(Options_Load(dir / "missing"), OptionsData{});
    EXPECT_EQ(Options_Load(""), OptionsData{});
    EXPECT_FALSE(Options_Save("", OptionsData{}));

    ASSERT_TRUE(Options_Save(dir / "Options.ini", Sample()));
    const std::string good = ReadText(dir / "Options.ini");
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // Keeps 0 to size - 1 bytes, then overwrites up to eight of them; an empty text is passed
        // over because the modulo would divide by zero.
        std::string bad = good.substr(0, rng() % good.size());
        for (int flips = 0; flips < 8 && !bad.empty(); ++flips)
            bad[rng() % bad.size()] = static_cast<char>(rng());
        OptionsData o = LoadText(dir, bad);
        // What damaged text loads as is left open, but both numbers must stay within their range.
        EXPECT_GE(o.SoundVolume, 0);
        EXPECT_LE(o.SoundVolume, 100);
        EXPECT_GE(o.JPEGQuality, 0);
        EXPECT_LE(o.JPEGQuality, 100);
    }
}
