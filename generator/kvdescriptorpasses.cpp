/*
 * Runs the object creation over the generated parameters. Each entry whose name marks a descriptor
 * is parsed, with retired values first swapped for their current form, and a type table sends it
 * to its handler in pass 1, 2 or 3. Pass 1 fills the shared tables with fonts, sizes, alignments,
 * qualities, integers and strings, and later handlers read those tables through the descriptors'
 * key fields. Pass 3 writes alphabet widths into the builder's program and cuts every table font
 * down to the characters of the measure buffer. Failures throw kvgenerateerror, and progress goes
 * to the generator's log string.
 */
#include "generator/kvdescriptorpasses.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <unordered_map>

#include "flash/api/FlashDef.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Matrix.h"
#include "flash/api/Script.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/CodePage.h"
#include "flash/util/Int32.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/Util.h"
#include "generator/kvutil.h"

namespace {

// The names effect data gives the three system fonts, in the order of the system font movie.
constexpr std::array<std::string_view, 3> kSystemFontNames = {"_arial", "_timesroman", "_courier"};

// The element of "alphabetwidths" that holds the width of a whole em: no character code is negative.
constexpr int kAlphabetEmElement = -1;

// Descriptors that earlier releases wrote into saved projects, which the templates of today read
// differently: the menus' caption field and the letters' field now come in several widths, and
// the old changer set only the widest, so every narrower one would show its text in no font at
// all. A project keeps its descriptors; it is generated as its descriptor meant, every width.
struct retireddescriptor {
    std::string_view name;
    std::string_view earlier;
    std::string_view now;
};
constexpr retireddescriptor kRetiredDescriptors[] = {
    {"labelfont_GS", "17;fontsample;0;F;font;fontsize", "17;fontsample;-1;F;font;fontsize"},
    {"letterfont_GS", "17;fontholder.box;0;FC;font;fontsize;textcolor",
     "18;fontholder.box;0;IFC;font;fontsize;textcolor"},
};

// Both the name and the whole value must match exactly and case-sensitively; any other value, even
// one differing by a space, passes through unchanged.
std::string_view meantDescriptor(std::string_view name, std::string_view value) {
    for (const retireddescriptor& r : kRetiredDescriptors)
        if (name == r.name && value == r.earlier) return r.now;
    return value;
}

}  // namespace

kvdescriptorpasses::kvdescriptorpasses(kvgenerate& generator, kvgenerate::objectcreation& creation)
    : g(generator), c(creation) {}

void kvdescriptorpasses::log(std::string_view text) {
    // The log is one growing string, and each line ends with CRLF.
    g.log += text;
    g.log += "\r\n";
}

// --- System fonts -------------------------------------------------------------------------

void kvdescriptorpasses::loadSystemFonts(kvgenerate& generator, kvgenerate::objectcreation& creation) {
    generator.log += "log : Parsing system font file..\r\n";
    std::shared_ptr<flash::FlashFile> fontmovie;
    // A parse failure is logged first and then rethrown as kvgenerateerror, carrying the path and
    // the library's message.
    try {
        fontmovie = flash::FlashFile::parse(generator.fontfilepath);
    } catch (const std::exception& e) {
        generator.log += "log : Parsing system font file failed..\r\n";
        throw kvgenerateerror("The system font file " + generator.fontfilepath + " cannot be read: " + e.what());
    }
    generator.log += "log : Parsing system font file OK..\r\n";
    // Replaces the creation's list as a whole. A movie with fewer than three fonts leaves the
    // later positions missing, and font() reports that only when a parameter names that system
    // font.
    creation.systemfonts = takeSystemFonts(generator, *fontmovie);
}

