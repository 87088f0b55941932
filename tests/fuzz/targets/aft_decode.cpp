// AFT_Decode on any bytes; the strip and every glyph image hold the pixels of their size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/aft.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const AFT_Font font = AFT_Decode(ByteBuf(data, data + size), 0x0000FF);
    if (static_cast<size_t>(font.Count) != font.Images.size())
        std::abort();
    for (const ImageBuf& img : font.Images)
        if (!fuzz::WholePicture(img))
            std::abort();
    return 0;
}
