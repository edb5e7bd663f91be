// The descriptor types that make text fields and change the texts and text fields a template
// already holds, so that an effect's designed texts take the user's values.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "flash/api/AlphaColor.h"
#include "flash/api/Color.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Matrix.h"
#include "flash/api/Rect.h"
#include "flash/api/Script.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextField.h"
#include "flash/api/text/TextItem.h"
#include "flash/util/Int32.h"
#include "generator/kvdescriptorpasses.h"
#include "generator/kvstructuredump.h"
#include "generator/kvutil.h"

namespace {

using flash::toTwips;
using flash::wrapAdd;
using flash::wrapDiv;
using flash::wrapMul;

// Walks the definitions of kind T placed in a frame, counted from 0, and hands the n-th one
// (every one for n = -1) with its instance to `change`.
template <class T, class F>
void forEachPlaced(flash::Frame& frame, int n, F&& change) {
    // Only instances whose definition is of kind T advance the count, so n indexes those alone:
    // with a frame holding a Text, a Shape and a Text, forEachPlaced<Text> with n = 1 reaches the
    // third element, and the walk goes on to the end in every case.
    int count = 0;
    for (const auto& element : frame) {
        auto instance = std::dynamic_pointer_cast<flash::Instance>(element);
        if (!instance) continue;
        auto def = std::dynamic_pointer_cast<T>(instance->def);
        if (!def) continue;
        if (n == -1 || count == n) change(*instance, def);
        ++count;
    }
}

}  // namespace

// --- Type 13: a new text field --------------------------------------------------------------

void kvdescriptorpasses::textField(const kvdescriptor& d) {
    const std::optional<std::string> value = valueOf(d);
    // Only an absent value stops here; an empty value still goes on to make a field.
    if (!value) {
        log("log : Found one text field, but it was empty...");
        return;
    }
    log("log : Found one text field : " + *value);
    // The clip is made before the font and size are checked, so it stays in the frame, empty, when
    // the return below is taken.
    const auto clip =
        newClip(d.field(4) ? *pathFrame(d, 4) : *c.insertionframe, d.intField(5), d.field(6) == "1", d.objectname);
    const std::shared_ptr<flash::Font> font = fontFor(d, 1);
    if (!font) log("log : Error! could not find font : " + d.field(1).value_or(""));
    const std::int32_t points = entryFor(tables.sizes, "font size", d, 2);
    const std::int32_t height = toTwips(points);
    if (height == 0) log("log : Error! fontsize was 0 : " + d.field(2).value_or(""));
    // The value is measured even when no field is made.
    g.addToFontMeasureBuffer(*value);
    if (!font || height <= 0) return;

    // A blank goes between adjacent bars, so "a||b" becomes "a| |b" and the tokenizer sees a blank
    // line between the two.
    const std::string text = value->find('|') != std::string::npos ? separateDoublePipes(*value) : *value;
    const std::vector<std::string> lines = kvutil::tokenize(text, "|");
    std::string initText;
    // Every line, the last one included, ends in CR LF: "a|b" gives "a\r\nb\r\n".
    for (const auto& line : lines) initText += line + "\r\n";

    auto field = std::make_shared<flash::TextField>(c.templateText(initText), "text", font, height,
                                                    flash::AlphaColor(0, 0, 0, 255));
    field->setName(d.objectname);
    field->setLayout(alignmentFor(d, 3), 0, 0, 0, 0);
    // The box is the movie's width and points × lines × 25 high with wrapping multiplication: 12
    // points and 2 lines give 600.
    field->setBounds(
        flash::Rect(0, 0, movieWidth(), wrapMul(wrapMul(points, static_cast<std::int32_t>(lines.size())), 25)));

    using TF = flash::TextField;
    // Without field 7 no letter flag is set, so such a field is selectable and not read-only,
    // whereas a field 7 that lacks R and S makes it read-only and unselectable.
    int flags = TF::HAS_LAYOUT | TF::HAS_TEXT | TF::HAS_FONT;
    if (const std::optional<std::string> letters = d.field(7)) {
        if (!hasFlag(letters, 'R', true)) flags |= TF::READ_ONLY;
        if (hasFlag(letters, 'M', true)) flags |= TF::MULTILINE;
        if (!hasFlag(letters, 'S', true)) flags |= TF::NO_SELECT;
        if (hasFlag(letters, 'P', true)) flags |= TF::PASSWORD;
        if (hasFlag(letters, 'O', true)) flags |= TF::USE_OUTLINES;
        if (hasFlag(letters, 'W', true)) flags |= TF::WORD_WRAP;
        // Without a name the field is bound to no variable (an empty name).
        if (hasFlag(letters, 'V', true)) field->setVarName(c.templateText(d.field(8).value_or("")));
    }
    // The letter flags are ORed onto those the field already has, so none set by the constructor
    // is cleared.
    field->setFlags(field->getFlags() | flags);
    clip->newFrame()->addInstance(field, 1, flash::Matrix(), std::nullopt);
    log("log : Text field : " + *value + " added correctly.");
}