std::vector<std::shared_ptr<flash::Font>> kvdescriptorpasses::takeSystemFonts(kvgenerate& generator,
                                                                              const flash::FlashFile& fontmovie) {
    std::vector<std::shared_ptr<flash::Font>> fonts;
    const std::shared_ptr<flash::Script>& main = fontmovie.getMainScript();
    // A movie with no main timeline or no frames gives an empty list, not an error.
    if (!main || main->getFrameCount() == 0) return fonts;
    for (const auto& element : *main->getFrameAt(0)) {
        // The check runs before each element is taken, so exactly three elements pass and a fourth
        // fails.
        if (fonts.size() == kSystemFontNames.size())
            throw kvgenerateerror("The system font file holds more than three fonts");
        auto instance = std::dynamic_pointer_cast<flash::Instance>(element);
        if (!instance) throw kvgenerateerror("The system font file holds an element that is no placement");
        flash::FontsCollector collected;
        // An instance without a definition collects no font and therefore fails the check below.
        if (instance->def) instance->def->collectFonts(collected);
        if (collected.getFonts().size() == 0)
            throw kvgenerateerror("The system font file places an object without a font");
        // A copy: cutting changes the font in place, and the one read may be shared through the
        // font cache with later generations.
        std::shared_ptr<flash::Font> font = collected.getFonts().elementAt(0)->getFont()->copy();
        // Emptied so that the copy carries no cutting marks at the start.
        font->optimizedCodeTable.clear();
        generator.log += "log : Found system font : " + font->fontName + "\r\n";
        fonts.push_back(std::move(font));
    }
    return fonts;
}

// --- Passes -------------------------------------------------------------------------------

void kvdescriptorpasses::run() {
    // The passes are three full sweeps in table order. Every pass-1 descriptor is applied before
    // any pass-2 one, so later handlers find the tables filled whatever order the entries come in.
    for (int pass = 1; pass <= 3; ++pass) {
        for (const auto& [name, value] : g.generatedparameters) {
            // The swap happens before parsing, so the type and fields come from the current form
            // of a retired descriptor.
            if (std::optional<kvdescriptor> d = kvdescriptor::parse(name, meantDescriptor(name, value)))
                apply(pass, *d);
        }
    }
}

// Every descriptor type, at its number: the pass that applies it (0: none does) and what it
// builds.
struct kvdescriptorpasses::descriptortype {
    int type;
    int pass;
    void (*apply)(kvdescriptorpasses&, const kvdescriptor&);
};

const kvdescriptorpasses::descriptortype* kvdescriptorpasses::typeOf(int type) {
    using P = kvdescriptorpasses;
    using D = kvdescriptor;
    // Types 19 and 22 ignore the descriptor's fields. Type 22 shares pass 3 with type 14, so
    // whether fonts are cut before or after the alphabet widths are measured follows the entries'
    // order in the store.
    static constexpr descriptortype kTypes[] = {
        {0, 0, nullptr},
        {1, 2, [](P& p, const D& d) { p.images(d); }},
        {2, 2, [](P& p, const D& d) { p.oneText(d); }},
        {3, 1, [](P& p, const D& d) { p.font(d); }},
        {4, 1, [](P& p, const D& d) { p.integerEntry(d, p.tables.sizes, "log : Found font size : "); }},
        {5, 1, [](P& p, const D& d) { p.integerEntry(d, p.tables.alignments, "log : Found text alignment : "); }},
        {6, 2, [](P& p, const D& d) { p.textBook(d); }},
        {7, 2, [](P& p, const D& d) { p.oneImage(d); }},
        {8, 2, [](P& p, const D& d) { p.lineClips(d); }},
        {9, 2, [](P& p, const D& d) { p.treeTexts(d, false); }},
        {10, 2, [](P& p, const D& d) { p.treeTexts(d, true); }},
        {11, 2, [](P& p, const D& d) { p.textChanger(d); }},
        {12, 1, [](P& p, const D& d) { p.compression(d); }},
        {13, 2, [](P& p, const D& d) { p.textField(d); }},
        {14, 3, [](P& p, const D& d) { p.alphabetWidths(d); }},
        {15, 1, [](P& p, const D& d) { p.integerEntry(d, p.tables.integers, "log : Found integer variable : "); }},
        {16, 1, [](P& p, const D& d) { p.stringVariable(d); }},
        {17, 2, [](P& p, const D& d) { p.textFieldChanger(d); }},
        {18, 2, [](P& p, const D& d) { p.framesChanger(d); }},
        {19, 2, [](P& p, const D&) { p.structureDump(); }},
        {20, 2, [](P& p, const D& d) { p.textAtPath(d); }},
        {21, 2, [](P& p, const D& d) { p.sound(d); }},
        {22, 3, [](P& p, const D&) { p.cutFonts(); }},
    };
    // Evaluated at compile time: a row out of place, or a handler without a pass (or a pass
    // without a handler), stops the build.
    static_assert(
        [] {
            for (std::size_t i = 0; i < std::size(kTypes); ++i) {
                const descriptortype& row = kTypes[i];
                if (row.type != static_cast<int>(i) || (row.pass == 0) != (row.apply == nullptr)) return false;
            }
            return true;
        }(),
        "each descriptor type sits at its number, and has a handler exactly when a pass applies it");
    // Negative numbers and numbers past 22 give null, so apply skips them.
    if (type < 0 || static_cast<std::size_t>(type) >= std::size(kTypes)) return nullptr;
    return &kTypes[type];
}

