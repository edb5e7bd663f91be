/*
 * Reads a DefineText or DefineText2 into style and glyph records and writes it back in the same
 * shape. While reading, each glyph index is paired with its character through the font definition
 * chosen by the last style record, so that the font writer can later renumber the glyphs.
 * collectFonts registers each chosen font with this block, collectDeps names those fonts as
 * dependencies, and write sizes the glyph fields from the records as they stand.
 */
#include "flash/api/text/LazyText.h"

#include <limits>
#include <ostream>

#include "flash/api/FlashFile.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/parser/Parser.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

namespace flash {

namespace {

std::string tagName(bool withAlpha) { return withAlpha ? "DefineText2" : "DefineText"; }

}  // namespace

std::shared_ptr<LazyText> LazyText::parse(Parser& p, bool withAlpha) {
    auto text = std::make_shared<LazyText>();
    text->withAlpha = withAlpha;
    text->id = p.getUWord();
    text->bounds = Rect::parse(p);
    text->matrix = Matrix::parse(p);
    // Bit widths of each glyph's index and advance fields, shared by all glyph records of the tag.
    const int indexBits = p.getUByte();
    const int advanceBits = p.getUByte();
    std::shared_ptr<FontDef> current;
    // A zero flags byte ends the record list. The high bit marks a style record; without it, the
    // byte is the number of glyphs that follow.
    for (int flags = p.getUByte(); flags != 0; flags = p.getUByte()) {
        if (flags & 0x80) {
            auto style = std::make_shared<TextStyleChangeRecord>();
            // Fields follow in the order font id, color, x, y, height. A font change also carries
            // the height, so bit 8 guards both the id here and the height below.
            if (flags & 8) {
                int fontId = p.getUWord();
                auto def = p.getDef(fontId);
                if (!def) {
                    throw QEException("undefinedCharacter",
                                      QEException::Parameters{tagName(withAlpha), std::to_string(fontId)});
                }
                current = std::dynamic_pointer_cast<FontDef>(def);
                if (!current) {
                    throw QEException("wrongCharacter",
                                      QEException::Parameters{tagName(withAlpha), std::to_string(fontId), "font"});
                }
                style->setFont(current->getFont());
            }
            if (flags & 4) style->setColor(Color::parse(p, withAlpha));
            if (flags & 1) style->setX(p.getWord());
            if (flags & 2) style->setY(p.getWord());
            if (flags & 8) style->setHeight(p.getUWord());
            text->records.addElement(style);
        } else {
            // Glyph indexes mean nothing without a font, so a glyph record before any font change
            // is refused.
            if (!current) throw QEException("missingDefinition");
            auto glyphs = std::make_shared<TextRecord>(flags);
            p.initBits();
            for (int i = 0; i < flags; ++i) {
                int index = p.getBits(indexBits);
                int advance = p.getSBits(advanceBits);
                // getCodeAt throws when the index lies beyond the code table, e.g. index 5 in a
                // font of 5 glyphs.
                glyphs->add(current->getCodeAt(index), index, advance);
            }
            text->records.addElement(glyphs);
        }
    }
    return text;
}

QEVector<std::shared_ptr<TextRecord>> LazyText::getTextRecords(const Font& font) {
    QEVector<std::shared_ptr<TextRecord>> out;
    const Font* current = nullptr;
    collectFontRecords(records, font, current, out);
    return out;
}

void LazyText::collectFonts(FontsCollector& fc) {
    for (const auto& r : records) {
        if (auto* style = dynamic_cast<TextStyleChangeRecord*>(r.get()); style && style->getFont()) {
            fc.addFont(style->getFont(), this);
        }
    }
}

void LazyText::collectDeps(DepsCollector& dc) {
    for (const auto& r : records) {
        if (auto* style = dynamic_cast<TextStyleChangeRecord*>(r.get()); style && style->getFont()) {
            dc.addDep(*style->getFont());
        }
    }
}

void LazyText::write(FlashOutput& fob) {
    int start = fob.getPos();
    // Six bytes are left for the long tag header, which is filled in at the end once the body
    // length is known.
    fob.setPos(start + 6);
    fob.writeDefID(*this);
    bounds.write(static_cast<FlashBuffer&>(fob));
    matrix.write(static_cast<FlashBuffer&>(fob));
    int maxIndex = std::numeric_limits<int>::min();
    int maxAdvance = std::numeric_limits<int>::min();
    // Field widths come from the records as they stand now, after any renumbering by the font
    // writer.
    maxIndexAndAdvance(records, maxIndex, maxAdvance);
    writeGlyphBits(fob, maxIndex, maxAdvance);
    // Movies written by earlier releases let a glyph record follow another one directly, which
    // readers take for a style record: each gets a style record that changes nothing.
    bool afterStyle = false;
    for (const auto& r : records) {
        if (!r) continue;
        const bool style = dynamic_cast<const TextStyleChangeRecord*>(r.get()) != nullptr;
        // afterStyle starts false, so a glyph record at the very start also gets an empty style
        // record before it.
        if (!style && !afterStyle) TextStyleChangeRecord().write(fob);
        r->write(fob);
        afterStyle = style;
    }
    // The zero byte ends the record list, as the reader's loop expects.
    fob.writeByte(0);
    fob.writeLongTagAt(getTag(), fob.getPos() - start - 6, start);
}

void LazyText::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << tagName(withAlpha) << " (" << records.size() << " records)\n";
    for (const auto& r : records) r->printContent(out, indent + "  ");
}

}  // namespace flash
