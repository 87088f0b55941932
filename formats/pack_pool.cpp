/*
 * Runs file reads, chunk compression and the parts of ForEach on one set of worker threads, fed
 * from a single heap of tasks. A ticket enters as a read task; a file of several chunks is then
 * queued again as one task per chunk, and the worker that ends the last chunk joins the blocks and
 * marks the ticket done. One mutex guards the heap and the cancel flags, and is let go while a
 * worker reads, packs or joins.
 */
#include "formats/pack_pool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "formats/zlblock.h"
#include "platform/fileio/huge_pages.h"
#include "platform/fileio/read.h"
#include "platform/graphics/vxgf.h"

namespace {

// Room for one chunk's block: its header and a stream above libdeflate's bound for 64 KiB.
constexpr size_t kRoom = 8 + kZLChunk + kZLChunk / 16 + 64;

} // namespace

// The standard heap calls keep the greatest element in front, so ordering by "later" puts the
// earliest task there: (3, 1) runs before (4, -1), an older file's chunk ahead of a newer file's
// read.
bool PackPool::Later(const Task& a, const Task& b)
{
    return a.seq != b.seq ? a.seq > b.seq : a.chunk > b.chunk;
}

// Acquire pairs with the release in Finish, so a thread that sees true also sees the results
// written before it and can read them without the mutex.
bool PackTicket::Done() const { return done_.load(std::memory_order_acquire); }

void PackTicket::Wait(const std::function<void()>& yield)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kEvery = std::chrono::milliseconds(10);
    if (Done())
        return;
    std::unique_lock lock(pool_->mutex_);
    auto due = Clock::now() + kEvery;
    while (!done_) {
        // Other tickets finishing wake us too: the yield keeps its own pace.
        pool_->done_.wait_until(lock, due);
        if (!done_ && yield && Clock::now() >= due) {
            // Workers need the mutex to take and finish tasks, and yield may itself call Submit or
            // Cancel, which lock it too.
            lock.unlock();
            yield();
            lock.lock();
            due = Clock::now() + kEvery;
        }
    }
}

void PackTicket::Cancel()
{
    std::lock_guard lock(pool_->mutex_);
    cancelled_ = true;
}

int PackPool::DefaultThreads()
{
    // hardware_concurrency gives 0 when the count is unknown; the clamp turns that into one
    // thread.
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n, 1u, 64u));
}

PackPool::PackPool(int threads)
{
    if (threads < 1)
        threads = DefaultThreads();
    workers_.reserve(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i)
        workers_.emplace_back([this] { Work(); });
}

// Each worker finishes the task in hand and leaves the rest queued, so a ticket with tasks still
// queued does not become done.
PackPool::~PackPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& w : workers_)
        w.join();
}

// A chunk count of 0 means the ticket is still to be read. Once Read has set the count, the same
// call queues the chunks under the old seq_, ahead of files submitted later.
void PackPool::Queue(const std::shared_ptr<PackTicket>& ticket)
{
    if (ticket->chunksLeft_ == 0) {
        tasks_.push_back({ticket->seq_, -1, ticket});
        std::push_heap(tasks_.begin(), tasks_.end(), Later);
    } else {
        for (size_t i = 0; i < ticket->chunksLeft_; ++i) {
            tasks_.push_back({ticket->seq_, static_cast<int64_t>(i), ticket});
            std::push_heap(tasks_.begin(), tasks_.end(), Later);
        }
    }
}

std::shared_ptr<PackTicket> PackPool::Submit(const std::string& path, bool pack)
{
    return Submit(std::vector<File>{{path, pack}}).front();
}

std::vector<std::shared_ptr<PackTicket>> PackPool::Submit(const std::vector<File>& files)
{
    std::vector<std::shared_ptr<PackTicket>> tickets;
    tickets.reserve(files.size());
    for (const File& file : files) {
        auto ticket = std::make_shared<PackTicket>();
        ticket->path_ = file.path;
        ticket->offset_ = file.offset;
        ticket->length_ = file.length;
        ticket->pack_ = file.pack;
        ticket->pool_ = this;
        tickets.push_back(std::move(ticket));
    }
    {
        std::lock_guard lock(mutex_);
        for (const auto& ticket : tickets) {
            ticket->seq_ = nextSeq_++;
            Queue(ticket);
        }
    }
    if (tickets.size() == 1)
        work_.notify_one();
    else
        work_.notify_all();
    return tickets;
}

void PackPool::Batch::Take()
{
    // Each index goes to one thread. Relaxed order is enough for handing out numbers; what the
    // helpers' jobs write reaches the caller through the mutex when the helpers are counted down.
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < parts;)
        job(i);
}

void PackPool::ForEach(size_t parts, const std::function<void(size_t)>& job)
{
    Batch batch{job, parts};
    const size_t helpers = std::min(parts, workers_.size() + 1);
    if (helpers > 1) {
        std::lock_guard lock(mutex_);
        tasks_.reserve(tasks_.size() + helpers - 1);  // nothing queued if this fails: batch dies with the throw
        const uint64_t seq = nextSeq_++;
        for (size_t i = 1; i < helpers; ++i) {
            tasks_.push_back({seq, static_cast<int64_t>(i), nullptr, &batch});
            std::push_heap(tasks_.begin(), tasks_.end(), Later);
        }
        batch.helpers = helpers - 1;
    }
    if (helpers > 2)
        work_.notify_all();
    else if (helpers == 2)
        work_.notify_one();
    // The caller takes parts at once, so the work goes on even when the workers are all busy.
    batch.Take();
    if (helpers < 2)
        return;
    std::unique_lock lock(mutex_);
    // Helpers no worker has picked up yet find nothing left: they go without waiting for one.
    const size_t queued = tasks_.size();
    std::erase_if(tasks_, [&](const Task& t) { return t.batch == &batch; });
    batch.helpers -= queued - tasks_.size();
    // Erasing from the middle breaks the heap order that the next pop relies on.
    std::make_heap(tasks_.begin(), tasks_.end(), Later);
    done_.wait(lock, [&] { return batch.helpers == 0; });
}

