// The descriptor types that turn parameter values into static texts of the movie, each in a new
// one-frame clip, or into arrays the effect's own script draws itself.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flash/api/AlphaColor.h"
#include "flash/api/Frame.h"
#include "flash/api/Matrix.h"
#include "flash/api/Rect.h"
#include "flash/api/Script.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextItem.h"
#include "flash/api/text/TextLayout.h"
#include "flash/api/text/TextOutline.h"
#include "flash/api/shape/Shape.h"
#include "flash/util/Int32.h"
#include "generator/kvdescriptorpasses.h"
#include "generator/kvutil.h"

namespace {

using flash::toTwips;
using flash::wrapMul;

constexpr const char* kCrLf = "\r\n";

std::shared_ptr<flash::TextItem> item(const std::string& text, const std::shared_ptr<flash::Font>& font,
                                      std::int32_t height, int alignment) {
    auto run = std::make_shared<flash::TextItem>(text, font, height, std::make_shared<flash::AlphaColor>(0, 0, 0, 255));
    run->align = alignment;
    return run;
}

std::shared_ptr<flash::Text> newText(const std::string& name) {
    std::shared_ptr<flash::Text> text = flash::Text::newText();
    text->setName(name);
    return text;
}

void place(flash::Script& clip, const std::shared_ptr<flash::Text>& text) {
    clip.newFrame()->addInstance(text, 1, flash::Matrix(), std::nullopt);
}

}  // namespace

// Searching again from the start after each change, a run of bars gets a blank between every two
// of them; done in one walk, as the repeated search would take quadratic time on a long run.
std::string kvdescriptorpasses::separateDoublePipes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '|' && i + 1 < text.size() && text[i + 1] == '|') out += ' ';
    }
    return out;
}

// The font of a text descriptor, its height in twips, and the error lines when either is
// unusable. A size key without entry ends the object creation.
struct kvdescriptorpasses::textstyle {
    std::shared_ptr<flash::Font> font;
    std::int32_t height = 0;
    bool usable() const { return font && height > 0; }
};

kvdescriptorpasses::textstyle kvdescriptorpasses::styleFor(const kvdescriptor& d, int fontField, int sizeField) {
    textstyle style{fontFor(d, fontField), 0};
    if (!style.font) log("log : Error! could not find font : " + d.field(fontField).value_or(""));
    style.height = sizeFor(d, sizeField);
    if (style.height == 0) log("log : Error! fontsize was 0 : " + d.field(sizeField).value_or(""));
    return style;
}

std::int32_t kvdescriptorpasses::movieWidth() const {
    return toTwips(kvutil::getInteger(g.getGeneratedParameter("width")));
}

std::int32_t kvdescriptorpasses::layOut(flash::Text& text, bool mm, std::int32_t height) {
    text.setBounds(flash::Rect(0, 0, mm ? kUnboundedWidth : movieWidth(), height));
    text.layout();
    const std::int32_t width = text.getRect().getWidth();
    log("log : boundswidth : " + std::to_string(width));
    return width;
}

std::vector<std::string> kvdescriptorpasses::measuredLines(std::string_view value) {
    const std::string text = separateDoublePipes(value);
    log("log : Replaced double pipes...");
    g.addToFontMeasureBuffer(text);
    return kvutil::tokenize(text, "|");
}

void kvdescriptorpasses::textArray(const kvdescriptor& d, const std::vector<std::string>& lines) {
    c.builder.newArray(d.objectname);
    log("log : Found array texts...");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        g.addToFontMeasureBuffer(lines[i]);
        c.builder.setArray(d.objectname, static_cast<int>(i), lines[i]);
    }
}

