// Plugin_OpenBuf on any bytes: by the first four, the GI, GAI, HAI, AFT, BMP, JPEG, PNG,
// PSD, DDS and sound readers. Every frame it gives is a whole picture, and freeing the
// record frees them all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/plugins.h"
#include "fuzz/fuzz_support.h"
#include "platform/graphics/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PluginData rec = Plugin_OpenBuf(ByteBuf(data, data + size));
    if (rec.Count < 0 || static_cast<size_t>(rec.Count) > rec.Handles.size())
        std::abort();
    const bool pictures = rec.Kind == PluginKind::Pictures;
    std::vector<HDIB> frames;
    for (int32_t i = 0; pictures && i < rec.Count; ++i) {
        const Dib* dib = Dib_Get(rec.Handles[i]);
        if (dib && dib->px.size() != static_cast<size_t>(dib->width) * dib->height * 4)
            std::abort();
        frames.push_back(rec.Handles[i]);
    }
    Plugin_Free(rec);
    for (HDIB h : frames)
        if (Dib_Get(h))
            std::abort();
    return 0;
}
