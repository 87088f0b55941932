// Chunk runs packed on worker threads. Each worker packs whole 64 KiB chunks with its
// own compressor and the chunks are joined in order, so a run is byte for byte the one
// ZLib_PackChunks makes, whatever the number of threads. The same workers also run the
// independent parts of other work (ForEach), such as the chunks of a large item being read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/buffers.h"

class PackPool;

// One file's work: its bytes read from disk on a worker, then, when asked, packed there
// chunk by chunk. The caller waits for it on its own thread and takes the results.
class PackTicket {
public:
    // The read: 0 and data holding the file, or the errno of the failure (data empty).
    int ReadError() const { return readError_; }
    // The file's bytes; for a packed ticket released once the run is made.
    ByteBuf& Data() { return data_; }
    // The chunk run (as ZLib_PackChunks makes it) and its length; -1 when it could not be made.
    ByteBuf& Run() { return run_; }
    int32_t RunLength() const { return runLength_; }
    bool Packed() const { return pack_; }
    // Bytes read, kept when Data() is released.
    int64_t SourceSize() const { return sourceSize_; }

    // True once the read, and the packing when asked, are done.
    bool Done() const;
    // Waits until done, calling yield about every 10 ms meanwhile (and not once when already done).
    void Wait(const std::function<void()>& yield);
    // Work not yet started is skipped; a chunk in hand finishes. Done() follows soon after.
    void Cancel();

private:
    friend class PackPool;
    std::string path_;
    int64_t offset_ = 0, length_ = -1;
    bool pack_ = false;
    uint64_t seq_ = 0;

    int readError_ = 0;
    int64_t sourceSize_ = 0;
    ByteBuf data_;
    ByteBuf run_;
    int32_t runLength_ = -1;

    // Packing: chunk i's block (empty when it failed), joined into run_ once all are done.
    std::vector<ByteBuf> blocks_;
    size_t chunksLeft_ = 0;
    bool cancelled_ = false;
    std::atomic<bool> done_{false};  // set with the pool's mutex held; read without it
    PackPool* pool_ = nullptr;
};

class PackPool {
public:
    // threads < 1: one per core.
    explicit PackPool(int threads = 0);
    ~PackPool();
    PackPool(const PackPool&) = delete;
    PackPool& operator=(const PackPool&) = delete;

    static int DefaultThreads();
    int Threads() const { return static_cast<int>(workers_.size()); }

    struct File {
        std::string path;
        bool pack;
        // A part of the file only: length bytes from offset (a large file goes in parts of whole
        // chunks, so that it never lies in memory whole); length < 0 the rest.
        int64_t offset = 0;
        int64_t length = -1;
    };
    // Reads the regular file at path (never waiting on a pipe or device; past 2^31 - 1
    // bytes is EFBIG), and packs it unless pack is false or it is empty. Tickets
    // submitted earlier are worked on first.
    std::shared_ptr<PackTicket> Submit(const std::string& path, bool pack);
    // The same for many files at once, in their order: one hand-over to the workers.
    std::vector<std::shared_ptr<PackTicket>> Submit(const std::vector<File>& files);

    // Runs job(0) to job(parts - 1), each once, on this thread and the workers, and returns when
    // all have returned. Threads take the next part as they come free; job must not throw.
    void ForEach(size_t parts, const std::function<void(size_t)>& job);

private:
    friend class PackTicket;
    struct Batch {
        const std::function<void(size_t)>& job;
        size_t parts;
        std::atomic<size_t> next{0};
        size_t helpers = 0;  // its tasks queued or running; with mutex_ held
        void Take();
    };
    struct Task {
        uint64_t seq;
        int64_t chunk;  // -1: the read
        std::shared_ptr<PackTicket> ticket;
        Batch* batch = nullptr;  // set for a helper of ForEach, which has no ticket
    };
    static bool Later(const Task& a, const Task& b);
    void Queue(const std::shared_ptr<PackTicket>& ticket);  // with mutex_ held
    void Work();
    void Read(PackTicket& t);
    void Pack(PackTicket& t, size_t chunk);
    void Join(PackTicket& t);
    void Finish(PackTicket& t);  // with mutex_ held

    std::mutex mutex_;
    std::condition_variable work_;   // a task is queued, or stopping
    std::condition_variable done_;   // a ticket finished
    std::vector<Task> tasks_;        // a heap: the lowest (seq, chunk) first
    uint64_t nextSeq_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