void kvdescriptorpasses::linesText(flash::Script& clip, const kvdescriptor& d, const textstyle& style,
                                   const std::vector<std::string>& lines, std::string_view ending, int alignField,
                                   bool mm) {
    // A text needs a run to be laid out; an empty value leaves the clip empty rather than
    // ending the object creation for every descriptor after it.
    if (lines.empty()) return;
    const int alignment = alignmentFor(d, alignField);
    auto text = newText(d.objectname);
    for (const auto& line : lines)
        text->addTextItem(item(line + std::string(ending), style.font, style.height, alignment));
    log("log : Added text items to " + d.objectname);
    layOut(*text, mm, wrapMul(style.height, static_cast<std::int32_t>(lines.size())));
    place(clip, text);
}

// Type 2: one text in a new clip of the insertion frame, or an array of its lines.
void kvdescriptorpasses::oneText(const kvdescriptor& d) {
    const std::optional<std::string> flags = d.field(5);
    const bool mm = hasFlag(flags, 'M', true);
    boundsrule bounds(mm);
    const std::optional<std::string> value = valueOf(d);
    if (!value) {
        log("log : Found one text but it was empty...");
        return;
    }
    const auto clip = newClip(*c.insertionframe, 0, false, d.objectname);
    log("log : Found one text : " + *value);
    const textstyle style = styleFor(d, 1, 2);
    const std::vector<std::string> lines = measuredLines(*value);
    if (hasFlag(flags, 'A', true)) {
        textArray(d, lines);
    } else if (style.usable()) {
        linesText(*clip, d, style, lines, d.field(4) == "1" ? "" : kCrLf, 3, mm);
    }
    log("log : Text created correctly...");
}

// Type 6: a text book, one clip per page in the frame a path names, or an array of page arrays.
void kvdescriptorpasses::textBook(const kvdescriptor& d) {
    const std::optional<std::string> flags = d.field(2);
    const bool mm = hasFlag(flags, 'M', false);
    const bool asArray = hasFlag(flags, 'A', false);
    boundsrule bounds(mm);
    const std::optional<std::string> path = d.field(1);
    if (!path) throw kvgenerateerror("The text book " + d.objectname + " names no frame");
    const std::shared_ptr<flash::Frame> frame = kvgenerate::getExistingObjectFrame(*c.movie, *path);
    if (!frame) log("log : insertionframe was null!");
    const std::optional<std::string> value = valueOf(d);
    if (!value) throw kvgenerateerror("The text book " + d.objectname + " has no value");
    const std::vector<std::string> pages = kvutil::tokenize(*value, "|");
    g.addToFontMeasureBuffer(*value);
    log("log : Found " + std::to_string(pages.size()) + " textbook text...");
    if (asArray) c.builder.newArray(d.objectname);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string name = d.objectname + std::to_string(p);
        const std::vector<std::string> lines = kvutil::tokenize(pages[p], "{}");
        if (asArray) {
            c.builder.newArray(name);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                g.addToFontMeasureBuffer(lines[i]);
                c.builder.setArray(name, static_cast<int>(i), lines[i]);
            }
            c.builder.setArrayToVar(d.objectname, static_cast<int>(p), name);
            continue;
        }
        if (!frame) throw kvgenerateerror("The text book " + d.objectname + " names no frame: " + *path);
        const auto clip = newClip(*frame, 0, false, name);
        const textstyle style = styleFor(d, 3, 4);
        if (!style.usable() || lines.empty()) continue;
        const int alignment = alignmentFor(d, 5);
        auto text = newText(name);
        for (const auto& line : lines) {
            text->addTextItem(item(line + kCrLf, style.font, style.height, alignment));
            log("log : Adding text item...");
        }
        // A page's box is the movie's width whatever the flags say.
        text->setBounds(
            flash::Rect(0, 0, movieWidth(), wrapMul(style.height, static_cast<std::int32_t>(lines.size()))));
        text->layout();
        place(*clip, text);
    }
    log("log : Textbook text added correctly...");
}

