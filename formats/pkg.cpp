#include "formats/pkg.h"

#include <fcntl.h>
#include <iconv.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "formats/pack_pool.h"
#include "formats/zlblock.h"
#include "platform/fileio/huge_pages.h"
#include "platform/graphics/vxgf.h"
#include "services/messages.h"
#include "services/text.h"

namespace {

constexpr const char* kCodePage = "CP1251";
constexpr int32_t kBlockMarker = 170;

struct Archive {
    int fd = -1;
    int32_t root = 0;
    // The file's length and modification time at the open: the entries read describe that file.
    off_t size = 0;
    timespec mtime{};
};

// Handle h names g_archives[h - 1]; a closed slot has fd -1.
std::vector<Archive> g_archives;

const Archive* Get(int32_t handle)
{
    if (handle < 1 || handle > static_cast<int32_t>(g_archives.size()) || g_archives[handle - 1].fd < 0)
        return nullptr;
    return &g_archives[handle - 1];
}

int32_t AddArchive(int fd, int32_t root, const struct stat& st)
{
    auto slot = std::find_if(g_archives.begin(), g_archives.end(), [](const Archive& a) { return a.fd < 0; });
    if (slot == g_archives.end())
        slot = g_archives.insert(slot, Archive{});
    *slot = {fd, root, st.st_size, st.st_mtim};
    return static_cast<int32_t>(slot - g_archives.begin()) + 1;
}

int64_t FileSize(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

bool ReadAt(int fd, int64_t offset, uint8_t* p, size_t n)
{
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, offset);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r, offset += r, n -= static_cast<size_t>(r);
    }
    return true;
}

bool WriteAt(int fd, int64_t offset, const uint8_t* p, size_t n)
{
    if (offset < 0 || offset + static_cast<int64_t>(n) > INT32_MAX)
        return false;
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, offset);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w, offset += w, n -= static_cast<size_t>(w);
    }
    return true;
}

// UTF-8 of each code-page byte, made once through iconv; the one byte the page leaves undefined reads as U+FFFD.
const std::array<std::string, 256>& DecodeTable()
{
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        iconv_t cd = ::iconv_open("UTF-8", kCodePage);
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b), out[8];
            char* pin = &in;
            char* pout = out;
            size_t inLeft = 1, outLeft = sizeof out;
            const bool ok = cd != reinterpret_cast<iconv_t>(-1) &&
                            ::iconv(cd, &pin, &inLeft, &pout, &outLeft) != static_cast<size_t>(-1);
            t[b] = ok ? std::string(out, pout) : std::string("\xEF\xBF\xBD");
        }
        if (cd != reinterpret_cast<iconv_t>(-1))
            ::iconv_close(cd);
        return t;
    }();
    return table;
}

// UTF-8 to code-page bytes; false for text the page cannot hold.
bool Encode(const std::string& text, std::string& out)
{
    struct Converter {
        iconv_t cd = ::iconv_open(kCodePage, "UTF-8");
        ~Converter()
        {
            if (cd != reinterpret_cast<iconv_t>(-1))
                ::iconv_close(cd);
        }
    };
    thread_local Converter conv;
    if (conv.cd == reinterpret_cast<iconv_t>(-1))
        return false;
    ::iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    out.assign(text.size(), '\0');  // never more bytes than the UTF-8 text
    char* pin = const_cast<char*>(text.data());
    char* pout = out.data();
    size_t inLeft = text.size(), outLeft = out.size();
    if (::iconv(conv.cd, &pin, &inLeft, &pout, &outLeft) == static_cast<size_t>(-1))
        return false;
    out.resize(out.size() - outLeft);
    return true;
}

// Whether the entry's record, or a folder's block header, lies inside the file.
bool InFile(const PKG_Item& item, int64_t fileSize)
{
    const int64_t offset = item.Offset;
    switch (item.Type) {
    case PKG_Folder:
        return offset >= 0 && offset + kPkgBlockHeader <= fileSize;
    case PKG_Stored:
        return item.Size == 0 || (item.Size > 0 && offset >= 0 && offset + 4 + item.Size <= fileSize);
    case PKG_Packed:
        return item.Size >= 0 && item.PackedSize >= 4 && offset >= 0 && offset + item.PackedSize <= fileSize;
    default:
        return false;
    }
}

