/*
 * Decodes the embedded pictures by name into g_dibIcons. A name's position in the table is its
 * icon index, so the table and IconDibIndex must keep the same order.
 */
#include "services/ui/res_icons.h"

#include "resources/resources.h"

HDIB g_dibIcons[kIconCount] = {};

void LoadResIconsFrom(const std::function<std::vector<uint8_t>(const std::string&)>& load)
{
    static const char* const kNames[kIconCount] = {
        "DRIVE_T2", "DRIVE_T3", "DRIVE_T4", "DRIVE_T5", "DRIVE_T6", "FOLDER", "FOLDERUP", "GI",
        "GAI",      "HAI",      "AFT",      "PKG",      "BMP",      "JPG",    "PNG",      "PSD",
        "DDS",      nullptr,    "WAV",      "TXT",      "NULL",     "MAIN",   "LOGO"};
    for (int32_t i = 0; i < kIconCount; ++i) {
        // The empty entry is the MP3 slot, filled one pass later with the WAV handle.
        if (!kNames[i])
            continue;
        const std::vector<uint8_t> bytes = load(kNames[i]);
        g_dibIcons[i] = VXGF_Read_PNG(bytes.data(), bytes.size());
        if (i == kIconWAV)
            g_dibIcons[kIconMP3] = g_dibIcons[kIconWAV];
    }
}

void LoadResIcons() { LoadResIconsFrom(LoadResData); }
