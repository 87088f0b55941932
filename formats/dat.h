// DAT tree files: a tree of named UTF-16 text values in named folders, stored
// plain or as one "ZL01" block. In memory the nodes lie flat in depth-first
// pre-order, node 0 the root; texts hold the file's code units as they are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "services/buffers.h"

enum DAT_NodeType : uint8_t { DAT_Value = 1, DAT_Folder = 2 };
// 0: children of Type, Name and Value; 1: children with Id, Id2, Type, Name and a Value or a nested block.
enum DAT_BlockKind : uint8_t { DAT_Plain = 0, DAT_Ided = 1 };

// A node's text, UTF-16 code units as the file holds them. The texts of a decoded file share one
// allocation; a text assigned holds its own copy. Copies share the units, which never change.
class DAT_Text {
public:
    DAT_Text() = default;
    DAT_Text(const std::u16string& text);
    // size units at data, kept alive by data's owner.
    DAT_Text(std::shared_ptr<const char16_t> data, size_t size) : data_(std::move(data)), size_(size) {}

    std::u16string_view View() const { return {data_.get(), size_}; }
    operator std::u16string_view() const { return View(); }
    const char16_t* data() const { return data_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    friend bool operator==(const DAT_Text& a, const DAT_Text& b) { return a.View() == b.View(); }
    template <class T>
        requires(std::is_convertible_v<const T&, std::u16string_view> && !std::is_same_v<T, DAT_Text>)
    friend bool operator==(const DAT_Text& a, const T& b)
    {
        return a.View() == std::u16string_view(b);
    }

private:
    std::shared_ptr<const char16_t> data_;
    size_t size_ = 0;
};

struct DAT_Node {
    uint8_t ChildKind = 0;   // DAT_BlockKind of the node's own child block
    int32_t ChildCount = 0;  // children in that block
    int32_t Id2 = 0;
    int32_t Id = 0;
    uint8_t Type = 0;  // DAT_NodeType
    DAT_Text Name;
    DAT_Text Value;
    // The parent folder's path and "\", one text shared by all its children; null for the root
    // and its children. A path per node would cost an allocation each, and a packed file of one
    // long folder name and many children would need gigabytes of paths.
    std::shared_ptr<const std::u16string> FolderPath;
    int32_t Index = 0;  // position in the tree, set in a listing from DAT_GetChildren

    // Names from the root down joined by "\"; empty for the root.
    std::u16string Path() const;
};

struct DAT_Tree {
    int32_t Count = 0;
    bool Packed = false;  // the file was one "ZL01" block; saving packs it again
    std::vector<DAT_Node> Nodes;
};

// Folders nested deeper than this make a file invalid.
constexpr int kDatMaxDepth = 256;
// A tree whose folder paths would take more than this many bytes per byte of its stream,
// plus kDatPathSlack, is refused: no real file comes near it, a hostile one could need gigabytes.
constexpr int64_t kDatPathRatio = 16;
constexpr int64_t kDatPathSlack = int64_t{1} << 20;

// The tree of a file; empty (Count 0) when it cannot be read (*error telling why, as
// File_LoadBuf's does) or is not a valid tree.
DAT_Tree DAT_Open(const std::string& path, int* error = nullptr);
// The tree of a file's bytes; empty when they are not a whole valid tree, or it cannot be held in memory.
DAT_Tree DAT_Decode(const ByteBuf& bytes);
// Encodes the tree and replaces the file with it at once; false, the old file kept, on any failure,
// errno telling why (EINVAL for a tree that gives no file).
bool DAT_Save(const std::string& path, const DAT_Tree& tree);
// The file's bytes; empty when the tree's counts do not match its nodes, it nests
// deeper than kDatMaxDepth or it could pass 2^31 - 1 bytes.
ByteBuf DAT_Encode(const DAT_Tree& tree);
// Copies of the children of the first node at or after position from with that path (compared
// without case) and id, each with its Index; Count is that node's ChildCount, its own children
// coming first (a later twin of the same path and id adds its own after them). Empty when there
// is no such node. A twin is asked for by its own position.
DAT_Tree DAT_GetChildren(const DAT_Tree& tree, const std::u16string& path, int32_t id, int32_t from = 0);

// Progress on the work bar and the DAT page's label.
void DatWork_Set(int32_t max, const std::string& text);
void DatWork_SetValue(int32_t value, const std::string& text);
void DatWork_Clear();
