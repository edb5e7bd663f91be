#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace flash {

// Bytes that stay valid as long as this value: a slice of storage shared with others (the movie
// a reader read, which many kept tags point into) or a copy of its own.
class SharedBytes {
public:
    SharedBytes() = default;
    // `bytes` must lie in what `owner` keeps alive.
    SharedBytes(std::shared_ptr<const void> owner, std::span<const uint8_t> bytes)
        : owner(std::move(owner)), bytes(bytes) {}
    static SharedBytes copyOf(std::span<const uint8_t> bytes) {
        auto copy = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
        const std::span<const uint8_t> view(copy->data(), copy->size());
        return {std::move(copy), view};
    }

    // Takes the bytes over, for others to share.
    static SharedBytes own(std::vector<uint8_t>&& whole) {
        auto kept = std::make_shared<const std::vector<uint8_t>>(std::move(whole));
        const std::span<const uint8_t> view(kept->data(), kept->size());
        return {std::move(kept), view};
    }

    std::span<const uint8_t> span() const { return bytes; }
    const uint8_t* data() const { return bytes.data(); }
    size_t size() const { return bytes.size(); }
    bool empty() const { return bytes.empty(); }
    uint8_t operator[](size_t i) const { return bytes[i]; }

private:
    std::shared_ptr<const void> owner;
    std::span<const uint8_t> bytes;
};

}  // namespace flash
