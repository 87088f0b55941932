// The kind of a file by its first bytes, and the preview record every reader fills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/buffers.h"

enum class FileType : int32_t {
    TooShort = -1,  // a buffer of fewer than 4 bytes
    BMP = 0,
    JPEG = 1,
    PNG = 2,
    PSD = 3,
    AFT = 4,
    GI = 5,
    GAI = 6,
    HAI = 7,
    Sound = 8,  // RIFF, and anything not recognised
    PackedBlock = 9,   // "ZL01"
    PackedChunk = 10,  // "ZL02"
    DDS = 11,
};

enum class PluginKind : int32_t { Empty = -1, Pictures = 0, Sound = 1 };

// A decoded, previewable file. It owns its handles until Plugin_Free; a record that no
// reader filled has Kind Pictures and Count 0, and Count 0 means nothing to show.
struct PluginData {
    PluginKind Kind = PluginKind::Pictures;
    std::string FormatName;  // "BMP", "JPG", "PNG", "PSD", "DDS", "GI", "GAI", "HAI", "AFT", "WAV", "MP3"
    std::string Info;        // GI frame type, or the sound's sample frequency
    std::string Info2;
    int32_t Count = 0;
    // A GAI's frames in the file: more than Count when not all could be read (memory, abort).
    int32_t FramesInFile = 0;
    std::vector<int32_t> Handles;     // one DIB a frame, or the sound stream
    std::vector<int32_t> FrameTypes;  // GI frame type of each frame (GI and GAI only)
    // Why the file, or a part of it, could not be held ("Not enough memory: ..."); "" when nothing was refused.
    std::string Error;
};

// The record of no file, as Plugin_Free leaves it.
inline PluginData EmptyPluginData()
{
    PluginData d;
    d.Kind = PluginKind::Empty;
    return d;
}

// From the first 4 bytes of the file; bytes past the end of a shorter file (or of
// one that cannot be read) count as 0. Never TooShort.
FileType GetFileType(const std::string& path);
// TooShort for fewer than 4 bytes, else from bytes 0 to 3.
FileType GetBufType(const ByteBuf& buf);
