#include "flash/api/text/FontsCollector.h"

namespace flash {

std::shared_ptr<FontDef> FontsCollector::addFont(const std::shared_ptr<Font>& font, TextBlock* block) {
    std::shared_ptr<FontDef> entry;
    for (const auto& fd : fonts) {
        if (fd->getFont() == font) {
            entry = fd;
            break;
        }
    }
    if (!entry) {
        // The id is not used: the writer numbers fonts by their Font object.
        entry = std::make_shared<FontDef>(font, 1);
        fonts.addElement(entry);
    }
    entry->addTextBlock(block);
    return entry;
}

}  // namespace flash
