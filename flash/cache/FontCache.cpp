/*
 * Keeps parsed fonts in the process-wide font cache, under the font settings from the properties.
 * Each font is stored with an expiry about 68 years ahead, so only budget recycling removes one.
 */
#include "flash/cache/FontCache.h"

#include "flash/api/text/Font.h"
#include "flash/cache/CacheClock.h"
#include "flash/util/PropertyManager.h"

namespace flash {

namespace {
// About 68 years: fonts outlive every default expiry.
constexpr std::int64_t FONT_LIFETIME = std::int64_t{2147483647} * 1000;
}  // namespace

FontCache::FontCache() : ProcessWideCache(PropertyManager::getFontCacheSettings()) {}

std::shared_ptr<const Font> FontCache::getFont(const std::string& key) {
    auto item = instance().getItem(key);
    // The stored object is cast to Font unchecked, as addFont stores it.
    return item ? std::static_pointer_cast<const Font>(item->object) : nullptr;
}

bool FontCache::addFont(const std::string& key, std::shared_ptr<const Font> font, std::int32_t size) {
    std::int64_t now = CacheClock::now();
    return instance().addItem(std::make_shared<CacheItem>(key, std::move(font), size, now, now + FONT_LIFETIME));
}

void FontCache::removeFont(const std::string& key) { instance().removeItem(instance().getItem(key)); }

}  // namespace flash
