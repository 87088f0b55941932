// The DIB table behind the handles, for the library's own readers and drawers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "platform/graphics/vxgf.h"

// The pixel memory of a DIB or an image, with the vector operations its users need. Not
// cleared when made with a size alone: every such maker writes all of it, and a large
// picture would pay for clearing it twice; one made of zeros comes from calloc, which takes
// fresh (already zero) pages as they are. A plain array, not a vector of its own allocator,
// which would make and copy the bytes one at a time in the sanitizer builds. Growing by
// resize clears the new bytes, as a vector does.
class DibPixels {
public:
    using value_type = uint8_t;
    using iterator = uint8_t*;
    using const_iterator = const uint8_t*;

    DibPixels() = default;
    explicit DibPixels(size_t n) : p_(Allocate(n, false)), n_(n), cap_(n) {}
    DibPixels(size_t n, uint8_t value) : p_(Allocate(n, value == 0)), n_(n), cap_(n)
    {
        if (value != 0 && n_)
            std::memset(p_.get(), value, n);
    }
    DibPixels(const uint8_t* first, const uint8_t* last) : DibPixels(static_cast<size_t>(last - first))
    {
        if (n_)
            std::memcpy(p_.get(), first, n_);
    }
    DibPixels(std::initializer_list<uint8_t> bytes) : DibPixels(bytes.begin(), bytes.end()) {}
    DibPixels(const DibPixels& other) : DibPixels(other.begin(), other.end()) {}
    DibPixels(DibPixels&& other) noexcept
        : p_(std::move(other.p_)), n_(std::exchange(other.n_, 0)), cap_(std::exchange(other.cap_, 0))
    {
    }
    DibPixels& operator=(const DibPixels& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    DibPixels& operator=(DibPixels&& other) noexcept
    {
        p_ = std::move(other.p_);
        n_ = std::exchange(other.n_, 0);
        cap_ = std::exchange(other.cap_, 0);
        return *this;
    }
    DibPixels& operator=(std::initializer_list<uint8_t> bytes)
    {
        assign(bytes.begin(), bytes.end());
        return *this;
    }

    uint8_t* data() { return p_.get(); }
    const uint8_t* data() const { return p_.get(); }
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    uint8_t* begin() { return p_.get(); }
    uint8_t* end() { return p_.get() + n_; }
    const uint8_t* begin() const { return p_.get(); }
    const uint8_t* end() const { return p_.get() + n_; }
    uint8_t& operator[](size_t i) { return p_[i]; }
    const uint8_t& operator[](size_t i) const { return p_[i]; }

    void clear() { n_ = 0; }
    void reserve(size_t n)
    {
        if (n <= cap_)
            return;
        void* p = std::realloc(p_.get(), n);
        if (!p)
            throw std::bad_alloc();
        (void)p_.release();
        p_.reset(static_cast<uint8_t*>(p));
        cap_ = n;
    }
    void resize(size_t n, uint8_t value = 0)
    {
        if (n > n_) {
            reserve(n);
            std::memset(p_.get() + n_, value, n - n_);
        }
        n_ = n;
    }
    void assign(size_t n, uint8_t value)
    {
        clear();
        resize(n, value);
    }
    void assign(const uint8_t* first, const uint8_t* last)
    {
        const auto n = static_cast<size_t>(last - first);
        if (n > cap_)
            *this = DibPixels(first, last);
        else if (n)
            std::memmove(p_.get(), first, n);
        n_ = n;
    }
    void push_back(uint8_t v)
    {
        if (n_ == cap_)
            reserve(std::max<size_t>(16, cap_ * 2));
        p_[n_++] = v;
    }
    void pop_back() { --n_; }
    void insert(const uint8_t* at, std::initializer_list<uint8_t> bytes)
    {
        const auto i = static_cast<size_t>(at - begin()), k = bytes.size();
        if (n_ + k > cap_)
            reserve(std::max(n_ + k, cap_ * 2));
        std::memmove(p_.get() + i + k, p_.get() + i, n_ - i);
        std::memcpy(p_.get() + i, bytes.begin(), k);
        n_ += k;
    }

    friend bool operator==(const DibPixels& a, std::span<const uint8_t> b)
    {
        return a.n_ == b.size() && (a.n_ == 0 || std::memcmp(a.p_.get(), b.data(), a.n_) == 0);
    }
    friend bool operator==(const DibPixels& a, const DibPixels& b) { return a == std::span<const uint8_t>(b); }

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
    size_t cap_ = 0;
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
