// A /proc/meminfo of the test's own for the memory readers (services/work.h), read
// instead of the machine's for as long as it lives.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "services/work.h"
#include "support/temp_dir.h"

class FakeMemInfo {
public:
    // No file at all.
    FakeMemInfo() { MemoryStatus_SetSource(path()); }
    // The file with this text.
    explicit FakeMemInfo(const std::string& text) : FakeMemInfo() { std::ofstream(path()) << text; }
    ~FakeMemInfo() { MemoryStatus_SetSource(""); }
    // The text of a machine of 32 GiB with this many kB available.
    static std::string Available(uint64_t kB)
    {
        return "MemTotal:       33554432 kB\nMemFree:        1024 kB\nMemAvailable:   " + std::to_string(kB) + " kB\n";
    }

private:
    std::string path() const { return dir_ / "meminfo"; }
    TempDir dir_;
};
