#include "flash/util/MovieArena.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace flash {

namespace {

// Blocks grow from a page to this size, so a small movie costs little and a large one few blocks.
constexpr std::size_t kMaxBlock = std::size_t{1} << 20;

}  // namespace

MovieArena::~MovieArena() {
    for (Block* list : {blocks, spare}) {
        while (list) {
            Block* next = list->next;
            VELUMO_ARENA_UNPOISON(reinterpret_cast<std::byte*>(list) + kHeader, list->size);
            ::operator delete(static_cast<void*>(list));
            list = next;
        }
    }
}

void MovieArena::hold(std::shared_ptr<const void> owner) {
    if (owner) held.push_back(std::move(owner));
}

// A spare block when the first one is large enough, else a new one.
void* MovieArena::allocateBlock(std::size_t bytes) {
    Block* block = nullptr;
    if (spare && spare->size >= bytes) {
        block = spare;
        spare = spare->next;
        VELUMO_ARENA_UNPOISON(reinterpret_cast<std::byte*>(block) + kHeader, block->size);
    } else {
        block = static_cast<Block*>(::operator new(bytes + kHeader));
        block->size = bytes;
    }
    block->next = blocks;
    blocks = block;
    return reinterpret_cast<std::byte*>(block) + kHeader;
}

bool MovieArena::rewind(const Mark& m) noexcept {
    if (refs.load(std::memory_order_acquire) != m.refs) return false;
    while (blocks != static_cast<Block*>(m.blocks)) {
        Block* next = blocks->next;
        blocks->next = spare;
        spare = blocks;
        VELUMO_ARENA_POISON(reinterpret_cast<std::byte*>(spare) + kHeader, spare->size);
        blocks = next;
    }
    cur = m.cur;
    left = m.left;
    if (cur) VELUMO_ARENA_POISON(cur, left);
    return true;
}

void* MovieArena::allocateSlow(std::size_t n, std::size_t align) {
    if (align > alignof(std::max_align_t)) throw std::bad_alloc();
    n = std::max<std::size_t>(n, 1);
    std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(cur) % align) % align;
    if (cur && left >= n && left - n >= pad) {
        std::byte* p = cur + pad;
        cur = p + n;
        left -= pad + n;
        VELUMO_ARENA_UNPOISON(p, n);
        return p;
    }
    // An object larger than a quarter block gets a block of its own; the current one stays.
    if (n > nextBlock / 4) return allocateBlock(n);
    const bool fresh = !(spare && spare->size >= nextBlock);
    auto* p = static_cast<std::byte*>(allocateBlock(nextBlock));
    cur = p + n;
    left = blocks->size - n;
    if (fresh) nextBlock = std::min(nextBlock * 2, kMaxBlock);
    return p;
}

}  // namespace flash
