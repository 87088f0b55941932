/*
 * Both functions pass madvise a page-aligned range derived from the caller's buffer, one rounding
 * inward to whole huge pages and the other outward to whole base pages. The result of madvise is
 * ignored, so a refusal is not reported.
 */
#include "platform/fileio/huge_pages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

void AdviseHugePages(void* data, size_t bytes)
{
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    if (data == nullptr || bytes < 2 * kHuge)
        return;
    // A 6 MiB buffer at address 3 MiB gives 4 MiB to 8 MiB, so memory outside it gets no advice.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void PopulatePages(void* data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const auto kPage = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (data == nullptr || bytes == 0)
        return;
    // Whole pages around the range: each of them is mapped, as a byte of it is.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes + kPage - 1) & ~(kPage - 1);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}
