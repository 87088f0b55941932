// Files dropped on the viewer's picture.
#pragma once

#include <string>

struct DataObject;

// The file a drop opens: the first dropped local file, when it is an existing file
// (not a folder); "" for anything else (text, no files, a folder, a missing name).
// Only local files reach the data (other URLs are left out when it is made).
std::string Drop_FileToOpen(const DataObject& data);
