// The fixed Russian interface texts, empty until Lang_Init.
#pragma once

#include <string>

// Adding a text takes three steps: the extern here, the definition in language.cpp and the
// assignment in Lang_SetDefaults. Leaving out the definition fails at link time once the text is
// used; leaving out the assignment only shows as an empty string.
extern std::string g_sLang_Objects;
extern std::string g_sLang_Size;
extern std::string g_sLang_Memory;
extern std::string g_sLang_FreeMemory;
extern std::string g_sLang_AllFiles;
extern std::string g_sLang_JPGFiles;
extern std::string g_sLang_PNGFiles;
extern std::string g_sLang_PNGGIFiles;
extern std::string g_sLang_GIFiles;
extern std::string g_sLang_GAIFiles;
extern std::string g_sLang_PKGArchives;
extern std::string g_sLang_DATFiles;
// Unit words for sizes, without surrounding spaces.
extern std::string g_sLang_Bytes;
extern std::string g_sLang_KB;
extern std::string g_sLang_MB;
extern std::string g_sLang_Type;
extern std::string g_sLang_FrameType;
extern std::string g_sLang_Frequency;
extern std::string g_sLang_Frame;
extern std::string g_sLang_SavingPNG;
extern std::string g_sLang_UnPackerBusy;
extern std::string g_sLang_CreatingGI;
extern std::string g_sLang_Frames;
extern std::string g_sLang_AddingFrames;
extern std::string g_sLang_GAIHasErrors;
extern std::string g_sLang_Errors;
extern std::string g_sLang_FilesNotAdded;
// From here to g_sLang_ErrType4Height the texts are list items that start with " - ";
// g_sLang_ErrGAIBox has the same form.
extern std::string g_sLang_ErrStartX;
extern std::string g_sLang_ErrStartY;
extern std::string g_sLang_ErrWidth;
extern std::string g_sLang_ErrHeight;
extern std::string g_sLang_ErrHorizontal;
extern std::string g_sLang_ErrVertical;
extern std::string g_sLang_ErrType4Width;
extern std::string g_sLang_ErrType4Height;
extern std::string g_sLang_GAIBox;
extern std::string g_sLang_ErrGAIBox;
extern std::string g_sLang_GAIBoxRefused;
extern std::string g_sLang_GIBoxRefused;
// A prefix for a frame number, with its trailing space included.
extern std::string g_sLang_FrameN;
extern std::string g_sLang_ErrorCount;

// Sets all 37 texts.
void Lang_Init();
