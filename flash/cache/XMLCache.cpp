/*
 * Binds the XML cache to the XML-cache settings and keeps one instance, created at first use.
 */
#include "flash/cache/XMLCache.h"

#include "flash/util/PropertyManager.h"

namespace flash {

XMLCache::XMLCache() : GenericCache(PropertyManager::getXMLCacheSettings()) {}

XMLCache& XMLCache::instance() {
    static XMLCache cache;
    return cache;
}

}  // namespace flash