// Type 8: one clip per line, at consecutive depths.
void kvdescriptorpasses::lineClips(const kvdescriptor& d) {
    const bool mm = d.field(7) == "M";
    boundsrule bounds(mm);
    const textstyle style = styleFor(d, 1, 2);
    if (!style.usable()) return;
    const std::optional<std::string> value = valueOf(d);
    if (!value) throw kvgenerateerror("The line texts " + d.objectname + " have no value");
    const std::vector<std::string> lines = measuredLines(*value);
    const int base = d.intField(5);
    const bool replace = d.field(6) == "1";
    std::shared_ptr<flash::Frame> frame;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!frame) frame = d.field(4) ? pathFrame(d, 4) : c.insertionframe;
        const std::string name = d.objectname + std::to_string(i);
        const auto clip =
            newClip(*frame, static_cast<std::int64_t>(base) + static_cast<std::int64_t>(i), replace, name);
        log("log : Found multiple text : " + lines[i]);
        auto one = newText(name);
        one->addTextItem(item(lines[i], style.font, style.height, alignmentFor(d, 3)));
        layOut(*one, mm, style.height);
        place(*clip, one);
    }
}

// Types 9 and 10: the texts of a menu tree, one clip per entry, or (10 with A) an array of
// alternating entry names and texts. With O (type 10), each entry's text is drawn as outlines
// in a clip the effect's script attaches itself, beside the array or instead of the placed clips.
void kvdescriptorpasses::treeTexts(const kvdescriptor& d, bool withFlags) {
    const std::optional<std::string> flags = withFlags ? d.field(4) : std::nullopt;
    const bool mm = hasFlag(flags, 'M', true);
    std::optional<boundsrule> bounds;
    if (withFlags) bounds.emplace(mm);
    kveffectdata::treeparameters entries = g.getStringParameterForTrees(d.objectname);
    if (hasFlag(flags, 'F', true)) {
        for (auto& name : entries.names)
            if (name.size() > d.objectname.size()) name.erase(d.objectname.size(), 1);
    }
    const textstyle style = withFlags ? styleFor(d, 1, 2) : textstyle{fontFor(d, 1), sizeFor(d, 2)};
    const bool asArray = hasFlag(flags, 'A', true);
    if (hasFlag(flags, 'O', true)) {
        outlineTexts(d, entries, style);
        if (!asArray) {
            // The array's walk below measures the texts; without it they are measured here.
            for (const std::string& value : entries.values) g.addToFontMeasureBuffer(value);
            return;
        }
    }
    if (asArray) {
        c.builder.newArray(d.objectname);
        for (std::size_t j = 0; j < entries.names.size(); ++j) {
            log("log : Found tree texts : " + entries.values[j]);
            g.addToFontMeasureBuffer(entries.values[j]);
            c.builder.setArray(d.objectname, static_cast<int>(2 * j), entries.names[j]);
            c.builder.setArray(d.objectname, static_cast<int>(2 * j + 1), entries.values[j]);
        }
        return;
    }
    if (!withFlags) {
        // Without a font nothing could be drawn, and writing would fail for the whole movie:
        // the clips stay empty. This type logs nothing, not even the missing font.
        for (std::size_t j = 0; j < entries.names.size(); ++j) {
            const auto clip = newClip(*c.insertionframe, 0, false, entries.names[j]);
            if (!style.font) continue;
            // Not laid out here, so template processing substitutes the text: it goes in escaped
            // so that processing gives it back as typed.
            auto text = newText(entries.names[j]);
            text->addTextItem(item(c.templateText(entries.values[j]), style.font, style.height, alignmentFor(d, 3)));
            text->setBounds(flash::Rect(0, 0, movieWidth(), style.height));
            place(*clip, text);
        }
        return;
    }
    if (!style.usable()) return;
    for (std::size_t j = 0; j < entries.names.size(); ++j) {
        const auto clip = newClip(*c.insertionframe, 0, false, entries.names[j]);
        log("log : Found tree texts : " + entries.values[j]);
        g.addToFontMeasureBuffer(entries.values[j]);
        auto text = newText(entries.names[j]);
        text->addTextItem(item(entries.values[j], style.font, style.height, alignmentFor(d, 3)));
        layOut(*text, mm, style.height);
        place(*clip, text);
    }
}