// The entries of the block at offset as its header counts them, as far as the file holds them;
// 0 for a block whose header is not in the file.
int64_t BlockEntries(int fd, int64_t fileSize, int32_t offset)
{
    uint8_t header[kPkgBlockHeader];
    if (offset < 0 || offset + int64_t{kPkgBlockHeader} > fileSize || !ReadAt(fd, offset, header, sizeof header))
        return 0;
    int32_t count;
    std::memcpy(&count, header + 4, sizeof count);
    return std::clamp<int64_t>(count, 0, (fileSize - offset - kPkgBlockHeader) / kPkgEntryBytes);
}

// upperNames: FullPath takes the upper-case name field (a tree leaves it empty).
PKG_ItemList ReadDir(int fd, int32_t offset, bool upperNames = true)
{
    PKG_ItemList list;
    const int64_t fileSize = FileSize(fd);
    const int64_t count = BlockEntries(fd, fileSize, offset);
    if (count <= 0)
        return list;
    ByteBuf entries(static_cast<size_t>(count) * kPkgEntryBytes);
    if (!ReadAt(fd, offset + kPkgBlockHeader, entries.data(), entries.size()))
        return list;
    list.Items.reserve(static_cast<size_t>(count));
    for (int32_t e = 0; e < ArraySize(entries); e += kPkgEntryBytes) {
        PKG_Item item;
        item.PackedSize = Buf_ReadLong(entries, e);
        item.Size = Buf_ReadLong(entries, e + 4);
        if (upperNames)
            item.FullPath = PKG_ReadName(entries.data() + e + 8);
        item.Name = PKG_ReadName(entries.data() + e + 8 + kPkgNameBytes);
        item.Type = Buf_ReadLong(entries, e + 134);
        item.Offset = Buf_ReadLong(entries, e + 150);
        if (InFile(item, fileSize))
            list.Items.push_back(std::move(item));
    }
    return list;
}

// Appends the entries of the block at offset as those of folder (a node, or kPkgTreeRoot), then
// walks its folders. walked holds every block listed so far: a folder whose block overlaps one
// is dropped, so the walk ends and lists each entry once.
void ReadTreeRec(int fd, PKG_Tree& tree, int32_t folder, int32_t offset, int depth, PKG_BlockSet& walked)
{
    PKG_ItemList block = ReadDir(fd, offset, false);
    const int32_t first = tree.Count();
    for (PKG_Item& item : block.Items) {
        if (item.Type == PKG_Folder && !walked.Walks(item, depth))
            ++tree.Skipped;
        else
            tree.Nodes.push_back({std::move(item), folder});
    }
    const int32_t count = tree.Count() - first;
    if (folder == kPkgTreeRoot) {
        tree.RootCount = count;
    } else {
        tree.Nodes[static_cast<size_t>(folder)].First = first;
        tree.Nodes[static_cast<size_t>(folder)].Count = count;
    }
    for (int32_t i = first; i < first + count; ++i)
        if (tree.Nodes[static_cast<size_t>(i)].Item.Type == PKG_Folder)
            ReadTreeRec(fd, tree, i, tree.Nodes[static_cast<size_t>(i)].Item.Offset, depth + 1, walked);
}