int kvdescriptorpasses::passOf(int type) {
    const descriptortype* t = typeOf(type);
    return t ? t->pass : 0;
}

void kvdescriptorpasses::apply(int pass, const kvdescriptor& d) {
    // run offers each descriptor to all three passes, so printing only in pass 2 gives one console
    // line per descriptor.
    if (pass == 2) std::cout << "Found GS : " << d.entryname << " , " << d.objectname << " , " << d.type << std::endl;
    const descriptortype* t = typeOf(d.type);
    // Type 0 has pass 0, which never equals a running pass, so its null handler is never called.
    if (t && t->pass == pass) t->apply(*this, d);
}

kvdescriptorpasses::boundsrule::boundsrule(bool mm) {
    // This is a process-wide library property. The destructor sets it to false rather than back to
    // its earlier value.
    flash::PropertyManager::setProperty("com.qe.flash.textBoundsMMStyle", mm);
}

kvdescriptorpasses::boundsrule::~boundsrule() {
    flash::PropertyManager::setProperty("com.qe.flash.textBoundsMMStyle", false);
}

bool kvdescriptorpasses::hasFlag(const std::optional<std::string>& flags, char upper, bool anyCase) {
    if (!flags) return false;
    for (const char ch : *flags)
        if (ch == upper || (anyCase && flash::latin1Lower(ch) == flash::latin1Lower(upper))) return true;
    return false;
}

void kvdescriptorpasses::notBuiltYet(const kvdescriptor& d, std::string_view what) {
    log("log : Error, " + std::string(what) + " cannot be generated yet, skipped " + d.objectname + "...");
}

std::optional<std::string> kvdescriptorpasses::valueOf(const kvdescriptor& d) const {
    // Reads the parameter named by the object name, not the descriptor's own value; the result is
    // none when the generator holds no such string.
    return g.getStringParameter(d.objectname);
}

// --- Pass 1 -------------------------------------------------------------------------------

void kvdescriptorpasses::font(const kvdescriptor& d) {
    const std::optional<std::string> value = valueOf(d);
    if (!value) return;
    // Trimmed before comparison, so a value of " _Arial " picks the first system font.
    const std::string name(flash::Util::trim(*value));
    for (std::size_t i = 0; i < kSystemFontNames.size(); ++i) {
        if (!flash::equalsIgnoreLatin1Case(name, kSystemFontNames[i])) continue;
        log("log : Found system font " + std::string(kSystemFontNames[i]) + "...");
        // A system font the movie lacked fails only here, once a parameter asks for it.
        if (i >= c.systemfonts.size() || !c.systemfonts[i])
            throw kvgenerateerror("The system font file holds no font for " + std::string(kSystemFontNames[i]));
        // The shared system font is cleared each time it is taken; several parameters may point at
        // the same font object.
        c.systemfonts[i]->optimizedCodeTable.clear();
        tables.fonts.put(d.objectname, c.systemfonts[i]);
        return;
    }
    // Names of three characters or fewer, empty included, are skipped silently and leave no table
    // entry, so fontFor later answers none for them.
    if (name.size() <= 3) return;
    log("log : Loading font " + name);
    // A font file is named by effect data, so it must stay in the data folder.
    const std::optional<std::string> path = g.datafilepath("font", name);
    if (!path) throw kvgenerateerror("The font name " + name + " is not a plain file name");
    std::shared_ptr<flash::Font> loaded;
    // A linear search by path. An entry is added only when none matched, so each path appears once
    // and parameters naming the same file share one font.
    for (const auto& [file, font] : fontfiles)
        if (file == *path) loaded = font;
    if (!loaded) {
        loaded = flash::FontDef::load(*path, *c.movie);
        if (!loaded) throw kvgenerateerror("The font file " + name + " holds no font");
        loaded->optimizedCodeTable.clear();
        fontfiles.emplace_back(*path, loaded);
    }
    tables.fonts.put(d.objectname, loaded);
    log("log : Loading font " + name + " successful...");
}

void kvdescriptorpasses::integerEntry(const kvdescriptor& d, kvtexttable<int>& table, std::string_view logText) {
    // A missing or malformed value is stored as 0 rather than refused.
    const int number = kvutil::getInteger(valueOf(d));
    table.put(d.objectname, number);
    log(std::string(logText) + std::to_string(number));
}

