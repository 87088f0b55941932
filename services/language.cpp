/*
 * Holds the interface texts as global strings and fills them with fixed Russian wording. The
 * strings start out empty, so Lang_Init has to run before any of them is shown. Nothing here
 * guards them afterwards: they are plain mutable globals, and another Lang_Init puts the wording
 * back.
 */
#include "services/language.h"

// Each definition pairs with an extern in language.h and an assignment in Lang_SetDefaults.
// Without the assignment the text stays empty, with no error from compiler or linker.
std::string g_sLang_Objects;
std::string g_sLang_Size;
std::string g_sLang_Memory;
std::string g_sLang_FreeMemory;
std::string g_sLang_AllFiles;
std::string g_sLang_JPGFiles;
std::string g_sLang_PNGFiles;
std::string g_sLang_PNGGIFiles;
std::string g_sLang_GIFiles;
std::string g_sLang_GAIFiles;
std::string g_sLang_PKGArchives;
std::string g_sLang_DATFiles;
std::string g_sLang_Bytes;
std::string g_sLang_KB;
std::string g_sLang_MB;
std::string g_sLang_Type;
std::string g_sLang_FrameType;
std::string g_sLang_Frequency;
std::string g_sLang_Frame;
std::string g_sLang_SavingPNG;
std::string g_sLang_UnPackerBusy;
std::string g_sLang_CreatingGI;
std::string g_sLang_Frames;
std::string g_sLang_AddingFrames;
std::string g_sLang_GAIHasErrors;
std::string g_sLang_Errors;
std::string g_sLang_FilesNotAdded;
std::string g_sLang_ErrStartX;
std::string g_sLang_ErrStartY;
std::string g_sLang_ErrWidth;
std::string g_sLang_ErrHeight;
std::string g_sLang_ErrHorizontal;
std::string g_sLang_ErrVertical;
std::string g_sLang_ErrType4Width;
std::string g_sLang_ErrType4Height;
std::string g_sLang_GAIBox;
std::string g_sLang_ErrGAIBox;
std::string g_sLang_GAIBoxRefused;
std::string g_sLang_GIBoxRefused;
std::string g_sLang_FrameN;
std::string g_sLang_ErrorCount;

namespace {

void Lang_SetDefaults()
{
    // Labels that end in a colon and a space are ready for a value to be appended directly; the
    // space is part of the text.
    g_sLang_Objects = "Объектов: ";
    g_sLang_Size = "Размер: ";
    // Unlike its neighbours this one has no space after the colon.
    g_sLang_Memory = "Память:";
    g_sLang_FreeMemory = "Свободно памяти: ";
    g_sLang_AllFiles = "Все файлы";
    g_sLang_JPGFiles = "JPG файлы";
    g_sLang_PNGFiles = "PNG файлы";
    g_sLang_PNGGIFiles = "PNG и GI файлы";
    g_sLang_GIFiles = "GI файлы";
    g_sLang_GAIFiles = "GAI файлы";
    g_sLang_PKGArchives = "PKG архивы";
    g_sLang_DATFiles = "DAT файлы";
    // The units carry no leading space, so code that joins one to a number has to supply it.
    g_sLang_Bytes = "байт";
    g_sLang_KB = "Кб";
    g_sLang_MB = "Мб";
    g_sLang_Type = "Тип: ";
    g_sLang_FrameType = "Тип фрейма: ";
    g_sLang_Frequency = "Частота: ";
    g_sLang_Frame = "Кадр: ";
    g_sLang_SavingPNG = "Сохранение в PNG: ";
    g_sLang_UnPackerBusy = "PKG UnPacker занят.";
    g_sLang_CreatingGI = "Создание GI ...";
    g_sLang_Frames = "Кадры: ";
    g_sLang_AddingFrames = "Добавление фреймов: ";
    g_sLang_GAIHasErrors = "GAI проект содержит ошибки. Продолжить?";
    g_sLang_Errors = "Ошибки";
    g_sLang_FilesNotAdded = "Некоторые файлы не были добавлены, т.к. они не принадлежат к формату PNG или GI.";
    // This and the other texts that begin with " - " are shaped as items of a list, each naming
    // the coordinate or size at fault first.
    g_sLang_ErrStartX = " - Координата X: начало GI-фрейма за пределами GAI файла";
    g_sLang_ErrStartY = " - Координата Y: начало GI-фрейма за пределами GAI файла";
    g_sLang_ErrWidth = " - Ширина: GI-фрейм шире GAI файла";
    g_sLang_ErrHeight = " - Высота: GI-фрейм выше GAI файла";
    g_sLang_ErrHorizontal = " - По горизонтали: GI-фрейм выходит за пределы GAI файла";
    g_sLang_ErrVertical = " - По вертикали: GI-фрейм выходит за пределы GAI файла";
    // For frames of type 4 the wording asks for a size equal to the GAI file's, where the general
    // texts above object only to a larger one.
    g_sLang_ErrType4Width = " - Ширина: GI-фрейма 4-го типа и GAI файла должна совпадать";
    g_sLang_ErrType4Height = " - Высота: GI-фрейма 4-го типа и GAI файла должна совпадать";
    g_sLang_GAIBox = "GAI файл";
    g_sLang_ErrGAIBox = " - Размер: программа не откроет GAI файл с таким началом, шириной и высотой";
    g_sLang_GAIBoxRefused = "GAI файл не сохранён: программа не откроет файл с таким началом, шириной и высотой";
    g_sLang_GIBoxRefused = "GI файл не сохранён: программа не откроет файл с такими координатами";
    // Ends in a space without a colon, to be followed by a number; g_sLang_Frame is the form with
    // the colon.
    g_sLang_FrameN = "Кадр ";
    g_sLang_ErrorCount = "Количество ошибок: ";
}

} // namespace

void Lang_Init() { Lang_SetDefaults(); }