// Type 10 with O. Each entry's text, wrapped at blanks to the movie's width less field 5's margin
// (pixels) on either side, becomes one shape in a one-frame clip exported under the entry's name. A
// player draws a text glyph by glyph but a shape at once, so a column of news costs a fraction.
// Field 6, when given, sets the distance of lines in percent of the size (rounded up to whole
// pixels, as the effects' scripts space their lines); the clip is then as high as its lines at
// that distance, so the script learns the number of lines from its height. The array named by the
// object name and "outlines" lists the clips, so that the script attaches only clips that exist.
void kvdescriptorpasses::outlineTexts(const kvdescriptor& d, const kveffectdata::treeparameters& entries,
                                      const textstyle& style) {
    if (!style.usable()) return;
    static constexpr std::int64_t kLargest = 0x3FFFFFFF;
    const auto clamped = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kLargest));
    };
    const std::int64_t margin = std::clamp(d.intField(5), 0, 10000);
    const std::int32_t width = clamped(std::max<std::int64_t>(toTwips(1), std::int64_t{movieWidth()} - 40 * margin));
    const std::int64_t percent = d.field(6) ? std::clamp(d.intField(6), 0, 1000) : 0;
    const std::int64_t points = style.height / 20;
    const std::int32_t step = clamped((points * percent + 99) / 100 * 20);
    const std::string listed = d.objectname + "outlines";
    c.builder.newArray(listed);
    for (std::size_t j = 0; j < entries.names.size(); ++j) {
        auto text = newText(entries.names[j]);
        auto run = item(entries.values[j], style.font, style.height, alignmentFor(d, 3));
        // The spacing below each line that makes the layout's distance of lines the step.
        if (percent > 0)
            run->linesp = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                std::int64_t{step} - flash::TextLayout::lineHeight(*run), -kLargest, kLargest));
        // Lines break at blanks, as the scripts wrap texts they lay out themselves: a word keeps
        // its quotes and stops.
        run->text = flash::TextLayout::breakAtBlanks(*run, width);
        text->addTextItem(run);
        text->setBounds(flash::Rect(0, 0, width, 0));
        const std::shared_ptr<flash::Shape> shape = flash::outlineText(*text, true);
        if (percent > 0) {
            const auto lines = static_cast<std::int64_t>(text->getLayout()->getLines().size());
            const flash::Rect ink = shape->getShapeBounds();
            shape->setBounds(flash::Rect(std::min(ink.getXMin(), 0), std::min(ink.getYMin(), 0),
                                         std::max(ink.getXMax(), width),
                                         std::max(ink.getYMax(), clamped(lines * step))));
        }
        auto clip = std::make_shared<flash::Script>(1);
        clip->newFrame()->addInstance(shape, 1, flash::Matrix(), std::nullopt);
        exportFromFirstFrame(clip, entries.names[j]);
        c.builder.setArray(listed, static_cast<int>(j), entries.names[j]);
        log("log : Outlined tree text : " + entries.values[j]);
    }
}

// Type 20: one text in a new clip at a path and depth, or an array of its lines.
void kvdescriptorpasses::textAtPath(const kvdescriptor& d) {
    const std::optional<std::string> flags = d.field(4);
    const bool mm = hasFlag(flags, 'M', true);
    boundsrule bounds(mm);
    const std::optional<std::string> value = valueOf(d);
    if (!value) {
        log("log : Found one text but it was empty...");
        return;
    }
    log("log : Found one text : " + *value);
    const std::vector<std::string> lines = measuredLines(*value);
    const std::string ending = hasFlag(flags, 'S', true) ? "" : kCrLf;
    if (hasFlag(flags, 'A', true)) {
        textArray(d, lines);
    } else {
        const auto clip = newClip(*pathFrame(d, 1), d.intField(2), d.field(3) == "1", d.objectname);
        const textstyle style = styleFor(d, 5, 6);
        if (style.usable()) linesText(*clip, d, style, lines, ending, 7, mm);
    }
    log("log : Text created correctly...");
}