void kvdescriptorpasses::compression(const kvdescriptor& d) {
    // The ratio is clamped to 1..99 and stored as a quality of 100 minus the ratio: 20 gives 80, a
    // missing value or 0 gives ratio 1 and quality 99, and 150 gives ratio 99 and quality 1.
    const int ratio = std::clamp(kvutil::getInteger(valueOf(d)), 1, 99);
    tables.qualities.put(d.objectname, 100 - ratio);
    log("log : Found compression ratio : " + std::to_string(ratio));
}

void kvdescriptorpasses::stringVariable(const kvdescriptor& d) {
    const std::optional<std::string> value = valueOf(d);
    // Unlike the integer entries, a missing value ends the object creation; an empty string is
    // stored as it is.
    if (!value) throw kvgenerateerror("The string variable " + d.objectname + " has no value");
    tables.strings.put(d.objectname, *value);
    log("log : Found string variable : " + d.objectname + " = " + *value);
}

// --- Table lookups ------------------------------------------------------------------------

std::shared_ptr<flash::Font> kvdescriptorpasses::fontFor(const kvdescriptor& d, int k) const {
    const std::optional<std::string> key = d.field(k);
    // A missing key field and a key without an entry both answer null.
    const auto* font = key ? tables.fonts.get(*key) : nullptr;
    return font ? *font : nullptr;
}

int kvdescriptorpasses::entryFor(const kvtexttable<int>& table, std::string_view what, const kvdescriptor& d,
                                 int k) const {
    const std::optional<std::string> key = d.field(k);
    const int* entry = key ? table.get(*key) : nullptr;
    // The message includes the key only when the field exists.
    if (!entry)
        throw kvgenerateerror("The descriptor " + d.entryname + " names no " + std::string(what) + " entry" +
                              (key ? " : " + *key : std::string()));
    return *entry;
}

int kvdescriptorpasses::sizeFor(const kvdescriptor& d, int k) const {
    // Sizes are kept in points; effect data may hold any 32-bit number.
    return flash::toTwips(entryFor(tables.sizes, "font size", d, k));
}

int kvdescriptorpasses::alignmentFor(const kvdescriptor& d, int k) const {
    return entryFor(tables.alignments, "text alignment", d, k);
}

// --- Pass 3 -------------------------------------------------------------------------------

void kvdescriptorpasses::alphabetWidths(const kvdescriptor& d) {
    // Field 1 is the font key and field 2 is the size key.
    const std::shared_ptr<flash::Font> font = fontFor(d, 1);
    if (!font) {
        log("log : Error! could not find font : " + d.field(1).value_or(""));
        throw kvgenerateerror("The alphabet widths " + d.objectname + " name no font");
    }
    const std::int32_t size = sizeFor(d, 2);
    // A size of 0 is only logged, and measuring goes on with it.
    if (size == 0) log("log : Error! fontsize was 0 : " + d.field(2).value_or(""));

    // Declares a new local array each time, so a second type-14 descriptor starts the array afresh
    // in the program.
    c.builder.newArray("alphabetwidths");
    // Later glyphs with the same code overwrite earlier ones.
    std::unordered_map<int, std::int32_t> widths;
    // Every glyph is measured, whatever the buffer holds, and one glyph that cannot be measured
    // fails the whole descriptor.
    for (int i = 0; i < font->getGlyphCount(); ++i) {
        const std::optional<std::int32_t> width = font->getScaledWidth(i, size);
        if (!width)
            throw kvgenerateerror("The font " + font->fontName +
                                  " has an ascent and descent of 0, so no width can be measured");
        widths[font->codeTable[static_cast<std::size_t>(i)]] = *width;
    }
    // Without a measure buffer, no character element is written and only the em element can be
    // set.
    if (g.fontmeasurebuffer) {
        for (const char ch : *g.fontmeasurebuffer) {
            const int code = static_cast<unsigned char>(ch);
            const auto it = widths.find(code);
            // A character with no glyph in the font gets -1; a character repeated in the buffer
            // rewrites the same element.
            const int width = it == widths.end() ? -1 : static_cast<int>(it->second);
            c.builder.setArray("alphabetwidths", code, width);
            // A player that reads the movie's texts as Unicode gives charCodeAt the character's
            // Unicode code ("\u2026" for the ellipsis at 0x85), so the scripts find the width
            // there too; without it they fall back to a guess and squeeze wide characters.
            const int unicode = codepage::toUnicode(static_cast<unsigned char>(code));
            // A second element is written only when the code page maps the byte to a different
            // code.
            if (unicode != code) c.builder.setArray("alphabetwidths", unicode, width);
        }
    }
    // The widths are shares of the font's height, which against its size differs from font to
    // font (1.11 to 1.18 among the system's fonts), while players lay letters out by the em:
    // the element no character has holds the em's width, so that scripts place letters where
    // the player draws them in any font.
    if (const std::optional<std::int32_t> em = font->getScaledEm(size))
        c.builder.setArray("alphabetwidths", kAlphabetEmElement, *em);
    log("log : Creating alphabet finished...");
}