// --- Types 11, 17 and 18: changers ------------------------------------------------------------

// The frame a changer's path (field 1) names, with the log lines of its search; none when the
// path is missing or names nothing.
static std::shared_ptr<flash::Frame> changerFrame(const kvgenerate::objectcreation& c, const kvdescriptor& d,
                                                  std::string& log, const std::string& what) {
    // A missing path gives no frame without a search; the found or warning line goes to the shared
    // log either way.
    const std::optional<std::string> path = d.field(1);
    const std::shared_ptr<flash::Frame> frame = path ? kvgenerate::getExistingObjectFrame(*c.movie, *path) : nullptr;
    log += (frame ? "log : Found path to " : "log : Warning, did not find path to ") + what + "...\r\n";
    return frame;
}

void kvdescriptorpasses::textChanger(const kvdescriptor& d) {
    log("log : Found a changer for a text object...");
    // Field 2 picks which placed text in the frame is changed, counted from 0, or all of them with
    // -1.
    if (auto frame = changerFrame(c, d, g.log, "Text Object")) applyTextObjectChanger(frame.get(), d.intField(2), d);
}

void kvdescriptorpasses::textFieldChanger(const kvdescriptor& d) {
    log("log : Found a changer for a dynamic text field object...");
    if (auto frame = changerFrame(c, d, g.log, "Text Field"))
        applyTextFieldObjectChanger(frame.get(), d.intField(2), d);
}

void kvdescriptorpasses::framesChanger(const kvdescriptor& d) {
    log("log : Found a multiple frames dynamic text field or text object changer...");
    const std::optional<std::string> path = d.field(1);
    const std::shared_ptr<flash::Script> clip = path ? kvgenerate::getExistingMovieClip(*c.movie, *path) : nullptr;
    if (!clip) {
        log("log : Warning, did not find path to Text Field or Text...");
        return;
    }
    log("log : Found path to Text Field or Text...");
    log("log : Found " + std::to_string(clip->getFrameCount()) + " frames for modification...");
    const std::optional<std::string> letters = d.field(3);
    if (!letters) return;
    const int n = d.intField(2);
    if (hasFlag(letters, 'I', false)) {
        for (int f = 0; f < clip->getFrameCount(); ++f) applyTextFieldObjectChanger(clip->getFrameAt(f).get(), n, d);
    }
    if (hasFlag(letters, 'O', false)) {
        for (int f = 0; f < clip->getFrameCount(); ++f) applyTextObjectChanger(clip->getFrameAt(f).get(), n, d);
    }
}

void kvdescriptorpasses::applyTextObjectChanger(flash::Frame* frame, int n, const kvdescriptor& d) {
    const std::string letters = d.field(3).value_or("");
    std::optional<std::string> text;
    std::shared_ptr<flash::Font> font;
    std::optional<int> color, height, alignment;
    bool fix = false;
    bool mm = false;
    // Each letter that takes a value reads the next field from 4 on, in the order of the letters:
    // "TFS" reads T from 4, F from 5 and S from 6, while X and M read none.
    int k = 4;
    for (const char letter : letters) {
        switch (letter) {
            case 'T': {
                const std::optional<std::string> key = d.field(k++);
                // A T whose key has no string entry still uses up its field and leaves the text
                // unchanged.
                const std::string* entry = key ? tables.strings.get(*key) : nullptr;
                if (entry) text = *entry;
                break;
            }
            case 'F': font = fontFor(d, k++); break;
            case 'C': color = entryFor(tables.integers, "integer", d, k++); break;
            case 'S': height = sizeFor(d, k++); break;
            case 'A': alignment = alignmentFor(d, k++); break;
            case 'X': fix = true; break;
            case 'M': mm = true; break;
            default: break;
        }
    }
    boundsrule bounds(mm);
    // Empty letters change nothing and log nothing.
    if (letters.empty()) return;
    if (!frame) {
        log("log : Warning, did not find Text...");
        return;
    }
    int copied = 0;
    // Each matched instance gets a new Text built from copies of the old items; the old definition
    // is left as it was, and only the instance points to the copy.
    forEachPlaced<flash::Text>(*frame, n, [&](flash::Instance& instance, const std::shared_ptr<flash::Text>& old) {
        auto changed = flash::Text::newText();
        changed->setName(old->getName());
        int lastHeight = 0;
        for (const auto& item : old->getTextItems()) {
            if (!item) continue;
            auto copy = item->copy();
            // X wins over T: with both, the item's own text is fixed and the table's text is not
            // used.
            if (fix) {
                copy->text = fixString(item->text.value_or(""));
            } else if (text) {
                // Laid out only when written, after template processing: the value goes in so
                // that processing gives it back as the user typed it.
                copy->text = c.templateText(*text);
            }
            if (font) copy->font = font;
            if (color) copy->color = std::make_shared<flash::Color>(*color);
            if (height) copy->height = *height;
            if (alignment) copy->align = *alignment;
            // Only the last copied item's height counts: 3 items whose last is 240 high give a box
            // 720 high below.
            lastHeight = copy->height;
            changed->addTextItem(std::move(copy));
            // The count is of items, so a matched Text without items still ends in the warning.
            ++copied;
        }
        // The copy gets an identity matrix whatever the old text had.
        changed->setMatrix(flash::Matrix());
        changed->setBounds(flash::Rect(0, 0, kUnboundedWidth,
                                       wrapMul(static_cast<std::int32_t>(changed->getTextItems().size()), lastHeight)));
        instance.def = changed;
    });
    log(copied > 0 ? "log : Text changed properly..." : "log : Warning, did not find Text...");
}

