#include "formats/dat.h"

#include <bit>
#include <cstring>

#include "formats/zlblock.h"
#include "services/files.h"
#include "services/text.h"
#include "services/work.h"

static_assert(std::endian::native == std::endian::little, "texts are copied as UTF-16LE code units");

namespace {

const std::string kReading = "Чтение данных ...";
const std::string kWriting = "Запись данных ...";

// Smallest child record of each kind: Type, Name, Value; or Id, Id2, Type, Name and a Value.
constexpr size_t kMinChild[2] = {1 + 2 + 2, 4 + 4 + 1 + 2 + 2};

struct Reader {
    const ByteBuf& bytes;
    size_t pos = 0;

    size_t Left() const { return bytes.size() - pos; }
    bool Byte(uint8_t& v)
    {
        if (Left() < 1)
            return false;
        v = bytes[pos++];
        return true;
    }
    bool Long(int32_t& v)
    {
        if (Left() < 4)
            return false;
        v = Buf_ReadLong(bytes, static_cast<int32_t>(pos));
        pos += 4;
        return true;
    }
};

// Code units up to a zero unit; false when the data end first.
bool DAT_ReadString(Reader& r, std::u16string& text)
{
    for (size_t p = r.pos; p + 1 < r.bytes.size(); p += 2) {
        if (r.bytes[p] == 0 && r.bytes[p + 1] == 0) {
            text.resize((p - r.pos) / 2);
            std::memcpy(text.data(), r.bytes.data() + r.pos, p - r.pos);
            r.pos = p + 2;
            return true;
        }
    }
    return false;
}

// Reads the child block of node n and, nested, everything below it; prefix is n's path and "\"
// (empty for the root). False when the block is cut short, nests too deep or holds a bad kind or type.
bool DAT_ReadNode(Reader& r, DAT_Tree& tree, size_t n, const std::u16string& prefix, int depth)
{
    uint8_t kind;
    int32_t count;
    if (depth > kDatMaxDepth || !r.Byte(kind) || !r.Long(count) || kind > DAT_Ided || count < 0 ||
        static_cast<size_t>(count) > r.Left() / kMinChild[kind])
        return false;
    tree.Nodes[n].ChildKind = kind;
    tree.Nodes[n].ChildCount = count;
    for (int32_t i = 0; i < count; ++i) {
        const size_t child = tree.Nodes.size();
        DAT_Node& node = tree.Nodes.emplace_back();
        if (kind == DAT_Ided) {
            if (!r.Long(node.Id) || !r.Long(node.Id2) || !r.Byte(node.Type) || !DAT_ReadString(r, node.Name))
                return false;
            node.Path = prefix + node.Name;
            if (node.Type == DAT_Folder) {
                // The nested call appends nodes: node may move, so the child is named by its index.
                if (!DAT_ReadNode(r, tree, child, node.Path + u'\\', depth + 1))
                    return false;
            } else if (node.Type != DAT_Value || !DAT_ReadString(r, node.Value)) {
                return false;
            }
        } else {
            if (!r.Byte(node.Type) || !DAT_ReadString(r, node.Name) || !DAT_ReadString(r, node.Value))
                return false;
            node.Path = prefix + node.Name;
        }
    }
    DatWork_SetValue(static_cast<int32_t>(r.pos), kReading);
    return true;
}

void DAT_WriteString(ByteBuf& bytes, int32_t& pos, const std::u16string& text)
{
    Buf_AddBytes(bytes, pos, reinterpret_cast<const uint8_t*>(text.data()), 2 * text.size());
    Buf_AddBytes(bytes, pos, reinterpret_cast<const uint8_t*>(u""), 2);
}

// Appends the child block of node index and everything below it; index ends at the last node
// written. False when the counts run past the nodes or the folders nest too deep.
bool DAT_WriteNode(ByteBuf& bytes, int32_t& pos, const DAT_Tree& tree, size_t nodes, size_t& index, int depth)
{
    if (depth > kDatMaxDepth)
        return false;
    const DAT_Node& node = tree.Nodes[index];
    Buf_AddByte(bytes, pos, node.ChildKind);
    Buf_AddLong(bytes, pos, node.ChildCount);
    if (node.ChildKind <= DAT_Ided) {
        for (int32_t i = 0; i < node.ChildCount; ++i) {
            if (++index >= nodes)
                return false;
            const DAT_Node& child = tree.Nodes[index];
            if (node.ChildKind == DAT_Ided) {
                Buf_AddLong(bytes, pos, child.Id);
                Buf_AddLong(bytes, pos, child.Id2);
                Buf_AddByte(bytes, pos, child.Type);
                DAT_WriteString(bytes, pos, child.Name);
                if (child.Type == DAT_Folder && !DAT_WriteNode(bytes, pos, tree, nodes, index, depth + 1))
                    return false;
                if (child.Type == DAT_Value)
                    DAT_WriteString(bytes, pos, child.Value);
            } else {
                Buf_AddByte(bytes, pos, child.Type);
                DAT_WriteString(bytes, pos, child.Name);
                DAT_WriteString(bytes, pos, child.Value);
            }
        }
    }
    DatWork_SetValue(static_cast<int32_t>(index), kWriting);
    return true;
}

} // namespace

