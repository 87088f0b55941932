// Where the program and the user's own folders are.
#pragma once

#include <string>

// Full path of the running program file; empty when it cannot be told.
std::string ProgramPath();

// $XDG_CONFIG_HOME and $XDG_DATA_HOME, or ~/.config and ~/.local/share when unset or
// not absolute; empty when there is no home folder either.
std::string Xdg_ConfigHome();
std::string Xdg_DataHome();

// The program's folder under the user's config folder ($XDG_CONFIG_HOME/tarnwick).
std::string AppConfigDir();
