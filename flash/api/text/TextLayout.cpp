#include "flash/api/text/TextLayout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "flash/api/AlphaColor.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/Text.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/Int32.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/QEException.h"

namespace flash {

namespace {

// Letters and digits of the movies' code page as the Unicode classes see them: words are runs of
// these, so a word with "\u0152" or "\u0161" moves to the next line whole.
bool isLetterOrDigit(int c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
    // f with hook, S, OE, Z with caron, their small forms, Y with diaeresis.
    if (c == 0x83 || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F)
        return true;
    return c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
}

bool isBreak(int c) { return c == 13 || c == 10; }

}  // namespace

// --- one line

TextLayout::TextLine::TextLine(TextLayout& layout) : layout(layout) {}

void TextLayout::TextLine::add(int c, int index, int advance) {
    lastRecord->add(c, index, advance);
    ++glyphs;
    // The next record continues the run behind a style record of its own, which carries nothing
    // new: a reader takes the byte after a glyph record as a style record's flags.
    if (lastRecord->getSize() == TextRecord::MAX_GLYPHS) newRecord();
}

void TextLayout::TextLine::newRecord() {
    if (lastRecord && lastRecord->getSize() > 0) {
        if (lastItem) records.addElement(getStyleChange(*lastItem));
        records.addElement(lastRecord);
    }
    lastItem = layout.curItem;
    lastRecord = std::make_shared<TextRecord>(TextRecord::MAX_GLYPHS);
}

std::shared_ptr<TextStyleChangeRecord> TextLayout::TextLine::getStyleChange(const TextItem& run) {
    auto rec = std::make_shared<TextStyleChangeRecord>();
    if (run.font != layout.lastFont || run.height != layout.lastHeight) {
        rec->setFont(run.font);
        rec->setHeight(run.height);
    }
    if (run.color && !(layout.lastColor && run.color->equals(*layout.lastColor))) {
        // A text is written as DefineText2, whose colours carry alpha: a plain colour is opaque.
        auto color = run.color;
        if (!std::dynamic_pointer_cast<AlphaColor>(color)) {
            color = std::make_shared<AlphaColor>(color->getRed(), color->getGreen(), color->getBlue());
        }
        rec->setColor(color);
    }
    layout.lastFont = run.font;
    layout.lastColor = run.color;
    layout.lastHeight = run.height;
    return rec;
}

void TextLayout::TextLine::markPosition() {
    layout.markedPosition = lastRecord->getSize();
    layout.markedRecord = lastRecord;
}

bool TextLayout::TextLine::canRollBack() const { return layout.markedRecord == lastRecord; }

void TextLayout::TextLine::rollBack() {
    glyphs -= lastRecord->getSize() - layout.markedPosition;
    lastRecord->setSize(layout.markedPosition);
}

void TextLayout::TextLine::endLine(int x, int y) {
    newRecord();
    if (records.size() == 0) return;
    if (auto* first = dynamic_cast<TextStyleChangeRecord*>(records.elementAt(0).get())) {
        first->setX(x);
        first->setY(y);
    }
}

int TextLayout::TextLine::getWidth() const {
    if (records.size() == 0) return 0;
    int width = 0;
    if (auto* first = dynamic_cast<TextStyleChangeRecord*>(records.elementAt(0).get())) {
        if (first->getX() != TextStyleChangeRecord::ABSENT) width = first->getX();
    }
    for (const auto& r : records) {
        if (auto* glyphRecord = dynamic_cast<TextRecord*>(r.get())) width = wrapAdd(width, glyphRecord->getWidth());
    }
    return width;
}

// --- the layout

TextLayout::TextLayout(Text& text, const Rect& box) : myText(text), bounds(box) {}

int TextLayout::scaled(int v, const TextItem& item) { return wrapMul(v, item.height) / 1024; }

int TextLayout::ascent(const TextItem& item) { return item.font ? scaled(item.font->ascent, item) : 0; }

int TextLayout::descent(const TextItem& item) {
    return wrapAdd(item.font ? scaled(item.font->descent, item) : 0, item.linesp);
}

int TextLayout::advance(const TextItem& item, const std::string& text, std::size_t i) {
    const int c = static_cast<unsigned char>(text[i]);
    int adv = item.font->getAdvanceValue(item.font->getIndex(c));
    if (i + 1 < text.size()) adv = wrapAdd(adv, item.font->getKerning(c, static_cast<unsigned char>(text[i + 1])));
    return wrapAdd(scaled(adv, item), item.kerning);
}

std::string TextLayout::breakAtBlanks(const TextItem& item, int width) {
    if (!item.text || !item.font) return item.text.value_or(std::string());
    const std::string& text = *item.text;
    const std::size_t n = text.size();
    // Every line it breaks starts a paragraph for the layout, so every line is indented.
    const int window = wrapSub(wrapSub(wrapSub(width, item.marginleft), item.marginright), item.indent);
    // The width of text[from, to) as the layout measures it when `next` follows it (0: nothing).
    std::string probe;
    const auto span = [&](std::size_t from, std::size_t to, char next) {
        int w = 0;
        for (std::size_t i = from; i + 1 < to; ++i) w = wrapAdd(w, advance(item, text, i));
        if (to > from) {
            probe.assign(1, text[to - 1]);
            if (next != 0) probe += next;
            w = wrapAdd(w, advance(item, probe, 0));
        }
        return w;
    };
    const auto blank = [&](std::size_t i) { return i < n && text[i] == ' '; };
    const auto wordChar = [&](std::size_t i) {
        return i < n && text[i] != ' ' && !isBreak(static_cast<unsigned char>(text[i]));
    };

    std::string out;
    out.reserve(n);
    int lineWidth = 0;
    bool lineHasWord = false;
    std::size_t i = 0;
    while (i < n) {
        if (isBreak(static_cast<unsigned char>(text[i]))) {
            out += text[i++];
            lineWidth = 0;
            lineHasWord = false;
            continue;
        }
        std::size_t blanksEnd = i;
        while (blank(blanksEnd)) ++blanksEnd;
        std::size_t wordEnd = blanksEnd;
        while (wordChar(wordEnd)) ++wordEnd;
        const char after = wordEnd < n ? text[wordEnd] : 0;
        if (wordEnd == blanksEnd) {
            // Blanks before a break or the end: kept where they fit.
            if (wrapAdd(lineWidth, span(i, blanksEnd, after)) <= window) out.append(text, i, blanksEnd - i);
            i = blanksEnd;
            continue;
        }
        const int asLast = wrapAdd(lineWidth, span(i, wordEnd, wordEnd < n ? '\n' : 0));
        if (lineHasWord && asLast > window) {
            out += '\n';
            lineWidth = 0;
            lineHasWord = false;
            i = blanksEnd;
            continue;
        }
        out.append(text, i, wordEnd - i);
        lineWidth = wrapAdd(lineWidth, span(i, wordEnd, after));
        lineHasWord = true;
        i = wordEnd;
    }
    return out;
}

void TextLayout::reCalcHeights() {
    max_ascent = ascent(*curItem);
    max_linesp = curItem->linesp;
    max_descent = descent(*curItem);
}

void TextLayout::endLine() {
    if (!curLine) return;
    y = wrapAdd(y, max_ascent);
    curLine->endLine(x, y);
    y = wrapAdd(y, max_descent);
    curLine = nullptr;
}

void TextLayout::newLine() {
    endLine();
    reCalcHeights();
    auto line = std::make_shared<TextLine>(*this);
    lines.addElement(line);
    curLine = line.get();
    curLine->newRecord();
    line_width = 0;
    x = curItem->marginleft;
    line_window = wrapSub(wrapSub(rect_width, curItem->marginleft), curItem->marginright);
}

void TextLayout::newParagraph() {
    newLine();
    line_window = wrapSub(line_window, curItem->indent);
    x = wrapAdd(x, curItem->indent);
}

void TextLayout::alignLine() {
    int free = wrapSub(line_window, line_width);
    if (curItem->align == TextItem::ALIGN_RIGHT) {
        x = wrapAdd(x, free);
    } else if (curItem->align == TextItem::ALIGN_CENTER) {
        x = wrapAdd(x, free / 2);
    }
}

void TextLayout::layoutItem(const TextItem& item) {
    if (!item.text) return;
    const std::string& text = *item.text;
    const int last = static_cast<int>(text.size()) - 1;
    bool prevIsLetter = false;
    int wordWidth = 0;
    int wordStart = 0;
    int i = 0;
    while (i <= last) {
        const int c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        const bool letter = isLetterOrDigit(c);
        if (!prevIsLetter && letter) {
            curLine->markPosition();
            wordWidth = 0;
            wordStart = i;
        }
        if (isBreak(c)) {
            alignLine();
            if (i == last) {
                endLine();
            } else if (int next = static_cast<unsigned char>(text[static_cast<size_t>(i) + 1]);
                       isBreak(next) && next != c) {
                if (i + 1 == last) {
                    endLine();
                    return;
                }
                ++i;
                newParagraph();
            } else {
                newParagraph();
            }
            prevIsLetter = letter;
            ++i;
            continue;
        }
        // A run without a font draws nothing: glyph records need a font to name their glyphs.
        if (!item.font) {
            prevIsLetter = letter;
            ++i;
            continue;
        }
        const int index = item.font->getIndex(c);
        const int adv = advance(item, text, static_cast<size_t>(i));
        line_width = wrapAdd(line_width, adv);
        wordWidth = wrapAdd(wordWidth, adv);

        // A character wider than the whole line (or a line narrower than its margins) is placed
        // alone on its line rather than moved on for ever.
        if (line_width <= line_window || curLine->getGlyphCount() == 0) {
            curLine->add(c, index, adv);
        } else if (letter && wordWidth <= line_window && curLine->canRollBack()) {
            // The whole word moves to the next line.
            line_width = wrapSub(line_width, wordWidth);
            curLine->rollBack();
            alignLine();
            newLine();
            prevIsLetter = false;
            i = wordStart;
            continue;
        } else {
            // The character starts the next line: a word too long for any line is broken here
            // (its width keeps growing), and so is one whose start lies in a glyph record that
            // has already been closed.
            line_width = wrapSub(line_width, adv);
            alignLine();
            newLine();
            continue;
        }
        prevIsLetter = letter;
        ++i;
    }
}

void TextLayout::layout() {
    const auto& items = myText.getTextItems();
    rect_width = wrapSub(bounds.getXMax(), bounds.getXMin());
    y = 0;
    curItem = items.elementAt(0);
    newParagraph();
    for (int k = 0; k < items.size(); ++k) {
        curItem = items.elementAt(k);
        if (!curItem) throw QEException("missingDefinition");
        if (k > 0) {
            if (curLine) {
                curLine->newRecord();
            } else {
                newParagraph();
            }
        }
        if (int a = ascent(*curItem); a > max_ascent) max_ascent = a;
        if (int d = descent(*curItem); d > max_descent) {
            max_descent = d;
            max_linesp = curItem->linesp;
        }
        layoutItem(*curItem);
    }
    alignLine();
    endLine();
    // The spacing below the last line is not part of the text.
    y = wrapSub(y, max_linesp);

    int width = std::numeric_limits<int>::min();
    for (const auto& line : lines) width = std::max(width, line->getWidth());
    const int height = y;
    // The property is read as it stands now: the generator switches it around each text.
    if (PropertyManager::textMMStyle()) {
        bounds.setXMax(wrapAdd(bounds.getXMin(), width));
        bounds.setYMax(wrapAdd(bounds.getYMin(), height));
    } else {
        if (bounds.getWidth() < width) bounds.setXMax(wrapAdd(bounds.getXMin(), width));
        if (bounds.getHeight() < height) bounds.setYMax(wrapAdd(bounds.getYMin(), height));
    }
    myText.setBounds(bounds);
}

QEVector<std::shared_ptr<TextRecord>> TextLayout::getTextRecords(const Font& font) const {
    QEVector<std::shared_ptr<TextRecord>> out;
    const Font* current = nullptr;
    for (const auto& line : lines) collectFontRecords(line->getRecords(), font, current, out);
    return out;
}

void TextLayout::write(FlashOutput& fob) {
    int maxIndex = std::numeric_limits<int>::min();
    int maxAdvance = std::numeric_limits<int>::min();
    for (const auto& line : lines) maxIndexAndAdvance(line->getRecords(), maxIndex, maxAdvance);
    writeGlyphBits(fob, maxIndex, maxAdvance);
    for (const auto& line : lines) line->write(fob);
    fob.writeByte(0);
}

}  // namespace flash
