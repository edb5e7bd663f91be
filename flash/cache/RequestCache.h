#pragma once

#include "flash/cache/GenericCache.h"
#include "flash/util/PropertyManager.h"

namespace flash {

// Holds no items in this program; it exists for its settings from the properties file.
class RequestCache : public ProcessWideCache<RequestCache> {
    friend class ProcessWideCache<RequestCache>;
    RequestCache() : ProcessWideCache(PropertyManager::getRequestCacheSettings()) {}
};

}  // namespace flash
