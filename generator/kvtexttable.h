#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A text-keyed table that enumerates its entries in the order of a classic chained hash table:
// hash h = 31h + c over the character codes, 11 buckets to start, load factor 0.75, growth to
// 2n + 1 buckets, new entries at the head of their chain, enumeration from the highest bucket
// down and each chain from head to tail.
//
// That order is part of the file formats: the generated movie's objects, its template variables,
// the effect catalogue and the editor's sections all come out in it, so every text-keyed table
// whose order shows in an output must be this one.
//
// The chains only model the order. Finding a key goes through a separate index, so keys crafted
// to share a bucket (the 31h + c hash is trivially collided) cost no quadratic time.
template <class V>
class kvtexttable {
    struct Entry {
        std::string key;
        V value;
        std::int32_t hash;
        std::int32_t next;  // index of the next entry in the chain, -1 at the tail
    };

public:
    static constexpr std::int32_t defaultCapacity = 11;

    kvtexttable() : kvtexttable(defaultCapacity) {}

    // A stated capacity of 0 counts as 1, as a fresh table never has no bucket.
    explicit kvtexttable(std::int32_t capacity) {
        if (capacity < 1) capacity = 1;
        buckets_.assign(static_cast<std::size_t>(capacity), -1);
        threshold_ = thresholdFor(capacity);
    }

    // The hash of a text: its character codes (0..255 for our one-byte texts) folded with
    // h = 31h + c in 32-bit wrap-around arithmetic.
    static std::int32_t hashOf(std::string_view key) {
        std::uint32_t h = 0;
        for (unsigned char c : key) h = 31u * h + c;
        return static_cast<std::int32_t>(h);
    }

    // Stores the value; a key already held keeps its place and gets the new value.
    void put(std::string_view key, V value) {
        if (auto it = index_.find(key); it != index_.end()) {
            entries_[static_cast<std::size_t>(it->second)].value = std::move(value);
            return;
        }
        if (static_cast<std::int64_t>(entries_.size()) >= threshold_) grow();
        const std::int32_t hash = hashOf(key);
        const std::size_t bucket = bucketOf(hash, buckets_.size());
        const auto slot = static_cast<std::int32_t>(entries_.size());
        entries_.push_back(Entry{std::string(key), std::move(value), hash, buckets_[bucket]});
        buckets_[bucket] = slot;
        index_.emplace(entries_.back().key, slot);
    }

    const V* get(std::string_view key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[static_cast<std::size_t>(it->second)].value;
    }
    V* get(std::string_view key) { return const_cast<V*>(static_cast<const kvtexttable&>(*this).get(key)); }
    bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::size_t capacity() const { return buckets_.size(); }

    // Enumeration in table order; each element is a pair of key and value references.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<const std::string&, const V&>;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;

        const_iterator() = default;
        value_type operator*() const {
            const Entry& e = table_->entries_[static_cast<std::size_t>(entry_)];
            return {e.key, e.value};
        }
        const_iterator& operator++() {
            entry_ = table_->entries_[static_cast<std::size_t>(entry_)].next;
            settle();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& o) const { return entry_ == o.entry_; }

    private:
        friend class kvtexttable;
        const_iterator(const kvtexttable* table, std::size_t bucket) : table_(table), bucket_(bucket) { settle(); }
        // Moves on to the head of the next non-empty bucket below when the chain has ended.
        void settle() {
            while (entry_ < 0 && bucket_ > 0) entry_ = table_->buckets_[--bucket_];
        }
        const kvtexttable* table_ = nullptr;
        std::size_t bucket_ = 0;
        std::int32_t entry_ = -1;
    };

    const_iterator begin() const { return const_iterator(this, buckets_.size()); }
    const_iterator end() const { return const_iterator(); }

    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        out.reserve(size());
        for (const auto& [k, v] : *this) out.push_back(k);
        return out;
    }
    std::vector<V> values() const {
        std::vector<V> out;
        out.reserve(size());
        for (const auto& [k, v] : *this) out.push_back(v);
        return out;
    }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    static std::int64_t thresholdFor(std::int64_t capacity) { return capacity * 3 / 4; }

    static std::size_t bucketOf(std::int32_t hash, std::size_t capacity) {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(hash) & 0x7FFFFFFFu) % capacity;
    }

    // Rehashing walks the old buckets from the top down and each chain from its head, putting
    // every entry at the head of its new chain; this is what reverses runs of entries that
    // land in one bucket, so it has to be done exactly so.
    void grow() {
        const std::size_t newCapacity = buckets_.size() * 2 + 1;
        std::vector<std::int32_t> fresh(newCapacity, -1);
        for (std::size_t i = buckets_.size(); i-- > 0;) {
            for (std::int32_t e = buckets_[i]; e >= 0;) {
                Entry& entry = entries_[static_cast<std::size_t>(e)];
                const std::int32_t following = entry.next;
                const std::size_t bucket = bucketOf(entry.hash, newCapacity);
                entry.next = fresh[bucket];
                fresh[bucket] = e;
                e = following;
            }
        }
        buckets_ = std::move(fresh);
        threshold_ = thresholdFor(static_cast<std::int64_t>(newCapacity));
    }

    std::vector<Entry> entries_;
    std::vector<std::int32_t> buckets_;
    std::int64_t threshold_ = 0;
    std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>> index_;
};
