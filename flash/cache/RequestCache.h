#pragma once

#include "flash/cache/GenericCache.h"

namespace flash {

// Holds no items in this program; it exists for its settings from the properties file.
class RequestCache : public GenericCache {
public:
    static RequestCache& instance();
    static CacheSettings& getSettings() { return instance().GenericCache::getSettings(); }

private:
    RequestCache();
};

}  // namespace flash
