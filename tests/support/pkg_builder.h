// Builds PKG archives in the tests as the packer lays them out.
#pragma once

#include <string>
#include <vector>

#include "formats/pkg.h"
#include "formats/zlblock.h"

struct PkgNode {
    std::string name;
    int32_t type = PKG_Stored;  // PKG_Stored, PKG_Packed or PKG_Folder
    ByteBuf data;
    std::vector<PkgNode> kids;
};

// The folder's block reserved at pos, then each entry's record or sub-tree, then the block
// filled in. Returns the end of what was written; ok turns false on a failed write.
inline int32_t WritePkgFolder(int32_t handle, int32_t pos, const std::vector<PkgNode>& kids, bool& ok)
{
    const int32_t block = pos;
    pos += kPkgBlockHeader + kPkgEntryBytes * static_cast<int32_t>(kids.size());
    PKG_ItemList list;
    for (const PkgNode& kid : kids) {
        PKG_Item item;
        item.Name = kid.name;
        item.Type = kid.type;
        item.Offset = pos;
        if (kid.type == PKG_Folder) {
            pos = WritePkgFolder(handle, pos, kid.kids, ok);
        } else {
            item.Size = ArraySize(kid.data);
            ByteBuf body = kid.data;
            if (kid.type == PKG_Packed)
                ZLib_PackChunks(body, kid.data);
            if (!body.empty()) {
                ByteBuf record;
                int32_t p = 0;
                Buf_AddLong(record, p, ArraySize(body));
                Buf_AddBytes(record, p, body.data(), body.size());
                ok = PKG_WriteBytes(handle, pos, record) && ok;
                item.PackedSize = ArraySize(record);
                pos += item.PackedSize;
            }
        }
        list.Items.push_back(item);
    }
    ok = PKG_WriteDir(handle, block, list) && ok;
    return pos;
}

// A new archive at path holding the tree; false when it could not be written whole.
inline bool WritePkgArchive(const std::string& path, const std::vector<PkgNode>& root)
{
    int32_t handle = PKG_Create(path);
    if (handle == 0)
        return false;
    bool ok = true;
    WritePkgFolder(handle, 4, root, ok);
    PKG_Close(handle);
    return ok;
}

// 64 folders of 60-character names one inside the other, and at the bottom files of
// 60-character names, empty: paths of some 4 KB each from 158 bytes of entry.
inline std::vector<PkgNode> PkgLongPathTree(int files)
{
    std::vector<PkgNode> root;
    std::vector<PkgNode>* level = &root;
    for (int i = 0; i < 64; ++i) {
        level->push_back({std::string(58, 'd') + std::to_string(10 + i), PKG_Folder, {}, {}});
        level = &level->front().kids;
    }
    for (int i = 0; i < files; ++i)
        level->push_back({std::string(55, 'f') + std::to_string(10000 + i), PKG_Stored, {}, {}});
    return root;
}

// The entries of an archive's tree in node order, each with its path as FullPath.
inline PKG_ItemList PkgTreeItems(const PKG_Tree& tree)
{
    PKG_ItemList list;
    for (int32_t i = 0; i < tree.Count(); ++i) {
        list.Items.push_back(tree.Nodes[static_cast<size_t>(i)].Item);
        list.Items.back().FullPath = PKG_TreePath(tree, i);
    }
    return list;
}

inline PKG_ItemList PkgReadItems(int32_t handle) { return PkgTreeItems(PKG_ReadTree(handle)); }
