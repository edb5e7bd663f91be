#pragma once

#include "flash/cache/GenericCache.h"

namespace flash {

// Holds no items in this program; it exists for its settings from the properties file.
class XMLCache : public GenericCache {
public:
    static XMLCache& instance();
    static CacheSettings& getSettings() { return instance().GenericCache::getSettings(); }

private:
    XMLCache();
};

}  // namespace flash
