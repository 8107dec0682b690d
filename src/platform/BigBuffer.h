#pragma once
// Memory for the few arrays that hold a whole big event at once (index images, key lists of
// millions of records). Asking the system for large pages cuts the page faults of filling them
// by a factor of hundreds, and an event open is dominated by those faults, not by the work.

#include <cstddef>
#include <new>
#include <vector>

// Blocks of this size or more come straight from the system in large pages; smaller ones from
// the ordinary heap.
constexpr std::size_t BigBlockBytes = std::size_t(4) << 20;

void *AllocateBigBlock(std::size_t bytes);
void FreeBigBlock(void *block, std::size_t bytes);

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

    template<class U> bool operator==(const BigAllocator<U> &) const noexcept { return true; }
};

template<class T> using BigVector = std::vector<T, BigAllocator<T>>;
