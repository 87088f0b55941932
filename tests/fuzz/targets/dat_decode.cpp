// DAT_Decode on any bytes; a tree it accepts is listed, and must encode and decode back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/dat.h"

namespace {

bool SameNodes(const DAT_Tree& a, const DAT_Tree& b)
{
    if (a.Count != b.Count || a.Packed != b.Packed || a.Nodes.size() != b.Nodes.size())
        return false;
    for (size_t i = 0; i < a.Nodes.size(); ++i) {
        const DAT_Node& x = a.Nodes[i];
        const DAT_Node& y = b.Nodes[i];
        if (x.ChildKind != y.ChildKind || x.ChildCount != y.ChildCount || x.Id != y.Id || x.Id2 != y.Id2 ||
            x.Type != y.Type || x.Name != y.Name || x.Value != y.Value || x.Path() != y.Path())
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
