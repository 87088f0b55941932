// The process's own peak resident memory (VmHWM of /proc/self/status) over a stretch of a test.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_ASAN 1
#endif
#endif
#ifdef TARNWICK_ASAN
extern "C" void __sanitizer_purge_allocator();
// The sanitizer's redzones round every block, and the blocks freed within a stretch are kept aside
// rather than used again: a peak holding many small blocks is up to three times the program's own.
constexpr int64_t kPeakFactor = 3;
#else
constexpr int64_t kPeakFactor = 1;
#endif

class PeakMemory {
public:
    // From here on: the peak so far is forgotten (it starts again at what is resident now).
    PeakMemory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = Field("VmRSS:");
    }
    // How far the peak since has risen above what was resident at the start, in MiB.
    int64_t GrowthMiB() const { return (Field("VmHWM:") - start_) / 1024; }
    // AddressSanitizer keeps freed memory aside (up to 256 MB) before it can be used again: a run
    // that frees as it goes calls this now and then, so that the peak is the program's own.
    static void ReleaseFreed()
    {
#ifdef TARNWICK_ASAN
        __sanitizer_purge_allocator();
#endif
    }

private:
    // A field of the status in kB.
    static int64_t Field(const std::string& name)
    {
        std::ifstream status("/proc/self/status");
        std::string key;
        int64_t kB = 0;
        while (status >> key) {
            if (key == name && status >> kB)
                return kB;
            status.ignore(4096, '\n');
        }
        return 0;
    }
    int64_t start_ = 0;
};
