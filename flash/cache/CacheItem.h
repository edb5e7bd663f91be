#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace flash {

// One cached value. The value is held shared and const: whoever takes it from a cache and wants
// to change it works on a copy, so a later generation always sees what was cached.
class CacheItem {
public:
    CacheItem(std::string key, std::shared_ptr<const void> object, std::int32_t size, std::int64_t cacheTime,
              std::int64_t expireAfter)
        : key(std::move(key)), cacheTime(cacheTime), expireAfter(expireAfter), object(std::move(object)), size(size) {}
    virtual ~CacheItem() = default;

    std::string key;
    std::int64_t cacheTime;    // when it was cached, ms since 1970
    std::int64_t expireAfter;  // stale once the current time is later
    std::shared_ptr<const void> object;
    std::int32_t size;  // its share of the cache's budget
};

}  // namespace flash
