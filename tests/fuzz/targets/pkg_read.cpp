// The PKG reader on any file: open it, read the tree, read the data of every entry, list every folder.
#include <cstddef>
#include <cstdint>

#include "formats/pkg.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t handle = PKG_Open(fuzz::WriteScratch("fuzz.pkg", data, size), true);
    if (handle == 0)
        return 0;
    const PKG_Tree tree = PKG_ReadTree(handle);
    PKG_ListFolder(tree, kPkgTreeRoot);
    for (int32_t i = 0; i < tree.Count(); ++i) {
        const PKG_Item& item = tree.Nodes[static_cast<size_t>(i)].Item;
        ByteBuf content;
        PKG_ReadData(handle, content, item);
        PKG_ListFolder(tree, i);
    }
    if (tree.Count() > 0)
        PKG_FindFolder(tree, PKG_TreePath(tree, tree.Count() - 1));
    PKG_Close(handle);
    return 0;
}
