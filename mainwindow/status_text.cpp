/*
 * Builds the status line's texts from the preview record, the language strings and the caller's
 * numbers, keeping no state. HasPictures decides whether size and zoom apply, and a part that does
 * not apply becomes a bare "|". IsCut serves both the type text and the message, so the two agree
 * on when frames are missing.
 */
#include "mainwindow/status_text.h"

#include "platform/graphics/vxgf.h"
#include "services/language.h"

namespace {

bool HasPictures(const PluginData& file)
{
    return file.Kind == PluginKind::Pictures && file.Count >= 1;
}

// 600 frames in the file with 256 loaded is cut; equal counts, or a FramesInFile of 0, are not.
bool IsCut(const PluginData& file) { return HasPictures(file) && file.FramesInFile > file.Count; }

}  // namespace

std::string Info_TypeText(const PluginData& file, int32_t curFrame)
{
    std::string text;
    if (!file.FormatName.empty())
        text = g_sLang_Type + file.FormatName;
    // An empty Info drops the frame type as well as the frequency, though only the frequency
    // prints it.
    if (!file.Info.empty() && file.Kind == PluginKind::Pictures) {
        if (curFrame >= 0 && static_cast<size_t>(curFrame) < file.FrameTypes.size())
            text += "  |  " + g_sLang_FrameType + std::to_string(file.FrameTypes[static_cast<size_t>(curFrame)]);
    }
    if (!file.Info.empty() && file.Kind == PluginKind::Sound)
        text += "  |  " + g_sLang_Frequency + file.Info + " Hz";
    if (IsCut(file))
        text += "  |  Показано кадров: " + std::to_string(file.Count) + " из " + std::to_string(file.FramesInFile);
    return text;
}

std::string Info_CutMessage(const PluginData& file)
{
    if (!IsCut(file))
        return "";
    return "Only " + std::to_string(file.Count) + " of " + std::to_string(file.FramesInFile) + " frames are loaded.";
}

std::string Info_SizeText(const PluginData& file, int32_t frame)
{
    // The bound is the handle list itself, not Count, since that list is what gets indexed.
    if (!HasPictures(file) || frame < 0 || static_cast<size_t>(frame) >= file.Handles.size())
        return "|";
    const HDIB dib = file.Handles[static_cast<size_t>(frame)];
    return "|  " + std::to_string(VXGF_DIB_GetWidth(dib)) + " x " + std::to_string(VXGF_DIB_GetHeight(dib));
}

std::string Info_FramesText(const PluginData& file, int32_t sliderValue, int32_t sliderMax)
{
    // The slider counts from 0, so 2 with a maximum of 23 gives "3 / 24". Widening first keeps the
    // + 1 from overflowing at the largest int32_t.
    if (file.Count >= 2)
        return "|  " + g_sLang_Frame + std::to_string(static_cast<int64_t>(sliderValue) + 1) + " / " +
               std::to_string(static_cast<int64_t>(sliderMax) + 1);
    if (file.Count == 1 && file.Kind != PluginKind::Sound)
        return "|  " + g_sLang_Frame + std::to_string(file.Count);
    return "|";
}

std::string Info_ZoomText(const PluginData& file, int32_t zoom)
{
    if (!HasPictures(file))
        return "|";
    return "|  " + std::to_string(zoom) + "%";
}

std::string Info_FileCountText(int64_t count)
{
    return " " + g_sLang_Objects + std::to_string(count);
}

std::string Info_FileSizeText(int64_t size, int64_t count)
{
    int64_t value = size;
    std::string unit = " " + g_sLang_Bytes;
    // The larger unit is tested first, and division drops the fraction: 1536 bytes show as 1, and
    // 1048575 as 1023 in the smaller unit.
    if (size >= 1048576) {
        value = size / 1024 / 1024;
        unit = " " + g_sLang_MB;
    } else if (size >= 1024) {
        value = size / 1024;
        unit = " " + g_sLang_KB;
    }
    return Info_FileCountText(count) + "  |  " + g_sLang_Size + std::to_string(value) + unit;
}
