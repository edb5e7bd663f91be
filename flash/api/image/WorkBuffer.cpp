/*
 * Allocates the uninitialised work memory: sizes under 2 MiB come from malloc, larger ones from an
 * anonymous private mapping trimmed to start on a 2 MiB boundary and, where MADV_HUGEPAGE exists,
 * advised for huge pages. mapped_ records which way the bytes were got, so reset, run by the
 * destructor and by move assignment, knows whether to munmap or free them. Moves hand the pointer
 * over and leave the source empty, so only one owner releases it.
 */
#include "flash/api/image/WorkBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace flash {

namespace {

constexpr size_t HUGE_PAGE = size_t{2} << 20;
// Below this a buffer comes from the heap, where small ones are cheaply reused.
constexpr size_t MAP_FROM = HUGE_PAGE;

uintptr_t roundUp(uintptr_t v, size_t to) { return (v + to - 1) / to * to; }

}  // namespace

WorkBuffer::WorkBuffer(size_t size) : size_(size) {
    if (size < MAP_FROM) {
        // malloc(0) may return null, which would look like failure; asking for one byte keeps an
        // empty buffer apart from a failed allocation.
        bytes_ = static_cast<uint8_t*>(std::malloc(size ? size : 1));
        if (!bytes_) throw std::bad_alloc();
        return;
    }
    // Huge pages need an aligned start: map one page more and give back what lies outside.
    const size_t length = roundUp(size, HUGE_PAGE);
    void* p = ::mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = roundUp(start, HUGE_PAGE);
    if (aligned > start) ::munmap(p, aligned - start);
    // The tail is what lies past aligned + length: for size 5 MiB, length is 6 MiB and 8 MiB are
    // mapped; a start 0.5 MiB past a boundary gives back 1.5 MiB at the head and 0.5 MiB at the
    // tail.
    if (const size_t tail = start + length + HUGE_PAGE - (aligned + length))
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    bytes_ = reinterpret_cast<uint8_t*>(aligned);
    // size_ keeps the requested size, while mapped_ holds the rounded length that munmap needs.
    mapped_ = length;
#ifdef MADV_HUGEPAGE
    ::madvise(bytes_, mapped_, MADV_HUGEPAGE);
#endif
}

WorkBuffer::WorkBuffer(WorkBuffer&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

WorkBuffer& WorkBuffer::operator=(WorkBuffer&& other) noexcept {
    if (this != &other) {
        // Releases this buffer's own memory before taking over the other's; the self check keeps
        // it from freeing the bytes it is about to take.
        reset();
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void WorkBuffer::reset() {
    if (mapped_)
        ::munmap(bytes_, mapped_);
    else
        std::free(bytes_);
    bytes_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

void WorkBuffer::preferHugePages(void* at, size_t size) {
#ifdef MADV_HUGEPAGE
    // Start rounds up and end rounds down, so only whole huge pages inside the range are advised;
    // a range spanning none is left alone.
    const uintptr_t start = roundUp(reinterpret_cast<uintptr_t>(at), HUGE_PAGE);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + size) / HUGE_PAGE * HUGE_PAGE;
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)at;
    (void)size;
#endif
}

}  // namespace flash
