#pragma once
// Memory for the few arrays that hold a whole big event at once (index images, key lists of
// millions of records). Asking the system for large pages cuts the page faults of filling them
// by a factor of hundreds, and an event open is dominated by those faults, not by the work.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Blocks of this size or more come straight from the system in large pages; smaller ones from
// the ordinary heap.
constexpr std::size_t BigBlockBytes = std::size_t(4) << 20;

void *AllocateBigBlock(std::size_t bytes);
void FreeBigBlock(void *block, std::size_t bytes);
// Sets `bytes` bytes at `block` to zero, a big block's pages on several threads side by side: the
// first touch of each page, when the system finds memory for it, is most of the cost.
void ZeroBigBlock(void *block, std::size_t bytes);

template<class T> struct BigAllocator
{
    using value_type = T;
    BigAllocator() = default;
    template<class U> BigAllocator(const BigAllocator<U> &) noexcept { }

    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T *>(AllocateBigBlock(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept { FreeBigBlock(p, n * sizeof(T)); }
    // An element made without a value is left as the memory holds it, so that a big array can be
    // sized first and filled on several threads (ZeroBigBlock) instead of element by element.
    template<class U> void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template<class U, class... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }

    template<class U> bool operator==(const BigAllocator<U> &) const noexcept { return true; }
};

template<class T> using BigVector = std::vector<T, BigAllocator<T>>;
