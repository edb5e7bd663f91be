/*
 * Maps int keys to shared definitions with separate chaining: every node sits in one vector and
 * links to the next by index, while each bucket holds the index of its chain's head. put pushes
 * onto the head and may grow the table, get walks a chain from the head, and values walks the
 * buckets in index order; only clear removes nodes.
 */
#include "flash/util/QEMap.h"

#include "flash/api/FlashDef.h"

namespace flash {

int QEMap::bucketOf(int key, size_t length) const {
    // The remainder is taken in 64 bits and lifted when negative: key -1 with 257 buckets gives
    // -1, then 256.
    long long m = static_cast<long long>(key) % static_cast<long long>(length);
    return static_cast<int>(m < 0 ? m + static_cast<long long>(length) : m);
}

void QEMap::put(int key, Value value) {
    // Tested before the insert and acted on after it: with limit 192, the put that finds 193
    // entries already there is the one that grows.
    bool full = count > limit;
    int b = bucketOf(key, buckets.size());
    nodes.push_back(Node{key, std::move(value), buckets[static_cast<size_t>(b)]});
    buckets[static_cast<size_t>(b)] = static_cast<int>(nodes.size()) - 1;
    ++count;
    if (full) grow();
}

QEMap::Value QEMap::get(int key) const {
    for (int n = buckets[static_cast<size_t>(bucketOf(key, buckets.size()))]; n >= 0;
         n = nodes[static_cast<size_t>(n)].next) {
        if (nodes[static_cast<size_t>(n)].key == key) return nodes[static_cast<size_t>(n)].value;
    }
    return nullptr;
}

void QEMap::add(const Value& def) { put(def->getID(), def); }

std::vector<QEMap::Value> QEMap::values() const {
    std::vector<Value> out;
    out.reserve(static_cast<size_t>(count));
    for (int head : buckets) {
        for (int n = head; n >= 0; n = nodes[static_cast<size_t>(n)].next)
            out.push_back(nodes[static_cast<size_t>(n)].value);
    }
    return out;
}

void QEMap::clear() {
    buckets.assign(257, -1);
    nodes.clear();
    count = 0;
    limit = 192;
}

// Old buckets from the last to the first, each chain from its head, each node to the head of
// its new chain: this reverses chains, which the enumeration order depends on.
void QEMap::grow() {
    size_t length = buckets.size() * 2 + 1;
    std::vector<int> fresh(length, -1);
    for (size_t b = buckets.size(); b-- > 0;) {
        int n = buckets[b];
        while (n >= 0) {
            Node& node = nodes[static_cast<size_t>(n)];
            // Kept before node.next is overwritten by the relink, or the rest of the old chain
            // would be lost.
            int next = node.next;
            int nb = bucketOf(node.key, length);
            node.next = fresh[static_cast<size_t>(nb)];
            fresh[static_cast<size_t>(nb)] = n;
            n = next;
        }
    }
    buckets.swap(fresh);
    limit = static_cast<int>(static_cast<double>(length) * 0.75);
}

}  // namespace flash
