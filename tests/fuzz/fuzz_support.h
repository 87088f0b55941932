// What the fuzz targets share: message boxes swallowed (a reader's error box per input
// would only slow the run down), a bounded frame budget, a check of decoded pictures,
// and a scratch file for the readers that take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/imagebuf.h"
#include "services/messages.h"
#include "services/work.h"
#include "support/temp_dir.h"

namespace fuzz {

class SilentSink : public MessageSink {
public:
    SilentSink() { SetMessageSink(this); }
    MsgResult Show(const std::string&, const std::string&, MsgIcon, MsgButtons buttons) override
    {
        return buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::No;
    }
};
inline SilentSink g_silent;

// The frames of an animation get the budget of an unreadable /proc/meminfo (256 MiB), as
// the run's memory limits allow, not half of what the machine has free.
inline const bool g_frameBudget = [] {
    Memory_SetRoot("/nonexistent");
    return true;
}();

// A 32-bit picture whose buffer holds exactly its width x height pixels.
inline bool WholePicture(const ImageBuf& img)
{
    return img.Width >= 0 && img.Height >= 0 && img.Buf.size() == static_cast<size_t>(img.Width) * img.Height * 4;
}

// The input written to a file of that name in a folder kept for the whole run; its path.
inline std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size)
{
    static const TempDir dir;
    const std::string path = dir / name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        std::abort();
    return path;
}

} // namespace fuzz
