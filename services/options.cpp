/*
 * Loads and saves the settings file, driven by one table, kLines, that ties each key to a member
 * of OptionsData. Loading splits the text into lines, looks each key up in the table and parses
 * the value by its kind; saving walks the same table in order, so both sides agree on names and
 * formats. The Ini_ helpers do the conversions between text and value.
 */
#include "services/options.h"

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "services/buffers.h"
#include "services/files.h"
#include "services/places.h"

// Options_Load returns a fresh record and Options_Save takes one as an argument, so neither
// touches this instance; the caller does the assignment.
OptionsData g_Options;

namespace {

// Decides which member pointer of a Line is set and how its value is parsed and written.
enum class Kind { Title, Bool, Colour, Number, Text };

// One line of the file: a title line (key is the whole line) or a setting.
struct Line {
    const char* key;
    Kind kind = Kind::Title;
    // At most one of the three pointers is set, matching kind: flag for Bool, number for Colour
    // and Number, text for Text. Using another would dereference a null member pointer.
    bool OptionsData::*flag = nullptr;
    int32_t OptionsData::*number = nullptr;
    std::string OptionsData::*text = nullptr;

    // Not explicit, so that a bare string in kLines becomes a title line.
    Line(const char* title) : key(title) {}
    Line(const char* k, bool OptionsData::*f) : key(k), kind(Kind::Bool), flag(f) {}
    // Colours and plain numbers are both int32_t members, so the kind has to be given.
    Line(const char* k, int32_t OptionsData::*n, Kind how) : key(k), kind(how), number(n) {}
    Line(const char* k, std::string OptionsData::*t) : key(k), kind(Kind::Text), text(t) {}
};

// The file's 27 lines in their order.
const Line kLines[] = {
    ";General",
    {"AutoPlayAnim", &OptionsData::AutoPlayAnim},
    {"AutoPlaySound", &OptionsData::AutoPlaySound},
    {"AFTColor", &OptionsData::AFTColor, Kind::Colour},
    {"BackColor1", &OptionsData::BackColor1, Kind::Colour},
    {"BackColor2", &OptionsData::BackColor2, Kind::Colour},
    {"SoundVolume", &OptionsData::SoundVolume, Kind::Number},
    {"JPEGQuality", &OptionsData::JPEGQuality, Kind::Number},
    {"AltGAIMethod", &OptionsData::AltGAIMethod},
    {"ViewOnTop", &OptionsData::ViewOnTop},
    {"ViewDrawOnly", &OptionsData::ViewDrawOnly},
    {"DrawStretch", &OptionsData::DrawStretch},
    "",
    ";Associations",
    {"AFT", &OptionsData::AssocAFT},
    {"GI", &OptionsData::AssocGI},
    {"GAI", &OptionsData::AssocGAI},
    {"HAI", &OptionsData::AssocHAI},
    {"PKG", &OptionsData::AssocPKG},
    "",
    ";Paths",
    {"Dir", &OptionsData::Dir},
    {"OpenDir", &OptionsData::OpenDir},
    {"Pack_Folder", &OptionsData::Pack_Folder},
    {"Pack_FileName", &OptionsData::Pack_FileName},
    {"UnPack_FileName", &OptionsData::UnPack_FileName},
    {"UnPack_Folder", &OptionsData::UnPack_Folder},
};

// Changes only A to Z; the bytes of multi-byte UTF-8 characters lie outside that range and pass
// through intact.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsValidUtf8(const std::string& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* end = p + s.size();
    while (p < end) {
        unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int more;
        uint32_t cp;
        // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid; the test also keeps the loop below
        // inside the string.
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            cp = cp << 6 | (p[i] & 0x3F);
        }
        p += more;
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) ||
            cp > 0x10FFFF)
            return false;
    }
    return true;
}

