/*
 * Turns encoded pictures and sounds into preview records. A picture's dimensions are checked
 * against memory before its decoder runs, and the resulting DIB handle goes into the record.
 * Sounds are opened from a buffer, a path or a range of an open file, then named from their first
 * four bytes. Either way Count becomes 1 only for a non-zero handle, so a failure leaves a record
 * of Count 0.
 */
#include "formats/win_read.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/fileio/read.h"
#include "formats/imagebuf.h"
#include "platform/graphics/vxgf.h"
#include "services/sound.h"

namespace {

PluginData ReadPicture(const ByteBuf& buf, HDIB (*read)(const uint8_t*, size_t), const char* name)
{
    PluginData rec;
    int32_t w = 0, h = 0;
    // Dimensions that can't be read or fail Dib_SizeOk skip the memory check and are left to the
    // decoder. The product is 64-bit because 30000 x 30000 x 4 is 3,600,000,000, past int32_t.
    if (VXGF_PictureSize(buf.data(), buf.size(), w, h) && Dib_SizeOk(w, h) &&
        !ImageBuf_Fits(int64_t{w} * h * 4, rec.Error))
        return rec;
    rec.Handles.push_back(read(buf.data(), buf.size()));
    if (rec.Handles[0] != 0) {
        rec.FormatName = name;
        rec.Count = 1;
    }
    return rec;
}

using First4 = std::array<char, 4>;

// The first four bytes, padded with zeros.
First4 FirstBytes(const std::vector<uint8_t>& bytes)
{
    First4 first4 = {};
    std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), 4), first4.begin());
    return first4;
}

// Any sound the library accepts is named by its first bytes alone.
PluginData SoundRecord(HSTREAM stream, const First4& first4)
{
    PluginData rec;
    // A failed open still stores its 0, but Count stays 0, so Plugin_Free returns before
    // Sound_Close.
    rec.Handles.push_back(static_cast<int32_t>(stream));
    if (stream != 0) {
        rec.Kind = PluginKind::Sound;
        rec.FormatName = std::memcmp(first4.data(), "RIFF", 4) == 0 ? "WAV" : "MP3";
        rec.Info = std::to_string(Sound_GetFreq(stream));
        rec.Count = 1;
    }
    return rec;
}

} // namespace

PluginData WIN_ReadBMP(const ByteBuf& buf) { return ReadPicture(buf, VXGF_Read_BMP, "BMP"); }
PluginData WIN_ReadJPEG(const ByteBuf& buf) { return ReadPicture(buf, VXGF_Read_JPEG, "JPG"); }
PluginData WIN_ReadPNG(const ByteBuf& buf) { return ReadPicture(buf, VXGF_Read_PNG, "PNG"); }
PluginData WIN_ReadPSD(const ByteBuf& buf) { return ReadPicture(buf, VXGF_Read_PSD, "PSD"); }
PluginData WIN_ReadDDS(const ByteBuf& buf) { return ReadPicture(buf, VXGF_Read_DDS, "DDS"); }

PluginData WIN_ReadSoundBuf(const ByteBuf& buf) { return SoundRecord(Sound_OpenBuf(buf, 0), FirstBytes(buf)); }

PluginData WIN_ReadSoundFile(const std::string& path)
{
    HSTREAM stream = Sound_OpenFile(path);
    std::vector<uint8_t> head;
    FileIO_Read(path, head, 0, 4);
    return SoundRecord(stream, FirstBytes(head));
}

PluginData WIN_TakeSoundBuf(ByteBuf& buf)
{
    // Copied first, since Sound_TakeBuf takes the buffer over.
    const First4 first4 = FirstBytes(buf);
    return SoundRecord(Sound_TakeBuf(buf), first4);
}

PluginData WIN_ReadSoundShared(int fd, int64_t offset, int64_t length)
{
    First4 first4 = {};
    // pread leaves the descriptor's file position alone; fewer than 4 bytes read means no stream
    // is opened.
    const bool read = ::pread(fd, first4.data(), first4.size(), static_cast<off_t>(offset)) == 4;
    return SoundRecord(read ? Sound_OpenShared(fd, offset, length) : 0, first4);
}
