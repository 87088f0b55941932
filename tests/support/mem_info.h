// A /proc and /sys of the test's own for the memory readers (services/work.h), read
// instead of the machine's for as long as it lives: a meminfo, and no control group or
// limit unless the test writes one (File).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/work.h"
#include "support/temp_dir.h"

class FakeMemInfo {
public:
    // No file at all.
    FakeMemInfo() { Memory_SetRoot(dir_.path()); }
    // The meminfo with this text.
    explicit FakeMemInfo(const std::string& text) : FakeMemInfo() { File("proc/meminfo", text); }
    ~FakeMemInfo() { Memory_SetRoot(""); }
    // A file of the fake root ("proc/self/cgroup") with this text, its folders made.
    void File(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // The text of a machine of 32 GiB with this many kB available.
    static std::string Available(uint64_t kB)
    {
        return "MemTotal:       33554432 kB\nMemFree:        1024 kB\nMemAvailable:   " + std::to_string(kB) + " kB\n";
    }

private:
    TempDir dir_;
};