void kvdescriptorpasses::applyTextFieldObjectChanger(flash::Frame* frame, int n, const kvdescriptor& d) {
    const std::string letters = d.field(3).value_or("");
    std::optional<std::string> text, name;
    std::shared_ptr<flash::Font> font;
    std::optional<std::int32_t> size, color, alignment;
    int k = 4;
    const auto failed = [&](char letter) {
        log("log : Error when parsing generator string for dynamic text field changer at : " + std::string(1, letter));
    };
    // A key field whose table has no entry answers none; the letter then leaves its key
    // unconsumed.
    const auto lookup = [&](const auto& table, int at) -> decltype(table.get(std::string())) {
        const std::optional<std::string> key = d.field(at);
        return key ? table.get(*key) : nullptr;
    };
    for (const char letter : letters) {
        switch (letter) {
            // T and V always use up their field, F always uses up its font field but its size
            // field only on a hit, and C and A only on a hit; so with "FC" and no entry for the
            // size key in field 5, C reads field 5 as its own key.
            case 'T':
                if (const std::string* entry = lookup(tables.strings, k)) text = *entry;
                ++k;
                break;
            case 'V':
                if (const std::string* entry = lookup(tables.strings, k)) name = *entry;
                ++k;
                break;
            case 'F': {
                const std::shared_ptr<flash::Font> taken = fontFor(d, k++);
                if (const int* points = lookup(tables.sizes, k)) {
                    font = taken;
                    size = *points;
                    ++k;
                } else {
                    failed(letter);
                }
                break;
            }
            case 'C':
                if (const int* entry = lookup(tables.integers, k)) {
                    color = *entry;
                    ++k;
                } else {
                    failed(letter);
                }
                break;
            case 'A':
                if (const int* entry = lookup(tables.alignments, k)) {
                    alignment = *entry;
                    ++k;
                } else {
                    failed(letter);
                }
                break;
            default: break;
        }
    }
    if (letters.empty()) return;
    if (!frame) {
        log("log : Warning, did not find Text field...");
        return;
    }
    bool changed = false;
    forEachPlaced<flash::TextField>(*frame, n, [&](flash::Instance&, const std::shared_ptr<flash::TextField>& field) {
        // Font and size are only ever set together, by an F whose size key was found.
        if (font && size) {
            // The box keeps its top and width and takes the height of one line of the new font;
            // a font without ascent has no line height to give.
            if (font->ascent != 0) {
                const flash::Rect& r = field->getRect();
                // The line height in points is (leading + ascent + descent) × size / ascent,
                // truncated: leading 0, ascent 800, descent 200 and 12 points give 15, and the box
                // becomes 300 twips high.
                const std::int32_t q =
                    wrapDiv(wrapMul(wrapAdd(wrapAdd(font->leading, font->ascent), font->descent), *size), font->ascent);
                field->setBounds(
                    flash::Rect(r.getXMin(), r.getYMin(), r.getXMax(), wrapAdd(r.getYMin(), wrapMul(20, q))));
            }
            field->setFont(font, toTwips(*size));
        }
        if (color)
            field->setColor(
                flash::AlphaColor(static_cast<int>(0xFF000000u | (static_cast<std::uint32_t>(*color) & 0xFFFFFFu))));
        if (text) field->setInitText(c.templateText(*text));
        if (name) field->setVarName(c.templateText(*name));
        if (alignment) {
            // Only the alignment changes; the field's margins, indent and leading are passed back
            // as they were.
            field->setLayout(*alignment, field->getLeftMargin(), field->getRightMargin(), field->getIndent(),
                             field->getLeading());
        }
        // Set for every matched field, even one that no letter changed.
        changed = true;
    });
    log(changed ? "log : Text Field changed properly..." : "log : Warning, did not find Text field...");
}

// --- Type 19: the structure dump ------------------------------------------------------------

void kvdescriptorpasses::structureDump() {
    log("log : Creating structure file at personal folder...");
    // Without an applet name the text "null" goes in its place.
    kvstructuredump::createStructureDebugFile(g, *c.movie, c.datafolder, g.appletname.value_or("null"));
    log("log : Structure file created...");
}
