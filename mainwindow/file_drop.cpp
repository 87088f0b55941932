/*
 * Turns a drop into one path or an empty string.
 */
#include "mainwindow/file_drop.h"

#include "platform/ui/surface_widget.h"
#include "services/files.h"

std::string Drop_FileToOpen(const DataObject& data)
{
    // front() below is undefined on an empty list.
    if (!data.GetFormat(DataObject::vbCFFiles) || data.files.empty())
        return "";
    const std::string& first = data.files.front();
    return FileExists(first) ? first : "";
}