// The record's bytes from the file, a window of them at a time: few reads, and each chunk
// still in the cache when it is unpacked.
class RunReader {
public:
    RunReader(int fd, int64_t end) : fd_(fd), end_(end) {}
    // The n bytes at pos, which lie before the run's end; nullptr when they cannot be read.
    const uint8_t* At(int64_t pos, size_t n)
    {
        if (pos < start_ || pos + static_cast<int64_t>(n) > start_ + static_cast<int64_t>(filled_)) {
            const size_t want = static_cast<size_t>(std::max<int64_t>(n, std::min<int64_t>(kWindow, end_ - pos)));
            if (window_.size() < want)
                window_.resize(want);
            filled_ = 0;
            if (!ReadAt(fd_, pos, window_.data(), want))
                return nullptr;
            start_ = pos;
            filled_ = want;
        }
        return window_.data() + (pos - start_);
    }

private:
    static constexpr int64_t kWindow = int64_t{1} << 20;
    int fd_;
    int64_t end_;
    ByteBuf window_;
    int64_t start_ = 0;
    size_t filled_ = 0;
};

// Items of at least this many bytes are unpacked by several threads, a window of their record at a time.
constexpr int64_t kParallelBytes = int64_t{1} << 20;
constexpr int kReadThreads = 8;
// The most a window of the record holds, and the part of it one thread reads.
constexpr size_t kWindowBytes = size_t{16} << 20;
constexpr size_t kReadSlice = size_t{1} << 20;
// What a chunk of a run as the packer writes it takes at most: its length, its block header and a
// stream above libdeflate's bound for 64 KiB.
constexpr size_t kChunkRecord = 4 + 8 + kZLChunk + kZLChunk / 16 + 64;
// The threads fault the output in by huge pages.
constexpr uintptr_t kFaultSlice = uintptr_t{2} << 20;
// The first window's chunks (4 MiB of content); each later one takes at most as many as came before it.
constexpr size_t kFirstChunks = 64;

// The CPUs this process may run on, up to kReadThreads: with one, large items are read alone.
int ReadThreads()
{
    static const int n = [] {
        cpu_set_t set;
        return ::sched_getaffinity(0, sizeof set, &set) == 0 ? std::min(CPU_COUNT(&set), kReadThreads) : 1;
    }();
    return n;
}

PackPool& ReadPool()
{
    // The calling thread works too.
    static PackPool pool(ReadThreads() - 1);
    return pool;
}

enum class Unpacked { Whole, Failed, Irregular };

