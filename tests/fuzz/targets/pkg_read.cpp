// The PKG reader on any file: open it, read the tree, read the data of every entry, list the root.
#include <cstddef>
#include <cstdint>

#include "formats/pkg.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t handle = PKG_Open(fuzz::WriteScratch("fuzz.pkg", data, size), true);
    if (handle == 0)
        return 0;
    const PKG_ItemList tree = PKG_ReadTree(handle);
    for (const PKG_Item& item : tree.Items) {
        ByteBuf content;
        PKG_ReadData(handle, content, item);
    }
    PKG_ListFolder(tree, "");
    PKG_Close(handle);
    return 0;
}