std::string Cp1251ToUtf8(const std::string& in)
{
    iconv_t cd = ::iconv_open("UTF-8", "CP1251");
    // Without a converter the bytes are kept as they are.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    std::string out(in.size() * 3, '\0');  // no Windows-1251 character takes more than 3 bytes
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char* dst = out.data();
    size_t room = out.size();
    // iconv moves src and dst as it converts, so after a rejected byte is skipped the next call
    // resumes right behind it.
    while (left > 0 && ::iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1)) {
        if (errno != EILSEQ && errno != EINVAL)
            break;
        ++src;  // the one unassigned byte (0x98) is dropped
        --left;
    }
    ::iconv_close(cd);
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

// A text that cannot stand on one line of a UTF-8 file is written empty.
std::string TextForFile(const std::string& s)
{
    // A line break inside a value would be read back as the start of another line, possibly as
    // another setting.
    if (s.find_first_of("\r\n") != std::string::npos || !IsValidUtf8(s))
        return "";
    return s;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An optional sign, decimal digits and an optional fraction, with at least one digit.
bool IsDecimal(const std::string& s)
{
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    bool digit = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digit = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // Rejects a lone sign, a lone point and the empty string, while ".5" and "5." pass.
    return digit;
}

} // namespace

// Only the space character counts; tabs stay.
std::string TrimSpaces(const std::string& s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string Options_Path(const std::string& programDir)
{
    // FixPath removes the doubled slash that results when programDir already ends in one, as "/"
    // does.
    if (!programDir.empty() && ::access(programDir.c_str(), W_OK) == 0)
        return FixPath(programDir + "/Options.ini");
    std::string dir = AppConfigDir();
    // An empty result means that there is no place for the file.
    return dir.empty() ? "" : dir + "/Options.ini";
}

OptionsData Options_Load(const std::string& path)
{
    OptionsData o;
    ByteBuf buf;
    if (File_LoadBuf(path, buf) == 0)
        return o;
    std::string text(buf.begin(), buf.end());
    // Left in place, the byte order mark would become part of the first line's key and keep it
    // from matching.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);

    size_t pos = 0;
    while (pos < text.size()) {
        // CR LF, LF and CR all end a line; the empty lines between them are skipped anyway.
        size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Line by line, so one stray byte (a Latin-1 comment) cannot garble the other values.
        if (!IsValidUtf8(line))
            line = Cp1251ToUtf8(line);

        // Titles and empty lines have no "=" and so no key. A commented-out setting such as
        // ";GI=True" has the key ";gi", which matches nothing.
        const std::string key = Lower(Ini_GetKey(line));
        if (key.empty())
            continue;
        for (const Line& l : kLines) {
            if (l.kind == Kind::Title || Lower(l.key) != key)
                continue;
            const std::string value = Ini_GetValue(line);
            // Assigns straight into the record, so when a key occurs twice the later line wins,
            // and a key that is absent keeps its default.
            switch (l.kind) {
            case Kind::Bool: o.*l.flag = Ini_ReadBool(Ini_CutComment(value)); break;
            case Kind::Colour: o.*l.number = Ini_ReadColor(Ini_CutComment(value)); break;
            case Kind::Number: o.*l.number = Ini_ReadLong(Ini_CutComment(value)); break;
            // ";" is a legal character in a folder name, and our own file never puts a comment after a value.
            case Kind::Text: o.*l.text = value; break;
            case Kind::Title: break;
            }
            break;
        }
    }
    // Hand-edited values may be out of range: 250 becomes 100 and -5 becomes 0.
    o.SoundVolume = std::clamp(o.SoundVolume, 0, 100);
    o.JPEGQuality = std::clamp(o.JPEGQuality, 0, 100);
    return o;
}

// Builds the whole text in memory first, then makes the folder and hands everything to
// File_SaveBuf in one go. Comments and unknown keys of an existing file are not carried over.
bool Options_Save(const std::string& path, const OptionsData& options)
{
    std::string out;
    for (const Line& l : kLines) {
        out += l.key;
        switch (l.kind) {
        case Kind::Title: break;
        case Kind::Bool: out += "=" + Ini_BoolText(options.*l.flag); break;
        case Kind::Colour: out += "=" + Ini_ColorText(options.*l.number); break;
        case Kind::Number: out += "=" + std::to_string(options.*l.number); break;
        case Kind::Text: out += "=" + TextForFile(options.*l.text); break;
        }
        out += "\r\n";
    }
    // A bare file name lies in the current folder: there is no folder to make.
    const std::string folder = GetPath(path);
    if (!folder.empty() && !MakeDir(folder))
        return false;
    return File_SaveBuf(path, ByteBuf(out.begin(), out.end()));
}

std::string Ini_GetKey(const std::string& line)
{
    size_t eq = line.find('=');
    return eq == std::string::npos ? "" : TrimSpaces(line.substr(0, eq));
}

// Splits at the first "=", as Ini_GetKey does, so a path that contains "=" itself is kept whole.
std::string Ini_GetValue(const std::string& line)
{
    size_t eq = line.find('=');
    return eq == std::string::npos ? "" : TrimSpaces(line.substr(eq + 1));
}

std::string Ini_CutComment(const std::string& value)
{
    size_t semi = value.find(';');
    if (semi == std::string::npos)
        return value;
    std::string s = value.substr(0, semi);
    // Drops the spaces before the comment: "True ; note" gives "True". When only spaces remain,
    // npos + 1 wraps to 0 and everything is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Any other text, including an empty one, reads as false.
bool Ini_ReadBool(const std::string& value)
{
    const std::string v = Lower(value);
    return v == "yes" || v == "true" || v == "1";
}

std::string Ini_BoolText(bool flag) { return flag ? "True" : "False"; }

int32_t Ini_ReadLong(const std::string& value)
{
    const std::string v = TrimSpaces(value);
    // At most nine characters pass, so the largest value is 999999999 and the conversion to
    // int32_t cannot overflow.
    if (v.empty() || v.size() >= 10 || !IsDecimal(v))
        return 0;
    // Not strtod: the decimal point must not follow the user's locale.
    double number = 0;
    // from_chars accepts a minus but no plus, so a leading plus is stepped over. RoundEven then
    // makes 2.5 into 2 and 3.5 into 4.
    std::from_chars(v.data() + (v[0] == '+'), v.data() + v.size(), number);
    return RoundEven(number);
}

int32_t Ini_ReadColor(const std::string& value)
{
    const std::string v = TrimSpaces(value);
    if (!v.starts_with('#'))
        return 0;
    int32_t colour = 0;
    // Reads the pairs as red, green, blue and puts red in the lowest byte: "#FF8000" gives 0xFF +
    // 0x8000 = 0x0080FF. A pair that is missing or incomplete adds nothing, so "#FF" gives 0xFF.
    for (size_t i = 0; i < 3; ++i)
        if (v.size() > 2 * i + 2)
            colour += Ini_HexToLong(v.substr(2 * i + 1, 2)) << (8 * i);
    return colour;
}

std::string Ini_ColorText(int32_t colour) { return "#" + Ini_ColorHex(colour); }

// The reverse of Ini_ReadColor, without the "#": 0x0080FF gives "FF8000". The top byte is ignored.
std::string Ini_ColorHex(int32_t colour)
{
    const auto c = static_cast<uint32_t>(colour);
    // Six digits and the terminating null; masking each part to one byte keeps it at two digits.
    char hex[7];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return hex;
}

int32_t Ini_HexToLong(const std::string& digits)
{
    // Eight digits are the most that fit 32 bits. Checking each character matters because strtoul
    // itself would accept leading spaces, a sign or "0x", and would stop quietly at a bad
    // character.
    if (digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), IsHexDigit))
        return 0;
    return digits.empty() ? 0 : static_cast<int32_t>(std::strtoul(digits.c_str(), nullptr, 16));
}
