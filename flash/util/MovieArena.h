#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <span>
#include <utility>
#include <vector>

// Memory given back by a rewind is poisoned for the address sanitizer until it is handed out
// again, so an object left pointing into it is caught in the sanitizer build.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELUMO_ARENA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELUMO_ARENA_ASAN 1
#endif
#ifdef VELUMO_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#define VELUMO_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#define VELUMO_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#else
#define VELUMO_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#define VELUMO_ARENA_POISON(p, n) ((void)(p), (void)(n))
#endif

namespace flash {

// Memory for the many small objects the reader makes for one movie (placements, frames, action
// programs, shapes). They are carved one after another out of large blocks and never freed one
// by one: the blocks go back together when the last object made here has gone. Reading and
// dropping a large movie otherwise spends much of its time in malloc and free.
//
// The arena counts its users: its owner (ArenaRef) and every object allocated in it, so an
// object that outlives the reader (or its movie) keeps the memory it sits in. Allocation is for one thread at a time (the
// reader's); releasing may happen on any thread.
class MovieArena {
public:
    static MovieArena* create() { return new MovieArena(); }

    // The common case inline: the object fits the current block (alignments are powers of two).
    void* allocate(std::size_t n, std::size_t align) {
        std::size_t pad = (std::size_t{0} - reinterpret_cast<std::uintptr_t>(cur)) & (align - 1);
        if ((align & (align - 1)) == 0 && align <= alignof(std::max_align_t) && n != 0 && left >= n &&
            left - n >= pad) {
            std::byte* p = cur + pad;
            cur = p + n;
            left -= pad + n;
            VELUMO_ARENA_UNPOISON(p, n);
            return p;
        }
        return allocateSlow(n, align);
    }
    void addRef() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
    // Keeps `owner` (the bytes of the movie being read) as long as the arena, so objects made
    // here may point into those bytes instead of copying them. For the allocating thread.
    void hold(std::shared_ptr<const void> owner);

    // Where allocation stands, to give back later what is allocated from here on (see rewind).
    struct Mark {
        void* blocks;
        std::byte* cur;
        std::size_t left;
        long refs;
    };
    Mark mark() const noexcept { return {blocks, cur, left, refs.load(std::memory_order_relaxed)}; }
    // Makes the memory allocated since `m` free for the next allocations, when the arena has as
    // many users as at the mark: the objects made since then are gone. The blocks added since
    // are kept for reuse. For the allocating thread, with no object made before the mark
    // released in between. False, and nothing changed, when objects made since are still alive.
    bool rewind(const Mark& m) noexcept;
    void release() noexcept {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    MovieArena(const MovieArena&) = delete;
    MovieArena& operator=(const MovieArena&) = delete;

private:
    struct Block {
        Block* next;
        std::size_t size;  // usable bytes after the header
    };
    // Before each block's memory; keeps that memory aligned for any object.
    static constexpr std::size_t kHeader =
        (sizeof(Block) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

    MovieArena() = default;
    ~MovieArena();
    void* allocateSlow(std::size_t n, std::size_t align);
    void* allocateBlock(std::size_t bytes);

    std::atomic<long> refs{1};
    Block* blocks = nullptr;
    Block* spare = nullptr;  // given back by rewind
    std::vector<std::shared_ptr<const void>> held;
    std::byte* cur = nullptr;
    std::size_t left = 0;
    std::size_t nextBlock = 4096;
};

// A standard allocator over a MovieArena. Every allocation holds a reference to the arena and
// its deallocation gives it back, so copies of the allocator cost nothing and the arena goes
// with the last object allocated in it (copies of the allocator left then are never used to
// allocate: only an owner such as the reader, which holds a reference of its own, allocates).
template <class T>
class ArenaAllocator {
public:
    using value_type = T;

    explicit ArenaAllocator(MovieArena& a) noexcept : arena(&a) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& o) noexcept : arena(o.arena) {}

    T* allocate(std::size_t n) {
        T* p = static_cast<T*>(arena->allocate(n * sizeof(T), alignof(T)));
        arena->addRef();
        return p;
    }
    void deallocate(T*, std::size_t) noexcept { arena->release(); }

    template <class U>
    bool operator==(const ArenaAllocator<U>& o) const noexcept {
        return arena == o.arena;
    }

private:
    template <class U>
    friend class ArenaAllocator;

    MovieArena* arena;
};

// For lists that the reader fills in an arena but that anyone may later grow or copy: with an
// arena it allocates there (each allocation holding a reference, as ArenaAllocator), without one
// on the heap. A copied list goes to the heap; a moved one keeps its storage and allocator.
template <class T>
class ArenaOrHeapAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;
    ArenaOrHeapAllocator() noexcept = default;
    explicit ArenaOrHeapAllocator(MovieArena* a) noexcept : arena(a) {}
    template <class U>
    ArenaOrHeapAllocator(const ArenaOrHeapAllocator<U>& o) noexcept : arena(o.arena) {}
    T* allocate(std::size_t n) {
        if (!arena) return std::allocator<T>().allocate(n);
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        T* p = static_cast<T*>(arena->allocate(n * sizeof(T), alignof(T)));
        arena->addRef();
        return p;
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (arena) {
            arena->release();
        } else {
            std::allocator<T>().deallocate(p, n);
        }
    }
    ArenaOrHeapAllocator select_on_container_copy_construction() const noexcept { return {}; }
    template <class U>
    bool operator==(const ArenaOrHeapAllocator<U>& o) const noexcept {
        return arena == o.arena;
    }

private:
    template <class U>
    friend class ArenaOrHeapAllocator;
    MovieArena* arena = nullptr;
};

// The owner's reference to an arena: the one place that allocates from it.
class ArenaRef {
public:
    ArenaRef() : arena(MovieArena::create()) {}
    ArenaRef(const ArenaRef& o) noexcept : arena(o.arena) { arena->addRef(); }
    ArenaRef& operator=(const ArenaRef& o) noexcept {
        o.arena->addRef();
        arena->release();
        arena = o.arena;
        return *this;
    }
    ~ArenaRef() { arena->release(); }

    // A copy of the bytes in the arena. It lives as long as the arena does, that is as long as
    // any object made here: for the objects' own data only.
    std::span<uint8_t> copy(std::span<const uint8_t> bytes) const {
        std::span<uint8_t> to = room(bytes.size());
        if (!bytes.empty()) std::memcpy(to.data(), bytes.data(), bytes.size());
        return to;
    }
    // Room for n bytes, not initialised, that live as long as the arena.
    std::span<uint8_t> room(std::size_t n) const { return {static_cast<std::uint8_t*>(arena->allocate(n, 1)), n}; }

    template <class T>
    ArenaOrHeapAllocator<T> listAllocator() const noexcept {
        return ArenaOrHeapAllocator<T>(arena);
    }
    void hold(std::shared_ptr<const void> owner) const { arena->hold(std::move(owner)); }
    MovieArena::Mark mark() const noexcept { return arena->mark(); }
    bool rewind(const MovieArena::Mark& m) const noexcept { return arena->rewind(m); }
    // A shared object in the arena.
    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args) const {
        return std::allocate_shared<T>(ArenaAllocator<T>(*arena), std::forward<Args>(args)...);
    }

private:
    MovieArena* arena;
};

}  // namespace flash
