#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "flash/cache/GenericCache.h"

namespace flash {

class FlashFile;
class QEUrl;

// Parsed external movies (font files, the default symbol file) kept across generations, keyed
// by the name of their data source. A cached movie is shared read-only: a user that would change
// it (process it, take definitions into its own movie and change them) works on a copy.
class MediaCache : public ProcessWideCache<MediaCache> {
public:
    class MediaCacheItem : public CacheItem {
    public:
        MediaCacheItem(std::shared_ptr<QEUrl> url, std::shared_ptr<const void> media, std::int32_t size,
                       std::int64_t cacheTime, std::int64_t expireAfter, bool recordModified);

        std::int64_t lastModified;  // the source's time when cached; 0 when the check is off
        std::shared_ptr<QEUrl> url;
    };

    // The cached movie of that data-source name, or null.
    static std::shared_ptr<const FlashFile> getMedia(const std::string& key);
    // Offers a parsed movie. The source's parameters decide, unless the settings force caching:
    // "gmc" (cache or not; without it the caller's `cache` flag decides) and "gme" (lifetime in
    // seconds). True when the movie was stored.
    static bool addMedia(const std::shared_ptr<QEUrl>& url, std::shared_ptr<const FlashFile> media, std::int32_t size,
                         bool cache);

    // With the modification check on: whether the source changed since the item was cached.
    bool isModified(const CacheItem& item) override;

private:
    friend class ProcessWideCache<MediaCache>;
    MediaCache();
};

}  // namespace flash
