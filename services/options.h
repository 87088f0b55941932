// The settings record and its file Options.ini.
#pragma once

#include <cstdint>
#include <string>

struct OptionsData {
    bool AutoPlayAnim = false;
    bool AutoPlaySound = false;
    int32_t BackColor1 = 0;  // colours are 0x00BBGGRR
    int32_t BackColor2 = 0;
    int32_t AFTColor = 0;
    int32_t SoundVolume = 0;  // 0 to 100
    int32_t JPEGQuality = 0;  // 0 to 100
    bool AltGAIMethod = false;
    bool ViewOnTop = false;
    bool ViewDrawOnly = false;
    bool DrawStretch = false;
    bool AssocPKG = false;
    bool AssocGI = false;
    bool AssocGAI = false;
    bool AssocHAI = false;
    bool AssocAFT = false;
    std::string Dir;
    std::string OpenDir;
    std::string Pack_Folder;
    std::string Pack_FileName;
    std::string UnPack_FileName;
    std::string UnPack_Folder;

    bool operator==(const OptionsData&) const = default;
};

// The program's settings, the one instance.
extern OptionsData g_Options;

// Options.ini in programDir when that folder is writable, else in the user's config folder.
std::string Options_Path(const std::string& programDir);

// The file's settings over a record of zeroes; a missing or unreadable file gives the zero record.
// The file is UTF-8; a line that is not is read as Windows-1251 (a file brought over from Windows).
OptionsData Options_Load(const std::string& path);

// Writes the 27 lines (UTF-8, CR LF), creating the folder when needed. False when it could not,
// errno telling why.
bool Options_Save(const std::string& path, const OptionsData& options);

std::string Ini_GetKey(const std::string& line);
std::string Ini_GetValue(const std::string& line);
std::string Ini_CutComment(const std::string& value);
bool Ini_ReadBool(const std::string& value);
std::string Ini_BoolText(bool flag);
int32_t Ini_ReadLong(const std::string& value);
int32_t Ini_ReadColor(const std::string& value);
std::string Ini_ColorText(int32_t colour);
std::string Ini_ColorHex(int32_t colour);
int32_t Ini_HexToLong(const std::string& digits);

// The text without leading and trailing spaces.
std::string TrimSpaces(const std::string& s);
