/*
 * Implements the shared cache table: a map from key to item plus a running size total, guarded by
 * one recursive lock. getItem, addItem and recycle call removeItem and checkCacheSize while they
 * hold that lock. addItem runs checkCacheSize, which may recycle old and stale items, before it
 * stores anything.
 */
#include "flash/cache/GenericCache.h"

#include <algorithm>
#include <vector>

#include "flash/cache/CacheClock.h"

namespace flash {

std::shared_ptr<CacheItem> GenericCache::getItem(const std::string& key) {
    std::lock_guard g(lock);
    auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    std::shared_ptr<CacheItem> item = it->second;
    // An item whose expireAfter equals the current time is still returned; only a strictly earlier
    // time counts as stale.
    if (isModified(*item) || item->expireAfter < CacheClock::now()) {
        removeItem(item);
        return nullptr;
    }
    return item;
}

bool GenericCache::addItem(std::shared_ptr<CacheItem> item) {
    if (!item) return false;
    std::lock_guard g(lock);
    // The fit check runs before an item under the same key is dropped, so that item's share still
    // counts in the check.
    if (!checkCacheSize(item->size)) return false;
    // Callers look a key up before adding it; should one not, the old item's share goes with it.
    if (auto it = cache.find(item->key); it != cache.end()) removeItem(it->second);
    cacheSize += item->size;
    std::string key = item->key;
    cache.emplace(std::move(key), std::move(item));
    return true;
}

void GenericCache::removeItem(const std::shared_ptr<CacheItem>& item) {
    if (!item) return;
    std::lock_guard g(lock);
    auto it = cache.find(item->key);
    // A different item now held under the same key is left alone, so an older handle cannot remove
    // its replacement.
    if (it == cache.end() || it->second != item) return;
    cacheSize -= item->size;
    cache.erase(it);
}

bool GenericCache::checkCacheSize(std::int32_t size) {
    std::lock_guard g(lock);
    if (settings.getMaxSize() >= cacheSize + size) return true;
    if (!settings.isRecycle()) return false;
    recycle(size);
    return settings.getMaxSize() >= cacheSize + size;
}

void GenericCache::recycle(std::int32_t size) {
    std::lock_guard g(lock);
    if (cache.empty()) return;
    std::vector<std::shared_ptr<CacheItem>> byAge;
    byAge.reserve(cache.size());
    for (auto& [key, item] : cache) byAge.push_back(item);
    std::stable_sort(byAge.begin(), byAge.end(),
                     [](const auto& a, const auto& b) { return a->cacheTime < b->cacheTime; });
    std::int64_t remaining = size;
    std::int64_t now = CacheClock::now();
    // Example: with size 30 and items of 20, 20 and 20 from oldest, the first two go (remaining
    // 10, then -10) and the third stays unless its expiry has passed; the handles in byAge keep
    // each removed item's size readable.
    for (auto& item : byAge) {
        if (remaining > 0) {
            removeItem(item);
            remaining -= item->size;
        } else if (item->expireAfter < now) {
            removeItem(item);
        }
    }
}

std::int64_t GenericCache::getCacheSize() const {
    std::lock_guard g(lock);
    return cacheSize;
}

void GenericCache::clearForTests() {
    std::lock_guard g(lock);
    cache.clear();
    cacheSize = 0;
}

int GenericCache::getItemCount() const {
    std::lock_guard g(lock);
    return static_cast<int>(cache.size());
}

}  // namespace flash
