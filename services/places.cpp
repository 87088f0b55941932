/*
 * Finds the running program's file and the user's configuration and data folders; both folder
 * lookups go through one helper, which accepts only absolute paths.
 */
#include "services/places.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

std::string XdgHome(const char* var, const char* underHome)
{
    const char* v = std::getenv(var);
    if (v && v[0] == '/')
        return v;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + underHome;
    return "";
}

} // namespace

std::string ProgramPath()
{
    std::vector<char> buf(4096);
    for (;;) {
        // readlink cuts a long path short without an error, so a completely filled buffer may hold
        // only part of it and is doubled for another try.
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return "";
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

std::string Xdg_ConfigHome() { return XdgHome("XDG_CONFIG_HOME", "/.config"); }

std::string Xdg_DataHome() { return XdgHome("XDG_DATA_HOME", "/.local/share"); }

std::string AppConfigDir()
{
    std::string home = Xdg_ConfigHome();
    return home.empty() ? "" : home + "/tarnwick";
}
