// The DIB table behind the handles, for the library's own readers and drawers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/graphics/vxgf.h"

// The pixel memory of a DIB. Not cleared when made: every maker writes all of it, and a
// large picture would pay for clearing it twice; one made of zeros comes from calloc, which
// takes fresh (already zero) pages as they are. A plain array, not a vector of its own
// allocator, which would make and copy the bytes one at a time in the sanitizer builds.
class DibPixels {
public:
    DibPixels() = default;
    explicit DibPixels(size_t n) : p_(Allocate(n, false)), n_(n) {}
    DibPixels(size_t n, uint8_t value) : p_(Allocate(n, value == 0)), n_(n)
    {
        if (value != 0 && n_)
            std::memset(p_.get(), value, n);
    }
    DibPixels(const uint8_t* first, const uint8_t* last) : DibPixels(static_cast<size_t>(last - first))
    {
        if (n_)
            std::memcpy(p_.get(), first, n_);
    }

    uint8_t* data() { return p_.get(); }
    const uint8_t* data() const { return p_.get(); }
    size_t size() const { return n_; }
    uint8_t& operator[](size_t i) { return p_[i]; }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    static uint8_t* Allocate(size_t n, bool zero)
    {
        if (n == 0)
            return nullptr;
        void* p = zero ? std::calloc(n, 1) : std::malloc(n);
        if (!p)
            throw std::bad_alloc();
        return static_cast<uint8_t*>(p);
    }

    std::unique_ptr<uint8_t[], Free> p_;
    size_t n_ = 0;
};

struct Dib {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 32;
    DibPixels px; // width * height * 4 bytes, BGRA, bottom row first; alpha 255 from a 24-bit source
};

// Largest picture the library makes: 16384 pixels on a side and 256 MiB of pixels.
constexpr int32_t kDibMaxSide = 16384;
constexpr int64_t kDibMaxBytes = int64_t{256} << 20;
bool Dib_SizeOk(int64_t width, int64_t height);

// Takes the pixels (width * height * 4 bytes); 0 when the size is bad.
HDIB Dib_New(int32_t width, int32_t height, int32_t bpp, DibPixels&& px);
// The DIB of a handle, or nullptr.
const Dib* Dib_Get(HDIB dib);