// The record's bytes a parallel read works through, kept from window to window.
class RunWindow {
public:
    uint8_t* Room(size_t n)
    {
        if (n > size_) {
            bytes_.reset(new uint8_t[n]);
            size_ = n;
            AdviseHugePages(bytes_.get(), n);
        }
        return bytes_.get();
    }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

// The chunks of the run from pos on that give size bytes, unpacked into data by the pool, as
// UnpackChunks unpacks them when every chunk but the last gives 64 KiB: then each chunk's place is
// known before it is unpacked. Whole leaves pos after the last chunk taken.
// Irregular, data holding anything, when a chunk gives less (UnpackChunks then reads the run itself);
// Failed wherever ReadPacked would fail. Each window takes at most as many chunks as all before it,
// so junk that claims a large size fails before much of its room is touched.
Unpacked ReadPackedParallel(int fd, ByteBuf& data, int64_t& pos, int64_t end, size_t size, RunWindow& input)
{
    PackPool& pool = ReadPool();
    const size_t chunks = (size + kZLChunk - 1) / kZLChunk;
    const size_t windowBytes =
        static_cast<size_t>(std::min<int64_t>({kWindowBytes, end - pos, static_cast<int64_t>(chunks * kChunkRecord)}));
    uint8_t* const window = input.Room(windowBytes);
    if (data.size() > size)
        data.resize(size);
    const auto runBytes = static_cast<size_t>(end - pos);
    struct Piece {
        size_t at;  // the block in the window
        int32_t n;
        int32_t made = 0;
    };
    std::vector<Piece> pieces;
    for (size_t chunk = 0; chunk < chunks;) {
        const size_t most = std::min(chunks - chunk, std::max(kFirstChunks, chunk));
        const auto bytes = static_cast<size_t>(
            std::min<int64_t>(windowBytes, std::min<int64_t>(end - pos, static_cast<int64_t>(most * kChunkRecord))));
        // Room as UnpackChunks reserves it: at first what real runs unpack to, more as chunks really give it.
        const size_t room = std::min(size, (chunk + most) * kZLChunk);
        if (room > data.capacity()) {
            if (chunk == 0)
                ByteBuf().swap(data);  // the caller's old bytes are not needed
            data.reserve(std::min(size, std::max({room, 2 * data.capacity(), 16 * runBytes})));
            AdviseHugePages(data.data(), data.capacity());
        }
        uint8_t* const out = data.data();
        // The threads read the window and meanwhile fault in the room its chunks unpack into.
        const auto from = reinterpret_cast<uintptr_t>(out + data.size());
        const auto to = std::max(from, reinterpret_cast<uintptr_t>(out + room));
        const uintptr_t base = from & ~(kFaultSlice - 1);
        const size_t reads = (bytes + kReadSlice - 1) / kReadSlice;
        const size_t faults = to > from ? (to - base + kFaultSlice - 1) / kFaultSlice : 0;
        std::atomic<bool> read{true};
        pool.ForEach(reads + faults, [&](size_t i) {
            if (i < reads) {
                const size_t at = i * kReadSlice;
                if (!ReadAt(fd, pos + static_cast<int64_t>(at), window + at, std::min(kReadSlice, bytes - at)))
                    read = false;
            } else {
                i -= reads;
                const uintptr_t b = std::max(from, base + i * kFaultSlice);
                const uintptr_t e = std::min(to, base + (i + 1) * kFaultSlice);
                PopulatePages(reinterpret_cast<void*>(b), e - b);
            }
        });
        if (!read)
            return Unpacked::Failed;
        // The chunks whole in the window; a bad length is where UnpackChunks stops too.
        pieces.clear();
        size_t at = 0;
        while (pieces.size() < most && bytes - at >= 4) {
            int32_t n;
            std::memcpy(&n, window + at, 4);
            if (n < 8 || n > end - pos - static_cast<int64_t>(at + 4))
                return Unpacked::Failed;
            if (at + 4 + static_cast<size_t>(n) > bytes)
                break;
            pieces.push_back({at + 4, n});
            at += 4 + static_cast<size_t>(n);
        }
        if (pieces.empty())  // the run ends, or a chunk is larger than the window
            return static_cast<int64_t>(bytes) == end - pos ? Unpacked::Failed : Unpacked::Irregular;
        data.resize(std::max(data.size(), std::min(size, (chunk + pieces.size()) * kZLChunk)));
        pool.ForEach(pieces.size(), [&](size_t i) {
            const size_t place = (chunk + i) * kZLChunk;
            pieces[i].made = VXGF_ZLib_UnCompress2(out + place, std::min<size_t>(kZLChunk, size - place),
                                                   window + pieces[i].at, static_cast<size_t>(pieces[i].n));
        });
        // In order: the first chunk that is not whole decides, as it would for UnpackChunks.
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].made <= 0)
                return Unpacked::Failed;
            if (static_cast<size_t>(pieces[i].made) != std::min<size_t>(kZLChunk, size - (chunk + i) * kZLChunk))
                return Unpacked::Irregular;
        }
        chunk += pieces.size();
        pos += static_cast<int64_t>(at);
    }
    return Unpacked::Whole;
}

// The packed record at offset: where its chunk run starts and ends inside the file.
bool RunBounds(int fd, int32_t offset, int32_t size, int64_t& pos, int64_t& end)
{
    const int64_t fileSize = FileSize(fd);
    uint8_t head[4];
    if (offset < 0 || size < 0 || offset + int64_t{4} > fileSize || !ReadAt(fd, offset, head, 4))
        return false;
    int32_t runBytes;
    std::memcpy(&runBytes, head, 4);
    pos = offset + int64_t{4};
    end = pos + runBytes;
    return runBytes >= 4 && end <= fileSize;
}

// Whether a record of size bytes over runBytes goes to the pool.
bool Parallel(int32_t size, int64_t runBytes)
{
    return size >= kParallelBytes && size <= kZLMaxRatio * runBytes && ReadThreads() > 1;
}

