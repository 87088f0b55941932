// The program's small pictures, decoded once at start into DIBs kept for the whole run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/vxgf.h"

enum IconDibIndex : int32_t {
    kIconDriveT2,  // drive types as the file list counts them: index = type - 2
    kIconDriveT3,
    kIconDriveT4,
    kIconDriveT5,
    kIconDriveT6,
    kIconFolder,
    kIconFolderUp,
    kIconGI,
    kIconGAI,
    kIconHAI,
    kIconAFT,
    kIconPKG,
    kIconBMP,
    kIconJPG,
    kIconPNG,
    kIconPSD,
    kIconDDS,
    kIconMP3,  // the same handle as kIconWAV
    kIconWAV,
    kIconTXT,
    kIconNULL,
    kIconMAIN,
    kIconLOGO,
    kIconCount
};

// All 0 until LoadResIcons; never freed.
extern HDIB g_dibIcons[kIconCount];

// Fills g_dibIcons from the embedded pictures. A picture that does not decode is stored as 0.
void LoadResIcons();
// As LoadResIcons, with the bytes of each picture from load (for tests).
void LoadResIconsFrom(const std::function<std::vector<uint8_t>(const std::string&)>& load);
