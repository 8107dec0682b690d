#include "platform/BigBuffer.h"

#include "platform/SideBySide.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

void ZeroBigBlock(void *block, std::size_t bytes)
{
    const int parts = SideBySideParts();
    if (bytes < BigBlockBytes || parts < 2) {
        std::memset(block, 0, bytes);
        return;
    }
    // Whole large pages to each part, so that no page is touched by two.
    const std::size_t span
        = roundUp((bytes + std::size_t(parts) - 1) / std::size_t(parts), LargePage);
    auto *start = static_cast<unsigned char *>(block);
    RunSideBySide(parts, [&](int part) {
        const std::size_t first = std::min(bytes, std::size_t(part) * span);
        const std::size_t end = std::min(bytes, first + span);
        std::memset(start + first, 0, end - first);
    });
}
