#include "platform/BigBuffer.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace {

constexpr std::size_t LargePage = std::size_t(2) << 20;

std::size_t roundUp(std::size_t bytes, std::size_t to)
{
    return (bytes + to - 1) / to * to;
}

} // namespace

// A mapping is aligned to the large page by hand (mapping one page more and trimming both
// ends), since the system only backs aligned ranges with large pages.
void *AllocateBigBlock(std::size_t bytes)
{
    if (bytes < BigBlockBytes) {
        void *p = std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    const std::size_t size = roundUp(bytes, LargePage);
    const std::size_t mapped = size + LargePage;
    void *raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, LargePage);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::size_t tail = mapped - (aligned - start) - size;
    if (tail > 0) ::munmap(reinterpret_cast<void *>(aligned + size), tail);
    void *block = reinterpret_cast<void *>(aligned);
    // Only a hint: without large pages the block works as well, page by page.
    ::madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void FreeBigBlock(void *block, std::size_t bytes)
{
    if (!block) return;
    if (bytes < BigBlockBytes) {
        std::free(block);
        return;
    }
    ::munmap(block, roundUp(bytes, LargePage));
}
