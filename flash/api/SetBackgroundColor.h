/*
 * Declares the tag that sets a movie's background colour. The constructor and setColor both
 * rebuild the colour from red, green and blue alone, so the stored colour never keeps the alpha of
 * the colour passed in.
 */
#pragma once

#include <memory>

#include "flash/api/Color.h"
#include "flash/api/FlashObject.h"
#include "flash/api/TagCode.h"

namespace flash {

class Parser;

class SetBackgroundColor : public FlashObject {
public:
    SetBackgroundColor() = default;
    // Any alpha of the colour is not written.
    explicit SetBackgroundColor(const Color& c) : color(c.getRed(), c.getGreen(), c.getBlue()) {}

    const Color& getColor() const { return color; }
    void setColor(const Color& c) { color = Color(c.getRed(), c.getGreen(), c.getBlue()); }

    // This reports constant unconditionally, whatever colour is held.
    bool isConstant() override { return true; }
    int getTag() const override { return TAG_SET_BACKGROUND_COLOR; }
    void write(FlashOutput& fob) override;
    static std::shared_ptr<SetBackgroundColor> parse(Parser& p);

private:
    Color color;
};

}  // namespace flash
