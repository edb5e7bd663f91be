/*
 * Holds a text whose content is runs of characters with formatting, laid out into text records
 * only when first needed. In a template, DefineText gives the bounds and matrix, and the
 * GeneratorText tag that follows gives the runs; ordinary movies get a LazyText instead. Context
 * is applied to the runs before the single layout, which write, getTextRecords and the font writer
 * all share. writeGenText emits the runs back as a GeneratorText tag.
 */
#include "flash/api/text/Text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>

#include "flash/api/AlphaColor.h"
#include "flash/api/FlashFile.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/api/text/LazyText.h"
#include "flash/log/Log.h"
#include "flash/parser/Parser.h"
#include "flash/util/CodePage.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

std::shared_ptr<Text> Text::newText() { return std::make_shared<Text>(); }

std::shared_ptr<FlashDef> Text::parse(Parser& p, bool withAlpha) {
    // Ordinary movies keep their texts as read, with no layout of their own.
    if (!p.getFile().isTemplate()) return LazyText::parse(p, withAlpha);
    // A template text's records are only its look in the authoring tool (dropped here): the
    // GeneratorText tag that follows gives the content.
    auto text = std::make_shared<Text>();
    text->id = p.getUWord();
    text->bounds = Rect::parse(p);
    text->matrix = Matrix::parse(p);
    p.skipRest();
    return text;
}

void Text::parseGenText(Parser& p) {
    // When present, these bounds take precedence over the DefineText bounds for layout and for
    // writing GeneratorText.
    genBounds = Rect::parse(p);
    auto item = std::make_shared<TextItem>();
    bool hasText = false;
    // Each control byte either counts a run of 16-bit character codes (attribute bit clear) or
    // names one attribute; a zero byte ends the tag.
    for (int k = p.getUByte(); k != 0; k = p.getUByte()) {
        if ((k & GENTEXT_ATTRIBUTE) == 0) {
            if (!item->text) item->text.emplace();
            for (int i = 0; i < k; ++i) {
                // Texts hold the movies' code page: a code up to 0xFF is its own byte, a Unicode
                // character beyond that takes its byte there, and one the code page lacks shows
                // as "?", which the log names.
                const int code = p.getUWord();
                std::optional<unsigned char> byte = code <= 0xFF ? static_cast<unsigned char>(code)
                                                                 : codepage::fromUnicode(static_cast<char32_t>(code));
                if (!byte) {
                    char unicode[8];
                    std::snprintf(unicode, sizeof unicode, "%04X", static_cast<unsigned>(code));
                    Log::log("unmappedGenText", std::string(unicode));
                    byte = '?';
                }
                item->text->push_back(static_cast<char>(*byte));
            }
            hasText = true;
            continue;
        }
        // The first attribute after some text closes the run: the run is stored, and the next one
        // starts as a copy without text, so attributes carry over until they change. E.g. font,
        // "ab", color, "cd" gives two runs sharing the font.
        if (hasText) {
            items.addElement(item);
            item = item->copy();
            item->text.reset();
            hasText = false;
        }
        switch (k & ~GENTEXT_ATTRIBUTE) {
            case GENTEXT_STYLE: item->style = p.getUByte(); break;
            case GENTEXT_FONT: {
                int fontId = p.getUWord();
                auto def = p.getDef(fontId);
                if (!def)
                    throw QEException("undefinedCharacter",
                                      QEException::Parameters{"GeneratorText", std::to_string(fontId)});
                auto fd = std::dynamic_pointer_cast<FontDef>(def);
                if (!fd)
                    throw QEException("wrongCharacter",
                                      QEException::Parameters{"GeneratorText", std::to_string(fontId), "font"});
                item->font = fd->getFont();
                break;
            }
            case GENTEXT_HEIGHT: item->height = p.getUWord(); break;
            case GENTEXT_COLOR: item->color = std::make_shared<AlphaColor>(AlphaColor::parseRGBA(p)); break;
            case GENTEXT_SCRIPT: item->script = p.getUByte(); break;
            case GENTEXT_KERNING: item->kerning = p.getWord(); break;
            case GENTEXT_ALIGN: item->align = p.getUByte(); break;
            case GENTEXT_INDENT: item->indent = p.getUWord(); break;
            case GENTEXT_MARGIN_LEFT: item->marginleft = p.getUWord(); break;
            case GENTEXT_MARGIN_RIGHT: item->marginright = p.getUWord(); break;
            case GENTEXT_LINE_SPACING: item->linesp = p.getUWord(); break;
            default:
                Log::log("unknownGenText", Util::b2h(k & ~GENTEXT_ATTRIBUTE));
                // An unknown attribute is taken to carry one byte of data, which is skipped.
                p.skipData(1);
                break;
        }
    }
    // The last run is kept even when no text followed its final attributes.
    items.addElement(item);
}

