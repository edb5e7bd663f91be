/*
 * Maps addresses to ints in one power-of-two array probed linearly; the null key lives apart,
 * because a null key marks a free slot. tryEmplace and reserve both grow through rehash, which
 * moves every entry into a fresh array and resets the shift that home uses.
 */
#include "flash/util/PointerMap.h"

namespace flash {

std::pair<int*, bool> PointerMap::tryEmplace(const void* key, int value) {
    if (!key) {
        if (hasNull) return {&nullValue, false};
        hasNull = true;
        nullValue = value;
        return {&nullValue, true};
    }
    // At most half full, so probe runs stay short.
    if (2 * (used + 1) > table.size()) grow();
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        Slot& s = table[i];
        if (s.key == key) return {&s.value, false};
        if (!s.key) {
            s = Slot{key, value};
            ++used;
            return {&s.value, true};
        }
    }
}

const int* PointerMap::find(const void* key) const {
    if (!key) return hasNull ? &nullValue : nullptr;
    if (table.empty()) return nullptr;
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        const Slot& s = table[i];
        if (s.key == key) return &s.value;
        // Entries are never removed, so a free slot ends the key's probe run.
        if (!s.key) return nullptr;
    }
}

void PointerMap::reserve(std::size_t n) {
    std::size_t slots = 16;
    while (slots < 2 * n) slots *= 2;
    if (slots > table.size()) rehash(slots);
}

void PointerMap::rehash(std::size_t slots) {
    std::vector<Slot> old(slots, Slot{nullptr, 0});
    old.swap(table);
    // For 64 slots the shift becomes 58, so home keeps the product's top six bits, an index from 0
    // to 63.
    shift = 64;
    for (std::size_t n = table.size(); n > 1; n >>= 1) --shift;
    const std::size_t mask = table.size() - 1;
    for (const Slot& s : old) {
        if (!s.key) continue;
        std::size_t i = home(s.key);
        while (table[i].key) i = (i + 1) & mask;
        table[i] = s;
    }
}

}  // namespace flash
