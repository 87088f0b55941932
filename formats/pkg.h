// PKG archives: a 4-byte header holding the root block's offset, directory
// blocks of 158-byte entries, and the data records of stored and packed files.
// Names inside are Windows-1251 bytes; in memory they are UTF-8, inner paths
// joined by "\". All offsets are 32-bit: nothing past 2^31 - 1 bytes is read or written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/buffers.h"

enum PKG_ItemType : int32_t { PKG_Stored = 1, PKG_Packed = 2, PKG_Folder = 3 };

struct PKG_Item {
    std::string Name;      // the name as given
    std::string FullPath;  // from PKG_ReadDir the upper-case name field; empty in a PKG_Tree (PKG_TreePath)
    int32_t Size = 0;        // content length; 0 for a folder
    int32_t PackedSize = 0;  // length of the data record, its leading Long included; 0 for a folder or empty file
    int32_t Offset = 0;      // data record, or a folder's directory block
    int32_t Type = 0;        // PKG_ItemType
};

struct PKG_ItemList {
    std::vector<PKG_Item> Items;
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
};

constexpr int32_t kPkgNameBytes = 63;
constexpr int32_t kPkgEntryBytes = 158;
constexpr int32_t kPkgBlockHeader = 12;
// Folders nested deeper than this under the root are not walked.
constexpr int kPkgMaxDepth = 64;

// A handle is a small non-zero integer naming an open archive; 0 is none. Reads and
// writes take explicit offsets, so users of one handle never disturb each other.

// Opens an archive for reading; 0 on failure (a file error code in *error, shown unless
// silent). A file past 2^31 - 1 bytes is refused.
int32_t PKG_Open(const std::string& path, bool bSilent, int32_t* error = nullptr);
// Creates (or empties) an archive and writes its header, the root block to follow at 4.
// 0 on failure, shown with Msg_FileError.
int32_t PKG_Create(const std::string& path);
// The same in the open file fd (a new, empty one), which the handle takes over; a negative
// fd fails as PKG_Create does for its errno. errno tells why it failed.
int32_t PKG_CreateOn(int fd);
// A handle of its own on the very file an open handle reads, for work that outlives that
// handle or the file's name (an extraction while the browser moves on). 0 when the handle is
// closed, or the file was written since it was opened: what was read of it no longer holds.
int32_t PKG_Share(int32_t handle);
// Closes the archive and sets the handle to 0; a handle of 0 is accepted.
void PKG_Close(int32_t& handle);
// Offset of the root directory block (0 for a file too short to say).
int32_t PKG_RootOffset(int32_t handle);

// The directory blocks a walk has listed, as byte ranges of the archive (the header and the
// entries its count gives, as far as the file holds them). A folder whose block shares a byte
// with one listed before (a cycle, two folders on one block, blocks inside each other) is not
// listed: however the folders point, a walk lists each entry of the archive at most once.
class PKG_BlockSet {
public:
    explicit PKG_BlockSet(int32_t handle) : handle_(handle) {}
    // Counts the block at offset as listed; false, nothing counted, when it overlaps one listed.
    bool Claim(int32_t offset);
    // Whether a walk goes into a folder of the block at depth: one not too deep, whose block it
    // claims. Every walk of the archive's folders takes them by this one rule.
    bool Walks(const PKG_Item& folder, int depth);

private:
    int32_t handle_;
    std::map<int64_t, int64_t> spans_;  // first byte -> one past the last; disjoint
};

// The root folder of a PKG_Tree, which has no node, and a folder that is not in it.
constexpr int32_t kPkgTreeRoot = -1;
constexpr int32_t kPkgNoFolder = -2;

// An entry of a PKG_Tree: the item (FullPath empty), the node of its folder, and for a folder
// its own entries, the nodes First to First + Count - 1.
struct PKG_TreeNode {
    PKG_Item Item;
    int32_t Parent = kPkgTreeRoot;
    int32_t First = 0;
    int32_t Count = 0;
};

