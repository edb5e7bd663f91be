#pragma once

#include "flash/cache/GenericCache.h"
#include "flash/util/PropertyManager.h"

namespace flash {

// Holds no items in this program; it exists for its settings from the properties file.
class XMLCache : public ProcessWideCache<XMLCache> {
    friend class ProcessWideCache<XMLCache>;
    XMLCache() : ProcessWideCache(PropertyManager::getXMLCacheSettings()) {}
};

}  // namespace flash