void kvdescriptorpasses::cutFonts() {
    for (const auto& [key, font] : tables.fonts) {
        log("log : Cutting font size for " + key + "...");
        cutFontSize(font, g.fontmeasurebuffer);
    }
}

std::shared_ptr<flash::Font> kvdescriptorpasses::cutFontSize(std::shared_ptr<flash::Font> font,
                                                             const std::optional<std::string>& text) {
    if (!font) return font;
    // Marks by byte value, so each character of the text stands for one code from 0 to 255.
    std::array<bool, 256> used{};
    if (text)
        for (const char ch : *text) used[static_cast<unsigned char>(ch)] = true;
    // Codes outside 0..255 never count as used, so their glyphs are always marked and their
    // kerning pairs are dropped.
    const auto isUsed = [&](int code) { return code >= 0 && code < 256 && used[static_cast<std::size_t>(code)]; };

    font->optimizedCodeTable.assign(font->codeTable.size(), false);
    // true marks a glyph as not needed: for the text "ab", only the glyphs coded 97 and 98 stay
    // false.
    for (std::size_t i = 0; i < font->codeTable.size(); ++i) font->optimizedCodeTable[i] = !isUsed(font->codeTable[i]);

    // The three kerning tables are read together; a pair is kept only where all three have it.
    const std::size_t pairs =
        std::min({font->kernLeftCodes.size(), font->kernRightCodes.size(), font->kernAdjustment.size()});
    std::vector<int> left, right, adjustment;
    for (std::size_t i = 0; i < pairs; ++i) {
        if (!isUsed(font->kernLeftCodes[i]) || !isUsed(font->kernRightCodes[i])) continue;
        left.push_back(font->kernLeftCodes[i]);
        right.push_back(font->kernRightCodes[i]);
        adjustment.push_back(font->kernAdjustment[i]);
    }
    font->kernLeftCodes = std::move(left);
    font->kernRightCodes = std::move(right);
    font->kernAdjustment = std::move(adjustment);
    return font;
}

std::string kvdescriptorpasses::fixString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) > 0x12) out += ch;
    return out;
}

// --- Places in the movie ------------------------------------------------------------------

std::shared_ptr<flash::Frame> kvdescriptorpasses::pathFrame(const kvdescriptor& d, int k) const {
    const std::optional<std::string> path = d.field(k);
    if (!path) throw kvgenerateerror("The descriptor " + d.entryname + " names no object path");
    // The path is looked up in the movie under construction.
    std::shared_ptr<flash::Frame> frame = kvgenerate::getExistingObjectFrame(*c.movie, *path);
    if (!frame) throw kvgenerateerror("The object path " + *path + " of " + d.entryname + " names no frame");
    return frame;
}

std::shared_ptr<flash::Script> kvdescriptorpasses::newClip(flash::Frame& frame, std::int64_t wanted, bool replace,
                                                           const std::string& name) {
    // The check runs on the 64-bit value before narrowing, so 65536 or -1 fails with the clip's
    // name instead of wrapping.
    if (wanted < 0 || wanted > 0xFFFF)
        throw kvgenerateerror("The depth " + std::to_string(wanted) + " of " + name + " is outside 0 to 65535");
    const int depth = static_cast<int>(wanted);
    auto clip = std::make_shared<flash::Script>(1);
    // Removing first leaves the depth free for the new placement alone.
    if (replace) frame.removeInstance(depth);
    const auto instance = frame.addInstance(clip, depth, flash::Matrix(), std::nullopt);
    // Template processing substitutes instance names: the name goes in so that it comes out as
    // the effect data spells it.
    instance->name = c.templateText(name);
    return clip;
}
