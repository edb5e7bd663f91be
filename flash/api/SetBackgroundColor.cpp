/*
 * Writes and reads the background colour tag as a 3-byte RGB body with no alpha.
 */
#include "flash/api/SetBackgroundColor.h"

#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

void SetBackgroundColor::write(FlashOutput& fob) {
    // The body is three bytes, one each for red, green and blue.
    fob.writeTag(TAG_SET_BACKGROUND_COLOR, 3);
    color.writeRGB(fob);
}

std::shared_ptr<SetBackgroundColor> SetBackgroundColor::parse(Parser& p) {
    return std::make_shared<SetBackgroundColor>(Color::parseRGB(p));
}

}  // namespace flash
