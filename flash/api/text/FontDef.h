#pragma once

#include <memory>

#include "flash/api/FlashDef.h"
#include "flash/api/text/Font.h"

namespace flash {

// A font definition wrapping a Font. Minimal form: the dependency collector needs its font.
class FontDef : public FlashDef {
public:
    FontDef(std::shared_ptr<Font> font, int id) : font(std::move(font)) { this->id = id; }
    const std::shared_ptr<Font>& getFont() const { return font; }

protected:
    std::shared_ptr<Font> font;
};

}  // namespace flash