// Unpacks chunks of the run from pos on into data until it holds at least want bytes or the run
// ends, never more than cap bytes; pos ends after the last chunk taken. data may come holding a
// caller's old bytes: chunks unpack straight over those, never cleared first, and past them the
// buffer grows a chunk at a time. False when a chunk fails.
bool UnpackChunks(RunReader& run, ByteBuf& data, int64_t& pos, int64_t end, size_t want, size_t cap)
{
    // Never more room than the run can unpack to, whatever size claims; at first only what real
    // runs unpack to, more as the chunks really give it. Reserved, not written: the memory is
    // touched only as far as chunks unpack.
    const int64_t runBytes = end - pos;
    const size_t limit = static_cast<size_t>(
        std::min<int64_t>({static_cast<int64_t>(cap), kZLMaxRatio * runBytes, static_cast<int64_t>(want) + kZLChunk - 1}));
    auto reserve = [&](size_t bytes) {
        data.reserve(std::min(limit, bytes));
        AdviseHugePages(data.data(), data.capacity());
    };
    if (data.size() > limit)
        data.resize(limit);
    reserve(std::max<size_t>(size_t{1} << 20, 16 * static_cast<size_t>(runBytes)));
    size_t fill = 0;  // never past data.size()
    while (fill < want && end - pos >= 4) {
        const uint8_t* p = run.At(pos, 4);
        if (!p)
            return false;
        int32_t n;
        std::memcpy(&n, p, 4);
        pos += 4;
        if (n < 8 || n > end - pos || !(p = run.At(pos, static_cast<size_t>(n))))
            return false;
        // Each chunk unpacks straight into the buffer: past the caller's bytes it grows by one
        // chunk's room at a time, cleared while that room is in the cache, then cut to what came.
        const size_t room = std::min<size_t>(kZLChunk, limit - fill);
        if (fill + room > data.size()) {
            if (fill + room > data.capacity())
                reserve(2 * data.capacity());
            data.resize(fill + room);
        }
        const int32_t made = VXGF_ZLib_UnCompress2(data.data() + fill, room, p, static_cast<size_t>(n));
        if (made <= 0)
            return false;
        fill += static_cast<size_t>(made);
        pos += n;
    }
    data.resize(fill);
    return true;
}

// Unpacks the chunks of the record at offset into data, which may come holding a caller's old
// bytes. False when a chunk fails or the content comes out other than size bytes.
bool ReadPacked(int fd, ByteBuf& data, int32_t offset, int32_t size)
{
    int64_t pos, end;
    if (!RunBounds(fd, offset, size, pos, end))
        return false;
    if (Parallel(size, end - pos)) {
        RunWindow input;
        int64_t at = pos;
        const Unpacked unpacked = ReadPackedParallel(fd, data, at, end, static_cast<size_t>(size), input);
        if (unpacked != Unpacked::Irregular)
            return unpacked == Unpacked::Whole;
    }
    const auto n = static_cast<size_t>(size);
    RunReader run(fd, end);
    return UnpackChunks(run, data, pos, end, n, n) && data.size() == n;
}

// The content handed on at a time: 64 chunks, 8 for each reading thread.
constexpr size_t kStreamBytes = size_t{64} * kZLChunk;

// The same, handed to sink a window of chunks at a time: the memory is a window's, whatever the size.
bool StreamPacked(int fd, int32_t offset, int32_t size, const PKG_Sink& sink)
{
    int64_t pos, end;
    if (!RunBounds(fd, offset, size, pos, end))
        return false;
    bool parallel = Parallel(size, end - pos);
    ByteBuf window;
    RunWindow input;
    RunReader run(fd, end);
    const auto total = static_cast<size_t>(size);
    for (size_t done = 0; done < total;) {
        const size_t want = std::min(total - done, kStreamBytes);
        int64_t at = pos;
        Unpacked unpacked = parallel ? ReadPackedParallel(fd, window, at, end, want, input) : Unpacked::Irregular;
        if (unpacked == Unpacked::Irregular) {
            // The rest of the run is read one chunk after another: not tried in parallel again.
            parallel = false;
            at = pos;
            unpacked = UnpackChunks(run, window, at, end, want, total - done) && !window.empty() ? Unpacked::Whole
                                                                                              : Unpacked::Failed;
        }
        if (unpacked == Unpacked::Failed || !sink(window.data(), window.size()))
            return false;
        pos = at;
        done += window.size();
    }
    return true;
}

} // namespace

