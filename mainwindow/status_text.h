// The texts of the status line, from the preview record. The viewer puts them in its
// labels (Info_Show*); they are built here so that the browser views and the DAT
// editor write the same object and size texts.
#pragma once

#include <cstdint>
#include <string>

#include "formats/filetype.h"

// lblInfo: "Тип: GI  |  Тип фрейма: 3", "Тип: WAV  |  Частота: 44100 Hz". The frame
// type part is left out for a frame the record has no type for. An animation not read
// whole adds "  |  Показано кадров: 256 из 600".
std::string Info_TypeText(const PluginData& file, int32_t curFrame);
// Why the frames cannot be saved or passed on as the whole animation: "Only 256 of 600
// frames are loaded."; "" when the record holds every frame of its file.
std::string Info_CutMessage(const PluginData& file);
// lblSize: "|  640 x 480" for a frame of a picture file, else "|".
std::string Info_SizeText(const PluginData& file, int32_t frame);
// lblFrames: "|  Кадр: 3 / 24" from the slider for two or more frames, "|  Кадр: 1"
// for one picture, else "|".
std::string Info_FramesText(const PluginData& file, int32_t sliderValue, int32_t sliderMax);
// lblZoom: "|  100%" for a picture file, else "|".
std::string Info_ZoomText(const PluginData& file, int32_t zoom);
// lblFiles: " Объектов: 12".
std::string Info_FileCountText(int64_t count);
// lblFiles with a size: " Объектов: 12  |  Размер: 345 Кб". Sizes of 1 GiB and more
// stay in Мб (3 GiB is "3072 Мб").
std::string Info_FileSizeText(int64_t size, int64_t count);
