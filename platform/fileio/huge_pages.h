// Fresh large buffers are slow to touch page by page (a fault per 4 KiB): buffers of
// several MiB that are about to be written whole ask the kernel for huge pages first.
#pragma once

#include <cstddef>

// Advises huge pages for the 2 MiB-aligned part of [data, data + bytes); nothing for
// buffers below 4 MiB. Call it before the first write.
void AdviseHugePages(void* data, size_t bytes);

// Faults [data, data + bytes) in for writing without writing it, so that the writes that follow
// take no faults (several threads can share the faulting of one large buffer this way). Nothing
// where the kernel cannot.
void PopulatePages(void* data, size_t bytes);
