/*
 * Binds the request cache to the request-cache settings and keeps one instance, created at first
 * use.
 */
#include "flash/cache/RequestCache.h"

#include "flash/util/PropertyManager.h"

namespace flash {

RequestCache::RequestCache() : GenericCache(PropertyManager::getRequestCacheSettings()) {}

RequestCache& RequestCache::instance() {
    static RequestCache cache;
    return cache;
}

}  // namespace flash
