// File associations of the game's five file types: the registry entries, and where the
// desktop looks (a MIME type of each, a desktop entry of the program, the default application).
#pragma once

#include <cstdint>
#include <string>

#include "services/places.h"

// Registers the types whose flag is set in g_Options and removes the others.
void Assoc_Apply(const std::string& program = ProgramPath());

void Assoc_Register(const std::string& ext, const std::string& progId, const std::string& description,
                    int32_t iconIndex, const std::string& program = ProgramPath());

// Removes only what registering wrote and what is still ours.
void Assoc_Unregister(const std::string& ext, const std::string& progId, const std::string& program = ProgramPath());
