#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "flash/cache/CacheItem.h"
#include "flash/cache/CacheSettings.h"

namespace flash {

// A table from key to CacheItem with a size budget, an expiry time per item and an optional
// check whether an item's source changed. Every operation locks the cache (re-entrant, so
// recycling inside addItem takes the same lock again).
class GenericCache {
public:
    // The settings object stays owned by its holder (the properties refresh it at every load).
    explicit GenericCache(CacheSettings& settings) : settings(settings) {}
    virtual ~GenericCache() = default;
    GenericCache(const GenericCache&) = delete;
    GenericCache& operator=(const GenericCache&) = delete;

    // The item, or null when absent, modified or stale (a modified or stale item is dropped).
    std::shared_ptr<CacheItem> getItem(const std::string& key);
    // Stores the item when it fits (after recycling, when allowed); false when it does not.
    bool addItem(std::shared_ptr<CacheItem> item);
    // Takes the item out, when it is the one held under its key.
    void removeItem(const std::shared_ptr<CacheItem>& item);
    // Whether an item of that size fits, recycling first when the settings allow it.
    bool checkCacheSize(std::int32_t size);
    // Drops the oldest items until at least `size` is freed, and every stale item.
    void recycle(std::int32_t size);
    virtual bool isModified(const CacheItem&) { return false; }

    std::int64_t getCacheSize() const;
    int getItemCount() const;
    CacheSettings& getSettings() const { return settings; }
    // Drops every item (tests only: the process-wide caches are otherwise never cleared).
    void clearForTests();

private:
    mutable std::recursive_mutex lock;
    std::map<std::string, std::shared_ptr<CacheItem>> cache;
    // Kept 64-bit so that a sum of large sizes never wraps into "fits".
    std::int64_t cacheSize = 0;
    CacheSettings& settings;
};

// The one process-wide instance of a cache class, created at first use. A cache class makes
// this base a friend and gives a private constructor that names its settings.
template <class Derived>
class ProcessWideCache : public GenericCache {
public:
    static Derived& instance() {
        static Derived cache;
        return cache;
    }
    static CacheSettings& getSettings() { return instance().GenericCache::getSettings(); }

protected:
    using GenericCache::GenericCache;
};

}  // namespace flash