int32_t PKG_Open(const std::string& path, bool bSilent, int32_t* error)
{
    int err = 0;
    // Non-blocking, so a pipe named like an archive cannot hold the window up waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (st.st_size > INT32_MAX)
        err = EOVERFLOW;  // past what 32-bit offsets reach: no message of its own
    if (err) {
        if (fd >= 0)
            ::close(fd);
        const int32_t code = FileErrorCode(err);
        if (error)
            *error = code;
        if (!bSilent)
            Msg_FileError(code);
        return 0;
    }
    // A file shorter than the header reads its missing bytes as 0.
    ByteBuf root(4);
    ReadAt(fd, 0, root.data(), static_cast<size_t>(std::min<int64_t>(4, st.st_size)));
    if (error)
        *error = 0;
    return AddArchive(fd, Buf_ReadLong(root, 0), st);
}

int32_t PKG_Create(const std::string& path)
{
    return PKG_CreateOn(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

int32_t PKG_CreateOn(int fd)
{
    const uint8_t header[4] = {4, 0, 0, 0};
    if (fd < 0 || !WriteAt(fd, 0, header, sizeof header)) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        Msg_FileError(FileErrorCode(err));
        errno = err;
        return 0;
    }
    return AddArchive(fd, 4, {});
}

int32_t PKG_Share(int32_t handle)
{
    const Archive* a = Get(handle);
    struct stat st;
    if (!a || ::fstat(a->fd, &st) != 0 || st.st_size != a->size || st.st_mtim.tv_sec != a->mtime.tv_sec ||
        st.st_mtim.tv_nsec != a->mtime.tv_nsec)
        return 0;
    const int fd = ::fcntl(a->fd, F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? 0 : AddArchive(fd, a->root, st);
}

void PKG_Close(int32_t& handle)
{
    if (Get(handle)) {
        ::close(g_archives[handle - 1].fd);
        g_archives[handle - 1].fd = -1;
    }
    handle = 0;
}

int32_t PKG_RootOffset(int32_t handle)
{
    const Archive* a = Get(handle);
    return a ? a->root : 0;
}

bool PKG_BlockSet::Walks(const PKG_Item& folder, int depth)
{
    return depth < kPkgMaxDepth && Claim(folder.Offset);
}

bool PKG_BlockSet::Claim(int32_t offset)
{
    const Archive* a = Get(handle_);
    const int64_t entries = a ? BlockEntries(a->fd, FileSize(a->fd), offset) : 0;
    const int64_t first = offset, end = first + kPkgBlockHeader + entries * kPkgEntryBytes;
    // The spans are disjoint, so only the last one starting before end can reach past first.
    auto next = spans_.lower_bound(end);
    if (next != spans_.begin() && std::prev(next)->second > first)
        return false;
    spans_.emplace(first, end);
    return true;
}

PKG_Tree PKG_ReadTree(int32_t handle)
{
    PKG_Tree tree;
    const Archive* a = Get(handle);
    if (!a)
        return tree;
    try {
        PKG_BlockSet walked(handle);
        walked.Claim(a->root);
        ReadTreeRec(a->fd, tree, kPkgTreeRoot, a->root, 0, walked);
        tree.Nodes.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        tree = PKG_Tree{};
        tree.Refused = true;
    }
    return tree;
}

std::string PKG_TreePath(const PKG_Tree& tree, int32_t node)
{
    size_t bytes = 0;
    for (int32_t n = node; n >= 0; n = tree.Nodes[static_cast<size_t>(n)].Parent)
        bytes += tree.Nodes[static_cast<size_t>(n)].Item.Name.size() + 1;
    std::string path(bytes > 0 ? bytes - 1 : 0, '\\');
    for (int32_t n = node; n >= 0; n = tree.Nodes[static_cast<size_t>(n)].Parent) {
        const std::string& name = tree.Nodes[static_cast<size_t>(n)].Item.Name;
        bytes -= name.size() + 1;
        path.replace(bytes, name.size(), name);
    }
    return path;
}

PKG_ItemList PKG_ReadDir(int32_t handle, int32_t offset)
{
    const Archive* a = Get(handle);
    try {
        return a ? ReadDir(a->fd, offset) : PKG_ItemList{};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool PKG_WriteDir(int32_t handle, int32_t offset, const PKG_ItemList& list)
{
    const Archive* a = Get(handle);
    if (!a)
        return false;
    const int64_t bytes = kPkgBlockHeader + int64_t{kPkgEntryBytes} * list.Count();
    if (offset < 0 || offset + bytes > INT32_MAX)
        return false;
    ByteBuf block;
    block.reserve(static_cast<size_t>(bytes));
    int32_t p = 0;
    Buf_AddLong(block, p, kBlockMarker);
    Buf_AddLong(block, p, list.Count());
    Buf_AddLong(block, p, kPkgEntryBytes);
    uint8_t upper[kPkgNameBytes], name[kPkgNameBytes];
    for (const PKG_Item& item : list.Items) {
        if (!PKG_WriteName(upper, UpperUtf8(item.Name)) || !PKG_WriteName(name, item.Name))
            return false;
        Buf_AddLong(block, p, item.PackedSize);
        Buf_AddLong(block, p, item.Size);
        Buf_AddBytes(block, p, upper, kPkgNameBytes);
        Buf_AddBytes(block, p, name, kPkgNameBytes);
        for (int32_t v : {item.Type, item.Type, 0, 0, item.Offset, 0})
            Buf_AddLong(block, p, v);
    }
    return WriteAt(a->fd, offset, block.data(), block.size());
}

bool PKG_WriteBytes(int32_t handle, int32_t offset, const ByteBuf& bytes)
{
    const Archive* a = Get(handle);
    return a && WriteAt(a->fd, offset, bytes.data(), bytes.size());
}

bool PKG_ReadData(int32_t handle, ByteBuf& buffer, const PKG_Item& item)
{
    if (item.Type == PKG_Stored && item.Size > 0)
        return PKG_ReadStored(handle, buffer, item.Offset, item.Size);
    if (item.Type == PKG_Packed)
        return PKG_ReadPacked(handle, buffer, item.Offset, item.Size);
    return true;
}

namespace {

// The open archive whose stored record of `size` bytes at offset lies inside the file; null if none.
const Archive* StoredIn(int32_t handle, int32_t offset, int32_t size)
{
    const Archive* a = Get(handle);
    return a && offset >= 0 && size >= 0 && offset + 4 + int64_t{size} <= FileSize(a->fd) ? a : nullptr;
}

} // namespace

bool PKG_StoredPlace(int32_t handle, const PKG_Item& item, int& fd, int64_t& offset)
{
    const Archive* a = item.Type == PKG_Stored ? StoredIn(handle, item.Offset, item.Size) : nullptr;
    if (!a)
        return false;
    fd = a->fd;
    offset = item.Offset + int64_t{4};
    return true;
}

bool PKG_ReadDataTo(int32_t handle, const PKG_Item& item, const PKG_Sink& sink)
{
    try {
        if (item.Type == PKG_Packed) {
            const Archive* a = Get(handle);
            return a && StreamPacked(a->fd, item.Offset, item.Size, sink);
        }
        if (item.Type != PKG_Stored || item.Size == 0)
            return true;
        const Archive* a = StoredIn(handle, item.Offset, item.Size);
        if (!a)
            return false;
        ByteBuf window(std::min(static_cast<size_t>(item.Size), kStreamBytes));
        for (int64_t done = 0; done < item.Size;) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(ArraySize(window), item.Size - done));
            if (!ReadAt(a->fd, item.Offset + 4 + done, window.data(), n) || !sink(window.data(), n))
                return false;
            done += static_cast<int64_t>(n);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PKG_ReadStored(int32_t handle, ByteBuf& buffer, int32_t offset, int32_t size)
{
    const Archive* a = StoredIn(handle, offset, size);
    if (!a)
        return false;
    try {
        ByteBuf data(static_cast<size_t>(size));
        if (!ReadAt(a->fd, offset + 4, data.data(), data.size()))
            return false;
        buffer.swap(data);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PKG_ReadPacked(int32_t handle, ByteBuf& buffer, int32_t offset, int32_t size)
{
    const Archive* a = Get(handle);
    // The caller's buffer is unpacked into: memory a caller reuses from item to item is
    // already there, where new memory costs a fault per page.
    ByteBuf data;
    data.swap(buffer);
    bool ok = false;
    try {
        ok = a && ReadPacked(a->fd, data, offset, size);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // A failed entry leaves nothing: it must never be saved as a file of zeros.
    if (ok)
        buffer.swap(data);
    else
        ByteBuf().swap(buffer);
    return ok;
}

std::string PKG_ReadName(const uint8_t* field)
{
    const auto& table = DecodeTable();
    std::string name;
    for (int i = 0; i < kPkgNameBytes && field[i]; ++i)
        name += table[field[i]];
    return name;
}

bool PKG_WriteName(uint8_t* field, const std::string& name)
{
    std::string bytes;
    if (!Encode(name, bytes))
        return false;
    std::memset(field, 0, kPkgNameBytes);
    std::memcpy(field, bytes.data(), std::min<size_t>(bytes.size(), kPkgNameBytes));
    return true;
}

namespace {

// The nodes of a folder's entries, kPkgNoFolder giving none.
std::pair<int32_t, int32_t> Entries(const PKG_Tree& tree, int32_t folder)
{
    if (folder == kPkgTreeRoot)
        return {0, tree.RootCount};
    if (folder < 0 || folder >= tree.Count())
        return {0, 0};
    const PKG_TreeNode& node = tree.Nodes[static_cast<size_t>(folder)];
    return {node.First, node.Count};
}

} // namespace

int32_t PKG_FindFolder(const PKG_Tree& tree, const std::string& path)
{
    int32_t folder = kPkgTreeRoot;
    size_t start = path.starts_with('\\') ? 1 : 0;
    while (start < path.size()) {
        const size_t end = std::min(path.find('\\', start), path.size());
        const std::string part = UpperUtf8(path.substr(start, end - start));
        const auto [first, count] = Entries(tree, folder);
        folder = kPkgNoFolder;
        for (int32_t i = first; i < first + count; ++i) {
            const PKG_Item& item = tree.Nodes[static_cast<size_t>(i)].Item;
            if (item.Type == PKG_Folder && UpperUtf8(item.Name) == part) {
                folder = i;
                break;
            }
        }
        if (folder == kPkgNoFolder)
            return folder;
        start = end + 1;
    }
    return folder;
}

std::vector<int32_t> PKG_ListFolder(const PKG_Tree& tree, int32_t folder)
{
    const auto [first, count] = Entries(tree, folder);
    // UTF-8 bytes compare in the order of their character codes.
    std::vector<std::pair<std::string, int32_t>> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int32_t i = first; i < first + count; ++i)
        keys.emplace_back(UpperUtf8(tree.Nodes[static_cast<size_t>(i)].Item.Name), i);
    auto isFolder = [&](int32_t i) { return tree.Nodes[static_cast<size_t>(i)].Item.Type == PKG_Folder; };
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const bool fa = isFolder(a.second), fb = isFolder(b.second);
        return fa != fb ? fa : a.first < b.first;
    });
    std::vector<int32_t> rows;
    rows.reserve(keys.size());
    for (const auto& key : keys)
        rows.push_back(key.second);
    return rows;
}
