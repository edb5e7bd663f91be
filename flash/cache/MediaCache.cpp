/*
 * Stores parsed external movies in the process-wide media cache, deciding from the settings and
 * the source's gmc and gme parameters whether to keep them and for how long. Each item keeps its
 * source URL. With the modification check on, an item also keeps the source's modification time,
 * which isModified compares on each lookup through getItem.
 */
#include "flash/cache/MediaCache.h"

#include <limits>

#include "flash/cache/CacheClock.h"
#include "flash/url/QEUrl.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/Util.h"

namespace flash {

MediaCache::MediaCacheItem::MediaCacheItem(std::shared_ptr<QEUrl> u, std::shared_ptr<const void> media,
                                           std::int32_t size, std::int64_t cacheTime, std::int64_t expireAfter,
                                           bool recordModified)
    : CacheItem(u->getName(), std::move(media), size, cacheTime, expireAfter),
      lastModified(recordModified ? u->lastModified() : 0),
      url(std::move(u)) {}

MediaCache::MediaCache() : ProcessWideCache(PropertyManager::getMediaCacheSettings()) {}

std::shared_ptr<const FlashFile> MediaCache::getMedia(const std::string& key) {
    auto item = instance().getItem(key);
    return item ? std::static_pointer_cast<const FlashFile>(item->object) : nullptr;
}

bool MediaCache::addMedia(const std::shared_ptr<QEUrl>& url, std::shared_ptr<const FlashFile> media, std::int32_t size,
                          bool cache) {
    if (!url) return false;
    CacheSettings& s = getSettings();
    std::int64_t expire = s.getDefaultExpire();
    // With force on, the movie is stored whatever gmc, gme and the caller's flag say, with the
    // default expiry.
    if (!s.isForce()) {
        std::optional<std::string> gmc = url->getParameter("gmc");
        if (gmc) {
            if (!Util::toBool(*gmc, false)) return false;
            if (std::optional<std::string> gme = url->getParameter("gme")) {
                // A gme that is not a number gives -1, so -1000 ms, which like 0 means the item
                // never expires.
                std::int64_t seconds = Util::toLong(*gme, -1);
                // Lifetimes beyond the 64-bit range of milliseconds mean "never".
                constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000;
                expire = (seconds > limit || seconds < -limit) ? 0 : seconds * 1000;
            }
        } else if (!cache) {
            return false;
        }
    }
    std::int64_t now = CacheClock::now();
    // Example: gme=60 gives expire 60000 and expireAfter now + 60000. An expire of zero or less,
    // or a sum past the 64-bit limit, keeps the maximum, which getItem never sees as passed.
    std::int64_t expireAfter = std::numeric_limits<std::int64_t>::max();
    if (expire > 0) expireAfter = now > std::numeric_limits<std::int64_t>::max() - expire ? expireAfter : now + expire;
    return instance().addItem(
        std::make_shared<MediaCacheItem>(url, std::move(media), size, now, expireAfter, s.isCheckModifiedSince()));
}

bool MediaCache::isModified(const CacheItem& item) {
    if (!getSettings().isCheckModifiedSince()) return false;
    const auto* media = dynamic_cast<const MediaCacheItem*>(&item);
    if (!media || !media->url) return false;
    // refresh runs before the comparison; when the times differ, getItem drops the item and
    // answers null.
    media->url->refresh();
    return media->url->lastModified() != media->lastModified;
}

}  // namespace flash