void DatWork_Set(int32_t max, const std::string& text)
{
    Work_Display().SetValue(0);
    Work_Display().SetMax(max);
    Work_Display().SetLabel(WorkLabel::DatWork, text);
    Work_Yield();
}

// Called once per block: the yield is throttled so a file of many small blocks still reads quickly.
void DatWork_SetValue(int32_t value, const std::string& text)
{
    Work_Display().SetValue(value);
    Work_Display().SetLabel(WorkLabel::DatWork, text);
    Work_YieldThrottled();
}

void DatWork_Clear() { Work_Clear(WorkLabel::DatWork); }

DAT_Tree DAT_Open(const std::string& path)
{
    ByteBuf bytes;
    return File_LoadBuf(path, bytes) > 0 ? DAT_Decode(bytes) : DAT_Tree{};
}

DAT_Tree DAT_Decode(const ByteBuf& bytes)
{
    DAT_Tree tree;
    if (bytes.empty())
        return tree;
    const bool packed = Buf_ReadLong(bytes, 0) == kZL01;
    ByteBuf unpacked;
    if (packed) {
        DatWork_Set(ArraySize(bytes), "Распаковка данных ...");
        if (!ZLib_UnPackBlock(unpacked, bytes, -1, 0)) {
            DatWork_Clear();
            return tree;
        }
    }
    const ByteBuf& stream = packed ? unpacked : bytes;
    DatWork_Set(ArraySize(stream), "");
    Reader reader{stream};
    tree.Nodes.emplace_back();
    if (DAT_ReadNode(reader, tree, 0, u"", 0)) {
        tree.Count = static_cast<int32_t>(tree.Nodes.size());
        tree.Packed = packed;
    } else {
        tree = DAT_Tree{};
    }
    DatWork_Clear();
    return tree;
}

ByteBuf DAT_Encode(const DAT_Tree& tree)
{
    const size_t nodes = std::min(tree.Nodes.size(), static_cast<size_t>(std::max(tree.Count, 0)));
    // Room for every node's record and block header: one allocation, and a size that is known to fit.
    size_t room = 0;
    for (size_t i = 0; i < nodes; ++i)
        room += 4 + 4 + 1 + 5 + 2 * (tree.Nodes[i].Name.size() + tree.Nodes[i].Value.size() + 2);
    if (nodes == 0 || room > INT32_MAX)
        return {};
    DatWork_Set(tree.Count, "");
    ByteBuf stream;
    stream.reserve(room);
    int32_t pos = 0;
    size_t index = 0;
    if (!DAT_WriteNode(stream, pos, tree, nodes, index, 0))
        stream.clear();
    if (tree.Packed && !stream.empty()) {
        DatWork_SetValue(static_cast<int32_t>(index), "Сжатие данных ...");
        ByteBuf block;
        ZLib_PackBlock(block, stream);
        stream.swap(block);
    }
    DatWork_Clear();
    return stream;
}

bool DAT_Save(const std::string& path, const DAT_Tree& tree)
{
    const ByteBuf bytes = DAT_Encode(tree);
    return !bytes.empty() && File_SaveBuf(path, bytes);
}

DAT_Tree DAT_GetChildren(const DAT_Tree& tree, const std::u16string& path, int32_t id)
{
    DAT_Tree list;
    const size_t nodes = std::min(tree.Nodes.size(), static_cast<size_t>(std::max(tree.Count, 0)));
    size_t found = 0;
    while (found < nodes && !(tree.Nodes[found].Id == id && EqualNoCase(tree.Nodes[found].Path, path)))
        ++found;
    if (found == nodes)
        return list;
    std::u16string prefix = path;
    if (!prefix.empty() && !prefix.ends_with(u'\\'))
        prefix += u'\\';
    for (size_t i = found + 1; i < nodes; ++i) {
        const DAT_Node& node = tree.Nodes[i];
        const std::u16string_view nodePath = node.Path;
        if (nodePath.size() == prefix.size() + node.Name.size() &&
            EqualNoCase(nodePath.substr(0, prefix.size()), prefix) &&
            EqualNoCase(nodePath.substr(prefix.size()), node.Name)) {
            list.Nodes.push_back(node);
            list.Nodes.back().Index = static_cast<int32_t>(i);
        }
    }
    list.Count = tree.Nodes[found].ChildCount;
    return list;
}