void Text::writeGenText(FlashOutput& out) const {
    // The body is built separately so its length is known before the tag header. The header counts
    // two more bytes for the id written ahead of the body.
    FlashOutput body(out, 64);
    (genBounds ? *genBounds : bounds).write(static_cast<FlashBuffer&>(body));
    for (const auto& item : items) {
        if (item->font) {
            body.writeByte(GENTEXT_ATTRIBUTE | GENTEXT_FONT);
            body.writeWord(out.getObjID(*item->font));
        }
        // Height, alignment and line spacing are written for every run; font and color only when
        // set.
        body.writeByte(GENTEXT_ATTRIBUTE | GENTEXT_HEIGHT);
        body.writeWord(item->height);
        if (item->color) {
            body.writeByte(GENTEXT_ATTRIBUTE | GENTEXT_COLOR);
            const auto* alpha = dynamic_cast<const AlphaColor*>(item->color.get());
            // A color without alpha goes out as RGBA with alpha 255.
            AlphaColor(item->color->getRed(), item->color->getGreen(), item->color->getBlue(),
                       alpha ? alpha->getAlpha() : 255)
                .writeRGBA(body);
        }
        body.writeByte(GENTEXT_ATTRIBUTE | GENTEXT_ALIGN);
        body.writeByte(item->align);
        body.writeByte(GENTEXT_ATTRIBUTE | GENTEXT_LINE_SPACING);
        body.writeWord(item->linesp);
        const std::string& text = item->text ? *item->text : std::string();
        // Text is cut into runs of at most GENTEXT_MAX_RUN characters, because a reader takes a
        // count byte as text only while its GENTEXT_ATTRIBUTE bit is clear. Each byte goes out as
        // a word of its own value.
        for (std::size_t at = 0; at < text.size(); at += GENTEXT_MAX_RUN) {
            const std::size_t n = std::min<std::size_t>(GENTEXT_MAX_RUN, text.size() - at);
            body.writeByte(static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) body.writeWord(static_cast<unsigned char>(text[at + i]));
        }
    }
    body.writeByte(0);
    out.writeTag(TAG_GENERATOR_TEXT, body.getSize() + 2);
    out.writeDefID(*this);
    out.writeFOB(body);
}

const std::shared_ptr<TextItem>& Text::addTextItem(std::shared_ptr<TextItem> item) {
    items.addElement(std::move(item));
    return items.elementAt(items.size() - 1);
}

void Text::layout() {
    // Lays out at most once; later calls reuse the stored layout.
    if (!myLayout) doLayout();
}

void Text::doLayout() {
    auto l = std::make_unique<TextLayout>(*this, genBounds ? *genBounds : bounds);
    // The layout is stored only after layout() returns, so one that throws leaves none kept and
    // the next call tries again.
    l->layout();
    myLayout = std::move(l);
}

QEVector<std::shared_ptr<TextRecord>> Text::getTextRecords(const Font& font) {
    layout();
    return myLayout->getTextRecords(font);
}

bool Text::isConstant() {
    // A text with no runs, or only null ones, counts as constant.
    for (const auto& item : items) {
        if (item && !item->isConstant()) return false;
    }
    return true;
}

void Text::apply(Context& ctx) {
    // Once laid out, the records are fixed, so context applied later changes nothing. Otherwise
    // the runs take the context first and the layout is built from them.
    if (myLayout) return;
    for (const auto& item : items) {
        if (item) item->apply(ctx);
    }
    doLayout();
}

void Text::collectFonts(FontsCollector& fc) {
    for (const auto& item : items) {
        if (item && item->font) fc.addFont(item->font, this);
    }
}

void Text::collectDeps(DepsCollector& dc) {
    for (const auto& item : items) {
        if (item && item->font) dc.addDep(*item->font);
    }
}

void Text::write(FlashOutput& fob) {
    layout();
    // Always written as DefineText2 from the layout made above. Six bytes are left for the long
    // tag header, which is patched once the body length is known.
    int start = fob.getPos();
    fob.setPos(start + 6);
    fob.writeDefID(*this);
    bounds.write(static_cast<FlashBuffer&>(fob));
    matrix.write(static_cast<FlashBuffer&>(fob));
    myLayout->write(fob);
    fob.writeLongTagAt(TAG_DEFINE_TEXT2, fob.getPos() - start - 6, start);
}

void Text::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "Text (" << items.size() << " runs)\n";
    for (const auto& item : items) {
        if (item) item->printContent(out, indent + "  ");
    }
}

}  // namespace flash
