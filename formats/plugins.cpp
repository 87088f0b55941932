#include "formats/plugins.h"

#include <algorithm>
#include <cerrno>

#include "formats/aft.h"
#include "formats/gai.h"
#include "formats/gi_decode.h"
#include "formats/hai.h"
#include "formats/win_read.h"
#include "platform/graphics/vxgf.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/options.h"
#include "services/sound.h"
#include "services/work.h"

namespace {

// The GAI's background picture: the same name with ".gi" in any case, in the same folder.
// refusal tells why one there was too large to be read.
ImageBuf Background(const std::string& path, std::string& refusal)
{
    const std::string folder = GetPath(path);
    const std::string base = folder + (folder.empty() || folder.ends_with('/') ? "" : "/") + GetFileTitle(path) + ".";
    for (const char* ext : {"GI", "gi", "Gi", "gI"})
        if (FileExists(base + ext))
            return GI_LoadFile(base + ext, &refusal);
    return {};
}

// The first refusal the record meets is the one told.
void Tell(PluginData& rec, const std::string& refusal)
{
    if (rec.Error.empty())
        rec.Error = refusal;
}

// The distinct pictures of a record's frames: empty GAI frames share one.
std::vector<int32_t> Pictures(const PluginData& rec)
{
    if (rec.Kind != PluginKind::Pictures)
        return {};
    const auto n = static_cast<ptrdiff_t>(std::clamp<size_t>(rec.Count, 0, rec.Handles.size()));
    std::vector<int32_t> own(rec.Handles.begin(), rec.Handles.begin() + n);
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    return own;
}

} // namespace

PluginData Plugin_OpenFile(const std::string& path)
{
    const FileType type = GetFileType(path);
    // A sound plays from its file: it is never loaded whole.
    if (type == FileType::Sound)
        return WIN_ReadSoundFile(path);
    // The background first: its file's bytes are let go before the GAI's are read.
    std::string backRefusal;
    ImageBuf background = type == FileType::GAI ? Background(path, backRefusal) : ImageBuf{};
    ByteBuf buf;
    int error = 0;
    File_LoadBuf(path, buf, &error);
    PluginData rec = type == FileType::GAI ? GAI_ToPreview(buf, background, 0) : Plugin_OpenBuf(buf);
    Tell(rec, TooLargeText(error));
    Tell(rec, backRefusal);
    return rec;
}

PluginData Plugin_OpenBuf(const ByteBuf& buf)
{
    switch (GetBufType(buf)) {
    case FileType::BMP:
        return WIN_ReadBMP(buf);
    case FileType::JPEG:
        return WIN_ReadJPEG(buf);
    case FileType::PNG:
        return WIN_ReadPNG(buf);
    case FileType::PSD:
        return WIN_ReadPSD(buf);
    case FileType::DDS:
        return WIN_ReadDDS(buf);
    case FileType::AFT:
        return AFT_ToPreview(buf, g_Options.AFTColor);
    case FileType::GI:
        return GI_ToPreview(buf, 0);
    case FileType::GAI: {
        ImageBuf background;
        return GAI_ToPreview(buf, background, 0);
    }
    case FileType::HAI:
        return HAI_ToPreview(buf);
    case FileType::Sound:
        return WIN_ReadSoundBuf(buf);
    default: // too short, packed block, packed chunk
        return {};
    }
}

PluginData Plugin_OpenEntry(int32_t pkg, const PKG_Item& item, ByteBuf& buf)
{
    buf.clear();
    int fd = -1;
    int64_t offset = 0;
    if (item.Size >= 4 && PKG_StoredPlace(pkg, item, fd, offset) && PKG_ReadStored(pkg, buf, item.Offset, 4) &&
        GetBufType(buf) == FileType::Sound) {
        buf.clear();
        return WIN_ReadSoundShared(fd, offset, item.Size);
    }
    // Refused before it is read, as a file is.
    if (item.Size > Memory_Left()) {
        PluginData rec = EmptyPluginData();
        rec.Error = TooLargeText(ENOMEM);
        return rec;
    }
    if (!PKG_ReadData(pkg, buf, item)) {
        buf.clear();
        return EmptyPluginData();
    }
    return GetBufType(buf) == FileType::Sound ? WIN_TakeSoundBuf(buf) : Plugin_OpenBuf(buf);
}

void Plugin_Free(PluginData& rec)
{
    if (rec.Count == 0)
        return;
    if (rec.Kind == PluginKind::Pictures) {
        for (const int32_t dib : Pictures(rec))
            VXGF_DIB_Free(dib);
    } else if (rec.Kind == PluginKind::Sound && !rec.Handles.empty()) {
        Sound_Close(static_cast<HSTREAM>(rec.Handles[0]));
    }
    rec.Kind = PluginKind::Empty;
    rec.FormatName.clear();
    rec.Info.clear();
    rec.Info2.clear();
    rec.Error.clear();
    rec.Count = 0;
    rec.Handles.clear();
    rec.FrameTypes.clear();
}

int64_t Plugin_Bytes(const PluginData& rec)
{
    int64_t bytes = 0;
    for (const int32_t dib : Pictures(rec))
        bytes += int64_t{VXGF_DIB_GetWidth(dib)} * VXGF_DIB_GetHeight(dib) * 4;
    return bytes;
}
