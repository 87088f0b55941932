// The program's embedded pictures, by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QCursor>
#include <QIcon>

#include "platform/ui/picture.h"

// The PNG bytes of an embedded picture; empty for an unknown name.
std::vector<uint8_t> LoadResData(const std::string& name);
// The embedded picture as a picture object; empty for an unknown name.
Picture LoadResPicture(const std::string& name);
// A cursor picture with the hotspot drawn into it; the arrow for an unknown name.
QCursor LoadResCursor(const std::string& name);
// The notification-area icon: the program's emblem at 16, 22, 24, 32 and 48 pixels.
QIcon LoadTrayIcon();
