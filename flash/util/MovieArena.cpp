#include "flash/util/MovieArena.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace flash {

namespace {

// Blocks grow from a page to this size, so a small movie costs little and a large one few blocks.
constexpr std::size_t kMaxBlock = std::size_t{1} << 20;
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(void*) ? alignof(std::max_align_t) : sizeof(void*);

}  // namespace

MovieArena::~MovieArena() {
    while (blocks) {
        Block* next = blocks->next;
        ::operator delete(static_cast<void*>(blocks));
        blocks = next;
    }
}

void* MovieArena::allocateBlock(std::size_t bytes) {
    void* raw = ::operator new(bytes + kHeader);
    auto* block = static_cast<Block*>(raw);
    block->next = blocks;
    blocks = block;
    return static_cast<std::byte*>(raw) + kHeader;
}

void* MovieArena::allocateSlow(std::size_t n, std::size_t align) {
    if (align > alignof(std::max_align_t)) throw std::bad_alloc();
    n = std::max<std::size_t>(n, 1);
    std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(cur) % align) % align;
    if (cur && left >= n && left - n >= pad) {
        std::byte* p = cur + pad;
        cur = p + n;
        left -= pad + n;
        return p;
    }
    // An object larger than a quarter block gets a block of its own; the current one stays.
    if (n > nextBlock / 4) return allocateBlock(n);
    auto* p = static_cast<std::byte*>(allocateBlock(nextBlock));
    cur = p + n;
    left = nextBlock - n;
    nextBlock = std::min(nextBlock * 2, kMaxBlock);
    return p;
}

}  // namespace flash
