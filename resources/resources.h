// The program's embedded pictures, by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/picture.h"

// The PNG bytes of an embedded picture; empty for an unknown name.
std::vector<uint8_t> LoadResData(const std::string& name);
// The embedded picture as a picture object; empty for an unknown name.
Picture LoadResPicture(const std::string& name);
