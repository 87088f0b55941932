// DAT bytes, plain or packed: decoded, and a tree that reads is listed and written again.
#include <cstddef>
#include <cstdint>

#include "formats/dat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DAT_Tree tree = DAT_Decode(ByteBuf(data, data + size));
    if (tree.Count > 0) {
        DAT_GetChildren(tree, u"", 0);
        DAT_Encode(tree);
    }
    return 0;
}
