// The open and save controls are twins: the same properties, persisted keys and
// request; they differ in the dialog they open and in what Show makes of several files.
#pragma once

#include <string>
#include <vector>

#include "controls/dialog_control.h"
#include "platform/ui/dialogs.h"

class FileDialogControl : public DialogControl {
    Q_OBJECT
public:
    // Option flags as the callers set them.
    static constexpr int32_t kFlagOverwritePrompt = 0x2;
    static constexpr int32_t kFlagAllowMultiSelect = 0x200;
    static constexpr int32_t kFlagFileMustExist = 0x1000;
    static constexpr int32_t kFlagExplorer = 0x80000;

    using DialogControl::DialogControl;

    const std::string& AppName() const { return appName_; }
    void SetAppName(const std::string& v) { appName_ = v; }
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& v) { defaultExt_ = v; }
    const std::string& DialogTitle() const { return dialogTitle_; }
    void SetDialogTitle(const std::string& v) { dialogTitle_ = v; }
    const std::string& DialogPrompt() const { return dialogPrompt_; }
    void SetDialogPrompt(const std::string& v) { dialogPrompt_ = v; }
    // In: the proposed name. Out: the chosen path, or several paths joined by the
    // character 0 (no separator before the first or after the last).
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& v) { fileName_ = v; }
    // The chosen paths of the last successful Show, one per file.
    const std::vector<std::string>& FileNames() const { return fileNames_; }
    // Out: the chosen file's name without its folder (empty with several files).
    const std::string& FileTitle() const { return fileTitle_; }
    void SetFileTitle(const std::string& v) { fileTitle_ = v; }
    // Descriptions and patterns in pairs, every part separated by "|".
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& v) { filter_ = v; }
    int32_t FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int32_t v) { filterIndex_ = v; }
    int32_t Flags() const { return flags_; }
    void SetFlags(int32_t v) { flags_ = v; }
    // The start folder; empty is the program's own folder.
    const std::string& InitDir() const { return initDir_; }
    void SetInitDir(const std::string& v) { initDir_ = v; }

    // The request Show hands to the dialog.
    FileDialogRequest Request() const;
    // True when the user chose a file; FileName and FileTitle change only then.
    virtual bool Show() = 0;

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

protected:
    // Takes the chosen paths (sorted without regard to case when several).
    void Chosen(std::vector<std::string> paths);

private:
    std::string appName_, defaultExt_, dialogTitle_, dialogPrompt_, fileName_, fileTitle_, filter_, initDir_;
    int32_t filterIndex_ = 0;
    int32_t flags_ = 0;
    std::vector<std::string> fileNames_;
};
