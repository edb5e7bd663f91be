#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "flash/cache/GenericCache.h"

namespace flash {

class Font;

// Parsed fonts kept across generations, keyed by font name with its style marks. Fonts never
// expire; the budget alone decides what stays.
class FontCache : public ProcessWideCache<FontCache> {
public:
    // The cached font, or null.
    static std::shared_ptr<const Font> getFont(const std::string& key);
    // Offers the font with its share of the budget (the font's own size measure); false when
    // it does not fit.
    static bool addFont(const std::string& key, std::shared_ptr<const Font> font, std::int32_t size);
    static void removeFont(const std::string& key);

private:
    friend class ProcessWideCache<FontCache>;
    FontCache();
};

}  // namespace flash
