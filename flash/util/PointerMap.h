#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace flash {

// A hash table from object addresses to ints, kept in one flat array (open addressing). The
// writer and the reader look up every definition of a movie in such tables, often several
// times; node-based maps spend that time in malloc and cache misses.
class PointerMap {
public:
    PointerMap() = default;

    // The value under key, entered as `value` when absent; second is true when it was entered.
    // The pointer is valid until the next entry.
    std::pair<int*, bool> tryEmplace(const void* key, int value);
    // True when key was absent (and is now present).
    bool insert(const void* key) { return tryEmplace(key, 0).second; }
    // Null when absent.
    const int* find(const void* key) const;
    bool contains(const void* key) const { return find(key) != nullptr; }
    std::size_t size() const { return used + (hasNull ? 1 : 0); }
    // Room for n keys without growing on the way.
    void reserve(std::size_t n);

private:
    struct Slot {
        const void* key;
        int value;
    };

    std::size_t home(const void* key) const {
        auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> shift);
    }
    void grow() { rehash(table.size() < 16 ? 16 : 2 * table.size()); }
    void rehash(std::size_t slots);

    std::vector<Slot> table;  // a power of two long; key null marks a free slot
    std::size_t used = 0;
    int shift = 64;
    bool hasNull = false;
    int nullValue = 0;
};

}  // namespace flash
