/*
 * Request turns the stored properties into what the dialog needs, and Chosen writes the answer
 * back into FileName, FileTitle and FileNames together. A derived Show is expected to join the
 * two.
 */
#include "controls/file_dialog.h"

#include <algorithm>

#include <QCoreApplication>
#include <QString>

FileDialogRequest FileDialogControl::Request() const
{
    FileDialogRequest r;
    r.title = dialogTitle_;
    r.filters = Dialog_SplitFilter(filter_);
    r.filterIndex = filterIndex_;
    // Looked up on each request, so InitDir itself stays empty and is saved as empty.
    r.initDir = initDir_.empty() ? QCoreApplication::applicationDirPath().toStdString() : initDir_;
    r.fileName = fileName_;
    r.defaultExt = defaultExt_;
    // The flags are tested bit by bit: 0x1002 sets both this and the overwrite prompt.
    r.fileMustExist = (flags_ & kFlagFileMustExist) != 0;
    r.overwritePrompt = (flags_ & kFlagOverwritePrompt) != 0;
    return r;
}

void FileDialogControl::Chosen(std::vector<std::string> paths)
{
    // The sort is stable, so paths that differ only in case keep the order the dialog gave them.
    if (paths.size() > 1)
        std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
            return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
        });
    // The zero characters are part of the string; read as a C string, it would end after the first
    // path.
    fileName_.clear();
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i)
            fileName_ += '\0';
        fileName_ += paths[i];
    }
    if (paths.size() == 1) {
        // For "C:/a/b.gi" the title is "b.gi"; a path without a slash is its own title.
        const size_t slash = paths[0].find_last_of('/');
        fileTitle_ = slash == std::string::npos ? paths[0] : paths[0].substr(slash + 1);
    } else {
        fileTitle_.clear();
    }
    // Moved last, because the lines above still read paths.
    fileNames_ = std::move(paths);
}

// FileNames is not among the saved properties; only Chosen fills it.
void FileDialogControl::ReadProperties(const PropertyBag& bag)
{
    appName_ = bag.Read<std::string>("AppName", std::string());
    cancelError_ = bag.Read<bool>("CancelError", false);
    defaultExt_ = bag.Read<std::string>("DefaultExt", std::string());
    dialogPrompt_ = bag.Read<std::string>("DialogPrompt", std::string());
    dialogTitle_ = bag.Read<std::string>("DialogTitle", std::string());
    fileName_ = bag.Read<std::string>("FileName", std::string());
    fileTitle_ = bag.Read<std::string>("FileTitle", std::string());
    filter_ = bag.Read<std::string>("Filter", std::string());
    filterIndex_ = bag.Read<int32_t>("FilterIndex", 0);
    flags_ = bag.Read<int32_t>("Flags", 0);
    initDir_ = bag.Read<std::string>("InitDir", std::string());
}

void FileDialogControl::WriteProperties(PropertyBag& bag) const
{
    bag.Write<std::string>("AppName", appName_, std::string());
    bag.Write<bool>("CancelError", cancelError_, false);
    bag.Write<std::string>("DefaultExt", defaultExt_, std::string());
    bag.Write<std::string>("DialogPrompt", dialogPrompt_, std::string());
    bag.Write<std::string>("DialogTitle", dialogTitle_, std::string());
    bag.Write<std::string>("FileName", fileName_, std::string());
    bag.Write<std::string>("FileTitle", fileTitle_, std::string());
    bag.Write<std::string>("Filter", filter_, std::string());
    bag.Write<int32_t>("FilterIndex", filterIndex_, 0);
    bag.Write<int32_t>("Flags", flags_, 0);
    bag.Write<std::string>("InitDir", initDir_, std::string());
}
