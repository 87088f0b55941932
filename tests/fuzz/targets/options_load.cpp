// Options_Load on any file contents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "services/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const OptionsData o = Options_Load(fuzz::WriteScratch("Options.ini", data, size));
    if (o.SoundVolume < 0 || o.SoundVolume > 100 || o.JPEGQuality < 0 || o.JPEGQuality > 100)
        std::abort();
    return 0;
}
