// The open, save, folder and colour dialogs, through a backend: the program installs
// the Qt one, tests one that records the requests and answers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct FileDialogRequest {
    std::string title;
    // Pairs of description and patterns (";"-separated), as in "PNG файлы (*.png)|*.png".
    std::vector<std::pair<std::string, std::string>> filters;
    int32_t filterIndex = 1; // 1 for the first pair
    std::string initDir;
    std::string fileName;
    std::string defaultExt;
    bool multiSelect = false;
    bool fileMustExist = false;
    bool overwritePrompt = false;
};

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    // The chosen files (one unless multiSelect); empty when cancelled.
    virtual std::vector<std::string> OpenFiles(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> BrowseFolder(const std::string& prompt) = 0;
    // The chosen colour 0x00BBGGRR; the custom colours start white every time.
    virtual std::optional<uint32_t> ChooseColor(uint32_t initial) = 0;
};

// Installs the backend (nullptr: every dialog is cancelled). Returns the previous one.
DialogBackend* SetDialogBackend(DialogBackend* backend);

// The dialogs through the installed backend.
std::vector<std::string> Dialog_OpenFiles(const FileDialogRequest& request);
std::optional<std::string> Dialog_SaveFile(const FileDialogRequest& request);
std::optional<std::string> Dialog_BrowseFolder(const std::string& prompt);
std::optional<uint32_t> Dialog_ChooseColor(uint32_t initial);

// "desc|patterns|desc|patterns" as pairs; a last description without patterns is dropped.
std::vector<std::pair<std::string, std::string>> Dialog_SplitFilter(const std::string& filter);

// The dialogs of Qt's own file dialog and colour chooser, modal to the active window.
class QtDialogBackend : public DialogBackend {
public:
    std::vector<std::string> OpenFiles(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
    std::optional<std::string> BrowseFolder(const std::string& prompt) override;
    std::optional<uint32_t> ChooseColor(uint32_t initial) override;
};

// A filter pair as a Qt name filter: the description, then the patterns in
// parentheses ("*.*" is every file, so "*").
std::string Dialog_QtNameFilter(const std::pair<std::string, std::string>& filter);