// The whole archive, each entry once with its name once: it costs memory in proportion to the
// archive however long its paths (a path is made when asked for). Depth first: the root's entries
// are the nodes 0 to RootCount - 1 in block order, and a folder's entries follow all its siblings.
struct PKG_Tree {
    std::vector<PKG_TreeNode> Nodes;
    int32_t RootCount = 0;
    // Folders not walked: their block overlaps one listed (PKG_BlockSet), or they lie deeper than kPkgMaxDepth.
    int32_t Skipped = 0;
    // No tree at all: the entries did not fit in memory.
    bool Refused = false;
    int32_t Count() const { return static_cast<int32_t>(Nodes.size()); }
};

// Every entry of the archive from its root block.
PKG_Tree PKG_ReadTree(int32_t handle);
// The path of a node inside the archive, its levels joined by "\".
std::string PKG_TreePath(const PKG_Tree& tree, int32_t node);
// The folder at an inner path ("" and "\" the root, a trailing "\" optional), its levels
// compared case-insensitively, the first folder of a name taken; kPkgNoFolder when none.
int32_t PKG_FindFolder(const PKG_Tree& tree, const std::string& path);
// The entries directly inside a folder (kPkgTreeRoot, or a folder's node) in display order:
// folders first, then files, each group stable by the upper-case name, character code by
// character code. Nothing for kPkgNoFolder.
std::vector<int32_t> PKG_ListFolder(const PKG_Tree& tree, int32_t folder);

// The entries of the block at offset whose type is 1, 2 or 3 and whose record or
// block lies inside the file; a block cut short keeps its whole entries.
PKG_ItemList PKG_ReadDir(int32_t handle, int32_t offset);
// Writes the block of the list at offset. False, and nothing written, when a name cannot
// be written in the archive's code page or the block would pass 2^31 - 1 bytes.
bool PKG_WriteDir(int32_t handle, int32_t offset, const PKG_ItemList& list);
// Writes bytes at offset (the packer's data records). False on a write error or past 2^31 - 1 bytes.
bool PKG_WriteBytes(int32_t handle, int32_t offset, const ByteBuf& bytes);

// The content of a stored or packed file into buffer; for a folder or an empty file the
// buffer is left as it was. False when the record lies outside the file or does not unpack.
bool PKG_ReadData(int32_t handle, ByteBuf& buffer, const PKG_Item& item);
// Takes an entry's content in order, a piece at a time; false stops the reading.
using PKG_Sink = std::function<bool(const uint8_t* data, size_t n)>;
// The same content handed to sink a window of a few chunks at a time (for a stored file, as many
// bytes), so that an entry of any size takes the same memory; nothing for a folder or an empty file.
// False when the record lies outside the file or does not unpack to its size (the sink may have
// had a part of it), or when the sink refuses.
bool PKG_ReadDataTo(int32_t handle, const PKG_Item& item, const PKG_Sink& sink);
bool PKG_ReadStored(int32_t handle, ByteBuf& buffer, int32_t offset, int32_t size);
// Where a stored entry's content lies, to be read in place: the archive's open file (the
// handle's own: read it, never close it) and the offset in it. False when the handle is
// closed, the entry is not stored or its record passes the file's end.
bool PKG_StoredPlace(int32_t handle, const PKG_Item& item, int& fd, int64_t& offset);
// Unpacks the chunks of the record at offset. False, and the buffer emptied, when a chunk
// fails or the content comes out other than size bytes.
bool PKG_ReadPacked(int32_t handle, ByteBuf& buffer, int32_t offset, int32_t size);

// A 63-byte name field: its bytes up to the first NUL, as UTF-8.
std::string PKG_ReadName(const uint8_t* field);
// The name as a 63-byte field (cut to 63 characters, NUL-padded); false when it cannot
// be written in the code page.
bool PKG_WriteName(uint8_t* field, const std::string& name);
