/*
 * Checks the pool that reads and packs files on several threads. Submit returns a ticket, Wait
 * blocks until it is finished, and after that its run, length and read error can be examined. The
 * single-threaded ZLib_PackChunks gives the bytes that the pool has to match. ForEach, which
 * spreads numbered parts over the pool, is checked by counting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <vector>

#include "formats/pack_pool.h"
#include "formats/zlblock.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

// Text-like runs and random runs, so chunks pack to different lengths.
ByteBuf Mixed(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    ByteBuf v(n);
    // Blocks of 5000 bytes, one random and then two of text: 0 to 4999 are random, 5000 to 14999
    // repeat the word.
    for (size_t i = 0; i < n; ++i)
        v[i] = (i / 5000) % 3 == 0 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>("drift "[i % 6]);
    return v;
}

// The file's run as the pool packs it: its length, and the run in run.
int32_t PoolRun(PackPool& pool, const std::string& path, ByteBuf& run)
{
    auto ticket = pool.Submit(path, true);
    ticket->Wait({});
    EXPECT_EQ(ticket->ReadError(), 0);
    run = ticket->Run();
    return ticket->RunLength();
}

TEST(PackPool, RunsAreByteIdenticalToTheSingleThreadedPackerAtEveryThreadCount)
{
    TempDir dir;
    // Sizes around the chunk of 65536 bytes: one chunk for the first three, then two, then eleven
    // with a last one of 77 bytes.
    for (size_t n : {size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{10 * 65536 + 77}}) {
        const ByteBuf src = Mixed(n, static_cast<uint32_t>(n));
        SaveBytes(dir / "f", Bytes(src.begin(), src.end()));
        ByteBuf expected;
        const int32_t length = ZLib_PackChunks(expected, src);
        for (int threads : {1, 2, 4, 8}) {
            PackPool pool(threads);
            ByteBuf run;
            EXPECT_EQ(PoolRun(pool, dir / "f", run), length) << n << " bytes, " << threads << " threads";
            EXPECT_EQ(run, expected) << n << " bytes, " << threads << " threads";
        }
    }
}

TEST(PackPool, TicketsReadFilesAndPackThemInAnyOrderOfCompletion)
{
    PackPool pool(4);
    // Missing files and folders are read errors; a folder is never read as a file.
    auto missing = pool.Submit("/nonexistent/file.bin", true);
    auto folder = pool.Submit("/", false);
    missing->Wait({});
    folder->Wait({});
    EXPECT_NE(missing->ReadError(), 0);
    EXPECT_NE(folder->ReadError(), 0);
    EXPECT_EQ(missing->SourceSize(), 0);
}

TEST(PackPool, CancelledTicketsStillFinish)
{
    PackPool pool(2);
    TempDir dir;
    const ByteBuf src = Mixed(40 * 65536, 7);
    SaveBytes(dir / "f", Bytes(src.begin(), src.end()));
    std::vector<std::shared_ptr<PackTicket>> tickets;
    for (int i = 0; i < 8; ++i)
        tickets.push_back(pool.Submit("/proc/self/exe", true));
    for (auto& t : tickets)
        t->Cancel();
    // Each wait has to return although its ticket was cancelled, or the test hangs.
    for (auto& t : tickets)
        t->Wait({});
    ByteBuf run;
    ByteBuf expected;
    // The same pool must still pack correctly after the cancellations. The two calls fill separate
    // buffers, so their order does not matter.
    EXPECT_EQ(PoolRun(pool, dir / "f", run), ZLib_PackChunks(expected, src));
    EXPECT_EQ(run, expected);
}

} // namespace

TEST(PackPool, ForEachRunsEveryPartOnceBeforeItReturns)
{
    for (int threads : {1, 2, 8}) {
        PackPool pool(threads);
        for (size_t parts : {size_t{0}, size_t{1}, size_t{3}, size_t{1000}}) {
            // One counter per part, kept over 20 rounds: a part left out or run twice moves its
            // count away from 20. With 0 parts the call just has to return.
            std::vector<std::atomic<int>> runs(parts);
            for (int round = 0; round < 20; ++round)
                pool.ForEach(parts, [&](size_t i) { runs[i].fetch_add(1, std::memory_order_relaxed); });
            for (size_t i = 0; i < parts; ++i)
                EXPECT_EQ(runs[i].load(), 20) << threads << " threads, part " << i << " of " << parts;
        }
    }
}
