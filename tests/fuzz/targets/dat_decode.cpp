// DAT_Decode on any bytes; a tree it accepts is listed, and must encode and decode back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/dat.h"

namespace {

std::u16string_view FolderText(const DAT_Node& n)
{
    return n.FolderPath ? std::u16string_view(*n.FolderPath) : std::u16string_view();
}

// Paths are compared as folder text and name: siblings share their folder's text, compared once
// per pair, so a long folder of many children stays quick.
bool SameNodes(const DAT_Tree& a, const DAT_Tree& b)
{
    if (a.Count != b.Count || a.Packed != b.Packed || a.Nodes.size() != b.Nodes.size())
        return false;
    const std::u16string* folderA = nullptr;
    const std::u16string* folderB = nullptr;
    bool compared = false, sameFolder = false;
    for (size_t i = 0; i < a.Nodes.size(); ++i) {
        const DAT_Node& x = a.Nodes[i];
        const DAT_Node& y = b.Nodes[i];
        if (!compared || x.FolderPath.get() != folderA || y.FolderPath.get() != folderB) {
            folderA = x.FolderPath.get();
            folderB = y.FolderPath.get();
            sameFolder = FolderText(x) == FolderText(y);
            compared = true;
        }
        if (x.ChildKind != y.ChildKind || x.ChildCount != y.ChildCount || x.Id != y.Id || x.Id2 != y.Id2 ||
            x.Type != y.Type || x.Name != y.Name || x.Value != y.Value || !sameFolder)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DAT_Tree tree = DAT_Decode(ByteBuf(data, data + size));
    if (tree.Count == 0)
        return 0;
    DAT_GetChildren(tree, u"", 0);
    if (!SameNodes(DAT_Decode(DAT_Encode(tree)), tree))
        std::abort();
    return 0;
}