void PackPool::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (stopping_)
            return;
        std::pop_heap(tasks_.begin(), tasks_.end(), Later);
        Task task = std::move(tasks_.back());
        tasks_.pop_back();
        if (task.batch) {
            lock.unlock();
            task.batch->Take();
            lock.lock();
            // The batch lies on the stack of ForEach, which may return once the count is 0 and the
            // mutex free, so nothing here touches it afterwards.
            if (--task.batch->helpers == 0)
                done_.notify_all();
            continue;
        }
        PackTicket& t = *task.ticket;
        const bool cancelled = t.cancelled_;
        lock.unlock();
        if (task.chunk < 0) {
            if (!cancelled)
                Read(t);
            // A file of one chunk is packed here and now: handing its chunk to another worker
            // costs more than packing it.
            if (!cancelled && t.chunksLeft_ == 1) {
                Pack(t, 0);
                t.chunksLeft_ = 0;
                Join(t);
            }
            lock.lock();
            // Cancel may have come during the read, hence a second look at the flag with the mutex
            // held.
            if (!cancelled && !t.cancelled_ && t.chunksLeft_ > 0) {
                Queue(task.ticket);
                work_.notify_all();
            } else {
                Finish(t);
            }
        } else {
            if (!cancelled)
                Pack(t, static_cast<size_t>(task.chunk));
            lock.lock();
            // Counted under the mutex, so one worker alone sees 0 and joins, with no other still
            // packing. Chunks skipped by a cancel count too; their empty blocks make Join give a
            // run length of -1.
            if (--t.chunksLeft_ == 0) {
                lock.unlock();
                // The last chunk done: join the run here, off the caller's thread.
                Join(t);
                lock.lock();
                Finish(t);
            }
        }
    }
}

void PackPool::Read(PackTicket& t)
{
    // Nothing may escape a worker: a file too large for the memory is a failed read.
    try {
        t.readError_ = FileIO_Read(t.path_, t.data_, t.offset_, t.length_, INT32_MAX);
        if (t.readError_ == 0 && t.pack_ && !t.data_.empty()) {
            // Rounded up: with 64 KiB chunks, 150000 bytes give 3.
            const size_t chunks = (t.data_.size() + kZLChunk - 1) / kZLChunk;
            t.blocks_.resize(chunks);
            t.chunksLeft_ = chunks;
        }
    } catch (const std::bad_alloc&) {
        t.readError_ = ENOMEM;
        t.blocks_.clear();
        t.chunksLeft_ = 0;
    }
    if (t.readError_ != 0)
        ByteBuf().swap(t.data_);
    t.sourceSize_ = static_cast<int64_t>(t.data_.size());
}

void PackPool::Join(PackTicket& t)
{
    // The same limit as ZLib_PackChunks: no run past 2^31 - 1 bytes.
    size_t total = 0;
    bool ok = true;
    for (const ByteBuf& block : t.blocks_) {
        ok = ok && !block.empty();
        total += 4 + block.size();
    }
    ok = ok && total <= INT32_MAX;
    try {
        if (ok) {
            t.run_.clear();
            t.run_.reserve(total);
            AdviseHugePages(t.run_.data(), t.run_.capacity());
            for (ByteBuf& block : t.blocks_) {
                const uint32_t length = static_cast<uint32_t>(block.size());
                for (int b = 0; b < 4; ++b)
                    t.run_.push_back(static_cast<uint8_t>(length >> (8 * b)));
                t.run_.insert(t.run_.end(), block.begin(), block.end());
                ByteBuf().swap(block);
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    t.blocks_.clear();
    ByteBuf().swap(t.data_);
    if (ok) {
        t.runLength_ = static_cast<int32_t>(total);
    } else {
        ByteBuf().swap(t.run_);
        t.runLength_ = -1;
    }
}

void PackPool::Pack(PackTicket& t, size_t chunk)
{
    // Each worker packs into its own room and keeps only the block's own bytes.
    thread_local ByteBuf room(kRoom);
    const ByteBuf& src = t.data_;
    // Chunk 2 of 150000 bytes starts at 131072 and takes the 18928 left.
    const size_t from = chunk * kZLChunk;
    const size_t piece = std::min<size_t>(kZLChunk, src.size() - from);
    const int32_t m = VXGF_ZLib_Compress2(room.data(), room.size(), src.data() + from, piece);
    if (m > 0) {
        try {
            // The 8 header bytes are not part of m, so they are added. Workers write to different
            // elements of blocks_, which Read has already sized, so this needs no lock.
            t.blocks_[chunk].assign(room.data(), room.data() + 8 + m);
        } catch (const std::bad_alloc&) {
            t.blocks_[chunk].clear();
        }
    }
}

void PackPool::Finish(PackTicket& t)
{
    t.done_.store(true, std::memory_order_release);
    // Wakes every waiter, since Wait calls for other tickets and ForEach share this condition;
    // each checks its own state again.
    done_.notify_all();
}
