#pragma once

#include <memory>
#include <vector>

namespace flash {

class FlashDef;

// Int-keyed table of definitions (a movie's definitions by the id they had in the file). Its
// enumeration order decides the order in which definitions are listed, so the bucket layout,
// growth and chain order are part of its behaviour, not an implementation detail.
class QEMap {
public:
    using Value = std::shared_ptr<FlashDef>;

    QEMap() { clear(); }

    // Always adds a node at the head of the key's chain: a second put of a key keeps both and
    // get finds the newer.
    void put(int key, Value value);
    Value get(int key) const;
    // put under the definition's id.
    void add(const Value& def);
    // Buckets from index 0 upward, each chain from its head.
    std::vector<Value> values() const;
    void clear();

    int size() const { return count; }
    int bucketCount() const { return static_cast<int>(buckets.size()); }
    int getLimit() const { return limit; }

private:
    struct Node {
        int key;
        Value value;
        int next;  // index into nodes, -1 at the end of a chain
    };

    int bucketOf(int key, size_t length) const;
    void grow();

    std::vector<int> buckets;  // head node of each chain, -1 when empty
    std::vector<Node> nodes;
    int count = 0;
    int limit = 0;
};

}  // namespace flash
