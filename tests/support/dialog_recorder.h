// Records the dialogs of the code under test and answers them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialogs.h"

// Installs itself as the dialog backend for its lifetime, so that each request is appended to a
// list and answered at once from the fields a test sets beforehand. An answer is not used up: it
// is given again until the test changes it.
class DialogRecorder : public DialogBackend {
public:
    std::vector<FileDialogRequest> opened, saved;
    std::vector<std::string> folderPrompts;
    std::vector<uint32_t> colourRequests;
    std::vector<std::string> openAnswer;
    // Left unset, these answer with no value.
    std::optional<std::string> saveAnswer, folderAnswer;
    std::optional<uint32_t> colourAnswer;

    DialogRecorder() { previous_ = SetDialogBackend(this); }
    // Puts back what the constructor replaced, so nested recorders must end in reverse order.
    ~DialogRecorder() override { SetDialogBackend(previous_); }

    std::vector<std::string> OpenFiles(const FileDialogRequest& request) override
    {
        opened.push_back(request);
        return openAnswer;
    }
    std::optional<std::string> SaveFile(const FileDialogRequest& request) override
    {
        saved.push_back(request);
        return saveAnswer;
    }
    std::optional<std::string> BrowseFolder(const std::string& prompt) override
    {
        folderPrompts.push_back(prompt);
        return folderAnswer;
    }
    std::optional<uint32_t> ChooseColor(uint32_t initial) override
    {
        colourRequests.push_back(initial);
        return colourAnswer;
    }

private:
    DialogBackend* previous_ = nullptr;
};
