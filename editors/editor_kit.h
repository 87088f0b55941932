// What the four editor pages share besides their frame lists: the busy guard of
// their long loops, the number fields, the checked save and the PNG read.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/vxgf.h"
#include "services/buffers.h"

class PageHost;
class PictureBox;
class QObject;
class SurfaceWidget;
class TextBox;
struct DataObject;

// Holds an editor's busy flag for a scope and runs its enabling pass when the flag
// is set and when it is put back. A guard inside a busy scope keeps it busy.
class BusyGuard {
public:
    BusyGuard(bool& flag, std::function<void()> enabling);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& flag_;
    bool before_;
    std::function<void()> enabling_;
};

// The loop that adds files one by one (the add dialog's and the drops'): after each
// file the info label shows "|  " & progress & k & " / " & n and the loop yields; it
// stops when closing is set and puts "|" back at the end. The caller holds the busy
// flag around it.
struct AddFilesLoop {
    // Appends one file; false when it is no picture the editor takes.
    std::function<bool(const std::string&)> add;
    std::function<void(const std::string&)> setInfo;
    // "Добавление фреймов: " or "Добавление кадров: ".
    std::string progress;
    // Drops: a name that is no regular file (a folder) is passed over, not counted.
    bool onlyFiles = false;
};
// Returns how many files add refused.
int32_t Editor_AddFiles(const std::vector<std::string>& paths, const AddFilesLoop& loop, const bool& closing);

// --- Wiring ---------------------------------------------------------------------------

// Connects a picture's MouseDown, MouseMove and MouseUp to the page's handlers.
using MouseHandler = std::function<void(int16_t button, int16_t shift, float x, float y)>;
void Editor_BindPictureMouse(SurfaceWidget& picture, QObject& context, MouseHandler down, MouseHandler move,
                             MouseHandler up);
// Lets a list take drops and hands each dropped data object to drop.
void Editor_BindDrop(SurfaceWidget& list, QObject& context, std::function<void(DataObject&)> drop);
// Connects the Click of a button only some layouts have (the copy commands).
void Editor_BindOptionalClick(PageHost& f, const char* name, std::function<void()> click);

// The resource picture of one command button (index -1 when it is no array).
struct ButtonPicture {
    const char* name;
    int index;
    const char* picture;
};
void Editor_SetButtonPictures(PageHost& f, std::initializer_list<ButtonPicture> pictures);

// Sizes the picture to the border, or larger to hold a w x h frame (a picture a drag
// moved keeps its place as far as it still covers the border), clears it, shows the
// open hand when it can be dragged, and returns where the frame goes, centred.
struct FramePlace {
    int x;
    int y;
};
FramePlace Editor_PlaceFrame(PictureBox& picture, const PictureBox& border, int w, int h);

// --- File dialogs ---------------------------------------------------------------------

// The open dialog for one file, in the options' open folder with name preset; the
// chosen path, nothing when cancelled.
std::optional<std::string> Editor_AskOpen(PageHost& f, const std::string& filter, const std::string& name);
// The open dialog for several files (the adds); the single-file flags are put back
// after it.
std::optional<std::vector<std::string>> Editor_AskOpenMany(PageHost& f, const std::string& filter);
// The save dialog, in the options' open folder with name preset.
std::optional<std::string> Editor_AskSave(PageHost& f, const std::string& filter, const std::string& name);

// --- Number fields ------------------------------------------------------------------

// The spin buttons' upper stop.
constexpr int32_t kSpinMax = 99999;

// The rule of one field: what an empty text becomes and the smallest value the
// field keeps (width and height take 1 for 0).
struct NumberRule {
    const char* emptyText = "0";
    int32_t floor = -2147483647;
};

// The number in a field's text: its digits, negative when a "-" comes before the
// first digit, saturated at +-2147483647. No digit is 0.
int32_t NumberField_Parse(const std::string& text);
// The Change step: an empty field gets the rule's text; the value (at least the
// floor) is written back as plain decimal. Returns the value.
int32_t NumberField_Change(TextBox& box, const NumberRule& rule);
// A spin step: index 0 adds 1 below 99999, index 1 takes 1 above lower; anything
// else keeps the value.
int32_t NumberField_Spin(int32_t value, int32_t index, int32_t lower);
// Connects the field's KeyPress to Key_OnlyDigits.
void NumberField_Bind(TextBox& box);

// --- Files ----------------------------------------------------------------------------

// The message of a picture or frame whose box at its start position leaves 32 bits: it cannot be written.
inline constexpr const char* kEditorOutOfRange = "Start position out of range.";

// Whether new frames of these bytes fit the room left for frames, once the frames they
// replace (freed bytes) are let go; when not, says so ("Not enough memory: ...") and false.
bool Editor_FramesFit(int64_t bytes, int64_t freed = 0);

// Writes a writer's result to path. A writer that failed (ok false) or gave no
// bytes writes nothing; then, as when the write fails, "File access denied." is
// shown ("Disk full." for a write that found no room; critical, titled "Error"
// unless told: the GI creator titles it with the file's name) and the result is false.
bool Editor_SaveResult(const std::string& path, bool ok, const ByteBuf& buf, const std::string& title = "Error");
// A whole file for an editor's open; false when it could not be read, told in a box: too large
// for the memory left, or, unless only that is told, "File access denied.".
bool Editor_LoadFile(const std::string& path, ByteBuf& buf, bool onlyTooLarge = false);
// A PNG file as a new DIB; 0 for anything that is not a regular file holding a
// readable PNG (a pipe or a folder is never waited on). A file or picture too large for the
// memory left, or past the room left for frames, is told ("Not enough memory: ...") and
// *told set.
HDIB Editor_ReadPNG(const std::string& path, bool* told = nullptr);
