/*
 * Turns a YAML movie description into a version 5 movie. build parses the text and Builder::run
 * reads the stage, fonts, symbols and main timeline in that order; compile then writes the bytes,
 * spelling out the template path itself so that every font is written with its layout. Builder
 * keeps state across its methods: a count of visited nodes that caps the work, a frame count
 * shared by all timelines, the font and symbol tables, and the export list that the main
 * timeline's first frame carries. Symbols are built on first use through symbol(), which caches
 * each definition, catches a symbol that contains itself and limits nesting, so a symbol may name
 * one defined after it. Every error is raised as Error, mostly as "file:line:column: message"
 * taken from the node at fault.
 */
#include "MovieDescription.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>

#include "FontFileMaker.h"
#include "flash/api/AlphaColor.h"
#include "flash/api/CXForm.h"
#include "flash/api/CacheAsBitmap.h"
#include "flash/api/ExportAssets.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Matrix.h"
#include "flash/api/Rect.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/api/action/ClipAction.h"
#include "flash/api/action/ClipActions.h"
#include "flash/api/action/DoAction.h"
#include "flash/api/action/Program.h"
#include "flash/api/button/ActionCondition.h"
#include "flash/api/button/Button.h"
#include "flash/api/button/ButtonRecord.h"
#include "flash/api/image/Bitmap.h"
#include "flash/api/shape/FillStyle.h"
#include "flash/api/sound/MP3Sound.h"
#include "flash/api/shape/LineStyle.h"
#include "flash/api/shape/Shape.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextField.h"
#include "flash/api/text/TextItem.h"
#include "flash/parser/MovieHeader.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashBuffer.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

namespace moviedesc {

namespace {

namespace fs = std::filesystem;

// Also caps each single value read through scalar().
constexpr std::size_t kMaxText = 1 << 20;  // bytes of description
// visit counts each time a node is reached, so a YAML alias used many times is paid for each time
// and cannot multiply the work unchecked.
constexpr int kMaxNodes = 200000;          // nodes visited (aliases count each time)
// 40000 pixels are 800000 twips.
constexpr double kMaxCoordinate = 40000;   // pixels, within the 32-bit twips of every record
// Counts the frames of the main timeline and every sprite together, including frames added by
// hold.
constexpr int kMaxFrames = 16000;          // frames of all timelines together
// Depths up to the format's limit: a script's depth d (attachMovie, duplicateMovieClip) is depth
// d + 16384 of the timeline, so a mask placed from 16384 on can cut out clips made at run time.
constexpr int kMaxDepth = 65535;
// The most frames one frame entry can span through hold.
constexpr int kMaxHold = 1000;
constexpr int kMaxSegments = 4096;  // points of one polygon or line
// Limits how deep symbol() may recurse through chains of different symbols.
constexpr int kMaxNesting = 64;     // symbols inside symbols

// The tag that marks a movie as a template; the reader keeps it as a flag, so a movie made from
// this template does not carry it on.
class TemplateMarker : public flash::FlashObject {
public:
    int getTag() const override { return flash::TAG_FLASH_GENERATOR; }
    bool _isConstant() override { return true; }
    // Writes the tag with an empty body.
    void write(flash::FlashOutput& out) override { out.writeTag(flash::TAG_FLASH_GENERATOR, 0); }
};

// A static text of a template. The generator reads a template's text from the GeneratorText tag
// (42) that follows its definition, so that tag carries the runs: box, then for each run its
// font, height, colour and layout attributes and its characters.
class TemplateText : public flash::Text {
public:
    // The generator text tag is written directly after the text definition, which is where the
    // generator looks for it.
    void write(flash::FlashOutput& out) override {
        flash::Text::write(out);
        writeGenText(out);
    }
};

// Clip events of version 5 movies, as bits of the 16-bit event word.
const std::map<std::string, int, std::less<>> kClipEvents = {
    {"load", 0x0001},    {"enterFrame", 0x0002}, {"unload", 0x0004}, {"mouseMove", 0x0008}, {"mouseDown", 0x0010},
    {"mouseUp", 0x0020}, {"keyDown", 0x0040},    {"keyUp", 0x0080},  {"data", 0x0100},
};

// Button transitions, as bits of the condition word.
const std::map<std::string, int, std::less<>> kButtonEvents = {
    {"rollOver", 0x0001}, {"rollOut", 0x0002},  {"press", 0x0004},          {"release", 0x0008},
    {"dragOut", 0x0010},  {"dragOver", 0x0020}, {"releaseOutside", 0x0040},
};

// Each state's value is ORed into the record's state mask in makeButton.
const std::map<std::string, int, std::less<>> kButtonStates = {
    {"up", flash::ButtonRecord::UP},
    {"over", flash::ButtonRecord::OVER},
    {"down", flash::ButtonRecord::DOWN},
    {"hit", flash::ButtonRecord::HIT_TEST},
};

// The value is stored as the text item's align or passed to the field's layout.
const std::map<std::string, int, std::less<>> kAlignments = {{"left", 0}, {"right", 1}, {"center", 2}, {"justify", 3}};

// embedded is set only for fonts read from a .fft file; a device font has a Font object that
// carries just its name.
struct FontEntry {
    std::shared_ptr<flash::Font> font;
    bool embedded = false;
};

// node is kept until the symbol is built. def stays null until then and is the cache afterwards.
// building is true while makeSymbol for this entry is running.
struct SymbolEntry {
    YAML::Node node;
    std::shared_ptr<flash::FlashDef> def;
    bool building = false;
};

class Builder {
public:
    Builder(const std::string& fileName, const Options& options) : fileName(fileName), options(options) {}

    std::shared_ptr<flash::FlashFile> run(const YAML::Node& root);

private:
    [[noreturn]] void fail(const YAML::Node& at, const std::string& message) const {
        const YAML::Mark m = at.IsDefined() ? at.Mark() : YAML::Mark();
        std::ostringstream s;
        s << fileName << ':' << (m.line >= 0 ? m.line + 1 : 1) << ':' << (m.column >= 0 ? m.column + 1 : 1) << ": "
          << message;
        throw Error(s.str());
    }

    void visit(const YAML::Node& at) {
        if (++visited > kMaxNodes) fail(at, "the description is too large");
    }

    // Checks the node's type and that each key is one of `keys`; no key is required here, so
    // callers check the ones they need. The node and each key count as visits.
    void expectMap(const YAML::Node& node, const std::string& what, std::initializer_list<const char*> keys) {
        visit(node);
        if (!node.IsMap()) fail(node, what + " must be a mapping");
        for (const auto& kv : node) {
            visit(kv.first);
            if (!kv.first.IsScalar()) fail(kv.first, "a key must be a name");
            const std::string& key = kv.first.Scalar();
            if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) == keys.end())
                fail(kv.first, "unknown key \"" + key + "\" in " + what);
        }
    }

    // Every scalar read passes through here, so each is counted and capped at kMaxText. The raw
    // text is returned, so a quoted "12" reads the same as 12.
    std::string scalar(const YAML::Node& node, const std::string& what) {
        visit(node);
        if (!node.IsScalar()) fail(node, what + " must be a single value");
        if (node.Scalar().size() > kMaxText) fail(node, what + " is too long");
        return node.Scalar();
    }

    // from_chars accepts no leading '+', so one '+' is skipped first. The whole text must parse:
    // "1.5px" fails because ptr stops before the end. Non-finite results such as "inf" are
    // refused. The range is inclusive on both ends.
    double number(const YAML::Node& node, const std::string& what, double lo, double hi) {
        const std::string s = scalar(node, what);
        double v = 0;
        const char* begin = s.data();
        const char* end = s.data() + s.size();
        if (begin != end && *begin == '+') ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, v);
        if (ec != std::errc() || ptr != end || !std::isfinite(v)) fail(node, what + " must be a number");
        if (v < lo || v > hi) {
            std::ostringstream m;
            m << what << " must lie between " << lo << " and " << hi;
            fail(node, m.str());
        }
        return v;
    }

    // The range is checked on the double first, so no out-of-range value reaches the cast. "3.0"
    // is accepted as 3, while "3.5" fails.
    int integer(const YAML::Node& node, const std::string& what, int lo, int hi) {
        const double v = number(node, what, lo, hi);
        if (v != std::floor(v)) fail(node, what + " must be a whole number");
        return static_cast<int>(v);
    }

    // Only these four lower-case spellings are accepted; "True" or "1" fails.
    bool flag(const YAML::Node& node, const std::string& what) {
        const std::string s = scalar(node, what);
        if (s == "true" || s == "yes") return true;
        if (s == "false" || s == "no") return false;
        fail(node, what + " must be true or false");
    }

    // Pixels times 20, rounded to the nearest twip: 1.26 pixels become 25 twips.
    static int twips(double px) { return static_cast<int>(std::lround(px * 20.0)); }
    int coordinate(const YAML::Node& node, const std::string& what) {
        return twips(number(node, what, -kMaxCoordinate, kMaxCoordinate));
    }

    // Seven characters give an opaque colour from three bytes. Nine give red, green, blue and
    // alpha from the top byte down: "#ff000080" is read as 0xFF000080, which gives r 255, g 0, b 0
    // and a 128. Any non-hex character stops from_chars early, and the check against the end
    // catches that.
    flash::AlphaColor color(const YAML::Node& node, const std::string& what) {
        const std::string s = scalar(node, what);
        unsigned value = 0;
        const bool digits = s.size() == 7 || s.size() == 9;
        if (!digits || s[0] != '#' ||
            std::from_chars(s.data() + 1, s.data() + s.size(), value, 16).ptr != s.data() + s.size())
            fail(node, what + " must be a colour written #rrggbb or #rrggbbaa");
        if (s.size() == 7)
            return flash::AlphaColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                                     static_cast<int>(value & 0xFF));
        return flash::AlphaColor(static_cast<int>(value >> 24), static_cast<int>((value >> 16) & 0xFF),
                                 static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
    }

    // A file named by the description: relative, inside the description's folder.
    std::vector<std::uint8_t> readSourceFile(const YAML::Node& node, const std::string& what) {
        // Refuses an empty or absolute name and any ".." component, then reads the file relative
        // to options.baseDir; "sub/a.png" is allowed. The whole file is read into memory.
        const std::string name = scalar(node, what);
        const fs::path rel(name);
        if (name.empty() || rel.is_absolute() ||
            std::any_of(rel.begin(), rel.end(), [](const fs::path& p) { return p == ".."; }))
            fail(node, what + " must name a file beside the description");
        std::ifstream in(fs::path(options.baseDir) / rel, std::ios::binary);
        if (!in) fail(node, "cannot read " + name);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) fail(node, "cannot read " + name);
        return bytes;
    }

    // An action block from "script: file.as" or "code: ..." in the node.
    std::shared_ptr<flash::Program> actions(const YAML::Node& node, const std::string& what);

    void readStage(const YAML::Node& node);
    void readFonts(const YAML::Node& node);
    const FontEntry& font(const YAML::Node& node);
    std::shared_ptr<flash::FlashDef> symbol(const YAML::Node& nameNode);
    std::shared_ptr<flash::FlashDef> makeSymbol(const std::string& name, const YAML::Node& node);
    std::shared_ptr<flash::FlashDef> makeShape(const YAML::Node& node);
    void addPart(flash::Shape& shape, const YAML::Node& part, flash::Rect& bounds, bool& hasBounds);
    std::shared_ptr<flash::FillStyle> fill(const YAML::Node& node, double x0, double y0, double x1, double y1);
    std::shared_ptr<flash::FlashDef> makeBitmap(const YAML::Node& node);
    std::shared_ptr<flash::FlashDef> makeText(const YAML::Node& node);
    std::shared_ptr<flash::FlashDef> makeField(const YAML::Node& node);
    std::shared_ptr<flash::FlashDef> makeButton(const YAML::Node& node);
    void fillTimeline(flash::Script& script, const YAML::Node& frames, bool isMain);
    std::shared_ptr<flash::Instance> placement(const YAML::Node& node);
    flash::Matrix matrix(const YAML::Node& node);

    std::string fileName;
    const Options& options;
    int visited = 0;
    int frames = 0;
    int nesting = 0;
    std::map<std::string, FontEntry, std::less<>> fonts;
    std::map<std::string, SymbolEntry, std::less<>> symbols;
    std::vector<std::pair<std::string, std::shared_ptr<flash::FlashDef>>> exports;
    std::shared_ptr<flash::FlashFile> file;
};

// With neither key the result is null and the caller decides whether actions are required. A
// script file is named to the compiler by its path under baseDir, and inline code by the
// description's own name, so compiler messages point at the right file.
std::shared_ptr<flash::Program> Builder::actions(const YAML::Node& node, const std::string& what) {
    const YAML::Node script = node["script"];
    const YAML::Node code = node["code"];
    if (script && code) fail(node, what + " takes either script or code, not both");
    if (!script && !code) return nullptr;
    std::string source;
    std::string sourceName;
    if (script) {
        const auto bytes = readSourceFile(script, "script");
        source.assign(bytes.begin(), bytes.end());
        sourceName = (fs::path(options.baseDir) / script.Scalar()).string();
    } else {
        source = scalar(code, "code");
        // Inline code reports its positions in the description's lines.
        sourceName = fileName;
    }
    // Checked after the script file is read, so a missing file is reported before a missing
    // compiler.
    if (!options.compileScript) fail(script ? script : code, "no ActionScript compiler is available");
    std::vector<std::uint8_t> bytes;
    try {
        bytes = options.compileScript(source, sourceName);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        if (script) throw Error(e.what());
        fail(code, std::string("in this code: ") + e.what());
    }
    // The compiled block must end with a zero byte, the End action; an empty result fails as well.
    if (bytes.empty() || bytes.back() != 0) fail(script ? script : code, "the compiled actions do not end with End");
    return std::make_shared<flash::Program>(std::span<const std::uint8_t>(bytes));
}

// Defaults are 550 by 400 pixels at 24 frames a second, and template is true. run passes an empty
// map when there is no stage, so the defaults apply. The rate is stored in 1/256 units: 24 gives
// 6144, and 29.97 gives 7672.
void Builder::readStage(const YAML::Node& node) {
    expectMap(node, "stage", {"width", "height", "rate", "background", "template"});
    const int width = node["width"] ? integer(node["width"], "width", 1, 4000) : 550;
    const int height = node["height"] ? integer(node["height"], "height", 1, 4000) : 400;
    const double rate = node["rate"] ? number(node["rate"], "rate", 1, 120) : 24;
    file->setFrameSize(flash::Rect(0, 0, width * 20, height * 20));
    file->setFrameRate(static_cast<int>(std::lround(rate * 256)));
    if (node["background"])
        file->getMainScript()->setBackgroundColor(
            std::make_shared<flash::SetBackgroundColor>(color(node["background"], "background")));
    // The template flag must be set here, before symbols and timeline are read, because makeText
    // and fillTimeline ask isTemplate.
    file->setTemplate(node["template"] ? flag(node["template"], "template") : true);
}

// Each name maps to exactly one of "file" or "device". A file is a bare .fft name: has_parent_path
// refuses any folder part, and the file must exist in options.fontDir.
void Builder::readFonts(const YAML::Node& node) {
    visit(node);
    if (!node.IsMap()) fail(node, "fonts must be a mapping of names to fonts");
    for (const auto& kv : node) {
        const std::string name = scalar(kv.first, "font name");
        expectMap(kv.second, "font " + name, {"file", "device"});
        FontEntry entry;
        if (kv.second["file"] && kv.second["device"]) fail(kv.second, "a font is either a file or a device font");
        if (const YAML::Node f = kv.second["file"]) {
            const std::string fontFile = scalar(f, "font file");
            const fs::path rel(fontFile);
            if (rel.is_absolute() || rel.has_parent_path() || rel.extension() != ".fft")
                fail(f, "a font file is the name of a converted font (.fft) in the fonts folder");
            const fs::path path = fs::path(options.fontDir) / rel;
            if (!fs::is_regular_file(path)) fail(f, "no font file " + fontFile + " in " + options.fontDir);
            try {
                entry.font = FontFileMaker::readFont(path.string());
            } catch (const std::exception& e) {
                // The reader's own message is replaced by one located at the file node.
                fail(f, "cannot read the font " + fontFile);
            }
            entry.embedded = true;
        } else if (const YAML::Node d = kv.second["device"]) {
            const std::string deviceName = scalar(d, "device font");
            if (deviceName.empty() || deviceName.size() > 255) fail(d, "a device font needs a name");
            entry.font = std::make_shared<flash::Font>();
            entry.font->fontName = deviceName;
        } else {
            fail(kv.second, "a font needs a file or a device name");
        }
        // A name given a second time fails at its second key.
        if (!fonts.emplace(name, entry).second) fail(kv.first, "font " + name + " is defined twice");
    }
}

const FontEntry& Builder::font(const YAML::Node& node) {
    const std::string name = scalar(node, "font");
    const auto it = fonts.find(name);
    if (it == fonts.end()) fail(node, "no font named " + name);
    return it->second;
}

// A cached definition is returned at once. building catches a cycle such as A → B → A on its
// second visit to A. nesting stops chains of different symbols past kMaxNesting.
std::shared_ptr<flash::FlashDef> Builder::symbol(const YAML::Node& nameNode) {
    const std::string name = scalar(nameNode, "symbol");
    const auto it = symbols.find(name);
    if (it == symbols.end()) fail(nameNode, "no symbol named " + name);
    SymbolEntry& entry = it->second;
    if (entry.def) return entry.def;
    if (entry.building) fail(nameNode, "symbol " + name + " contains itself");
    if (nesting >= kMaxNesting) fail(nameNode, "symbols are nested too deeply");
    entry.building = true;
    ++nesting;
    entry.def = makeSymbol(name, entry.node);
    --nesting;
    entry.building = false;
    return entry.def;
}

// The kind is read first so that expectMap can check the keys of that kind. An export is recorded
// only after its definition is built.
std::shared_ptr<flash::FlashDef> Builder::makeSymbol(const std::string& name, const YAML::Node& node) {
    visit(node);
    if (!node.IsMap() || !node["kind"]) fail(node, "symbol " + name + " needs a kind");
    const std::string kind = scalar(node["kind"], "kind");
    std::shared_ptr<flash::FlashDef> def;
    if (kind == "shape") {
        expectMap(node, "a shape", {"kind", "export", "parts"});
        def = makeShape(node);
    } else if (kind == "bitmap") {
        expectMap(node, "a bitmap", {"kind", "export", "file", "smooth"});
        def = makeBitmap(node);
    } else if (kind == "text") {
        expectMap(node, "a text",
                  {"kind", "export", "text", "font", "size", "color", "width", "height", "align", "leading"});
        def = makeText(node);
    } else if (kind == "field") {
        expectMap(
            node, "a field",
            {"kind", "export", "text", "font", "size", "color", "width", "height", "align", "variable", "multiline",
             "wordwrap", "selectable", "editable", "border", "html", "maxlength", "password", "outlines"});
        def = makeField(node);
    } else if (kind == "sprite") {
        expectMap(node, "a sprite", {"kind", "export", "frames"});
        // A sprite gets its own timeline; its frames count towards the shared total, and its
        // labels are checked only within that sprite.
        auto sprite = std::make_shared<flash::Script>(1);
        if (!node["frames"]) fail(node, "a sprite needs frames");
        fillTimeline(*sprite, node["frames"], false);
        def = sprite;
    } else if (kind == "button") {
        expectMap(node, "a button", {"kind", "export", "states", "actions", "menu"});
        def = makeButton(node);
    } else if (kind == "sound") {
        // Played by the Sound object once exported: new Sound().attachSound(name).
        expectMap(node, "a sound", {"kind", "export", "file"});
        // A sound needs an export name because attachSound reaches it by that name.
        if (!node["file"] || !node["export"]) fail(node, "a sound needs a file (MP3) and an export name");
        std::shared_ptr<flash::MP3Sound> sound;
        try {
            sound = flash::MP3Sound::newMP3Sound(flash::FlashBuffer(readSourceFile(node["file"], "sound file")));
        } catch (const flash::QEException& e) {
            fail(node["file"], "cannot read the MP3 sound (" + e.getMessageKey() + ")");
        }
        if (!sound) fail(node["file"], "the file is no MP3 sound");
        def = sound;
    } else {
        fail(node["kind"], "unknown kind " + kind + " (shape, bitmap, text, field, sprite, button or sound)");
    }
    // Exports are kept in build order, which puts nested symbols before the ones that contain
    // them. Names are checked for duplicates by a linear search.
    if (const YAML::Node e = node["export"]) {
        const std::string exported = scalar(e, "export");
        if (exported.empty() || exported.size() > 255) fail(e, "an export needs a name");
        for (const auto& [n, d] : exports)
            if (n == exported) fail(e, "the export name " + exported + " is used twice");
        exports.emplace_back(exported, def);
    }
    return def;
}

// A scalar is a solid colour. A mapping is a gradient with exactly one of linear or radial, fitted
// to the part's box given in pixels by x0, y0, x1, y1.
std::shared_ptr<flash::FillStyle> Builder::fill(const YAML::Node& node, double x0, double y0, double x1, double y1) {
    visit(node);
    if (node.IsScalar()) return flash::FillStyle::newSolid(color(node, "fill"));
    expectMap(node, "a gradient fill", {"linear", "radial", "angle"});
    const bool linear = static_cast<bool>(node["linear"]);
    if (linear == static_cast<bool>(node["radial"])) fail(node, "a gradient is either linear or radial");
    const YAML::Node stopsNode = linear ? node["linear"] : node["radial"];
    visit(stopsNode);
    if (!stopsNode.IsSequence() || stopsNode.size() < 2 || stopsNode.size() > flash::FillStyle::kMaxGradientStops)
        fail(stopsNode, "a gradient has 2 to 8 stops, each [ratio 0-255, colour]");
    std::vector<std::pair<int, flash::AlphaColor>> stops;
    int last = -1;
    for (const auto& stop : stopsNode) {
        visit(stop);
        if (!stop.IsSequence() || stop.size() != 2) fail(stop, "a gradient stop is [ratio 0-255, colour]");
        const int ratio = integer(stop[0], "ratio", 0, 255);
        // Ratios may repeat but not fall; last starts at -1, so the first stop may have any ratio.
        if (ratio < last) fail(stop[0], "gradient ratios must rise");
        last = ratio;
        stops.emplace_back(ratio, color(stop[1], "stop colour"));
    }
    // The gradient square spans -16384..16384 twips; it is fitted to the part's box.
    const double w = std::max(1.0, (x1 - x0) * 20.0);
    const double h = std::max(1.0, (y1 - y0) * 20.0);
    flash::Matrix m;
    if (linear) {
        const double angle = node["angle"] ? number(node["angle"], "angle", -360, 360) * std::numbers::pi / 180.0 : 0.0;
        // Along the angle, the gradient runs across the box's extent in that direction.
        const double c = std::cos(angle), s = std::sin(angle);
        // length is the box's extent along the angle. For a 100 × 50 pixel box (2000 × 1000 twips)
        // at angle 0, length is 2000 and k = 2000 / 32768 ≈ 0.061, so the 32768-twip gradient
        // square spans exactly 2000 twips; at 90° it spans the height, 1000.
        const double length = std::abs(w * c) + std::abs(h * s);
        const double k = std::max(length, 1.0) / 32768.0;
        m.setScaleX(k * c);
        m.setRotateSkew0(k * s);
        m.setRotateSkew1(-k * s);
        m.setScaleY(k * c);
    } else {
        if (node["angle"]) fail(node["angle"], "a radial gradient has no angle");
        // Each axis is scaled on its own, so the radial gradient fills the box as an ellipse.
        m.setScaleX(w / 32768.0);
        m.setScaleY(h / 32768.0);
    }
    // The centre in twips is the midpoint times 20, that is (x0 + x1) * 10: x0 = 10 and x1 = 110
    // give 1200 twips, or 60 pixels.
    m.setTranslateX(static_cast<int>(std::lround((x0 + x1) * 10.0)));
    m.setTranslateY(static_cast<int>(std::lround((y0 + y1) * 10.0)));
    return flash::FillStyle::newGradient(linear ? flash::FillStyle::LINEAR_GRADIENT : flash::FillStyle::RADIAL_GRADIENT,
                                         m, std::move(stops));
}

// Turns one part into an outline added to the shape's records, after selecting its own fill and
// line styles, then widens the shape's bounds by the part's box.
void Builder::addPart(flash::Shape& shape, const YAML::Node& part, flash::Rect& bounds, bool& hasBounds) {
    expectMap(part, "a shape part",
              {"rect", "radius", "ellipse", "circle", "hole", "polygon", "line", "fill", "stroke"});
    int kinds = 0;
    // Exactly one outline key is allowed. radius and hole are modifiers, checked against their
    // outline kind below.
    for (const char* k : {"rect", "ellipse", "circle", "polygon", "line"}) kinds += part[k] ? 1 : 0;
    if (kinds != 1) fail(part, "a shape part is one of rect, ellipse, circle, polygon or line");

    // The outline as points in pixels; curves as (control, anchor) pairs flagged in `curve`.
    std::vector<std::pair<double, double>> pts;
    std::vector<bool> curve;
    bool closed = true;
    auto list = [&](const YAML::Node& n, const char* what, std::size_t count) {
        visit(n);
        if (!n.IsSequence() || n.size() != count)
            fail(n, std::string(what) + " takes " + std::to_string(count) + " numbers");
        std::vector<double> v;
        for (const auto& x : n) v.push_back(number(x, what, -kMaxCoordinate, kMaxCoordinate));
        return v;
    };
    // Each of quarters * 2 steps spans an eighth of a turn and adds a control point and an anchor.
    // The control sits at the middle angle at distance r / cos(step / 2), where the tangents at
    // both ends meet; for π/4 that is about 1.082 r. A turn of -1 runs the opposite way.
    auto arc = [&](double cx, double cy, double rx, double ry, double from, int quarters, int turn = 1) {
        // Eight curves to a full turn keep the outline within a fraction of a pixel.
        const double step = turn * std::numbers::pi / 4;
        for (int i = 0; i < quarters * 2; ++i) {
            const double a0 = from + i * step, a1 = a0 + step, am = (a0 + a1) / 2;
            const double k = 1.0 / std::cos(step / 2);
            pts.emplace_back(cx + rx * k * std::cos(am), cy + ry * k * std::sin(am));
            curve.push_back(true);
            pts.emplace_back(cx + rx * std::cos(a1), cy + ry * std::sin(a1));
            curve.push_back(false);
        }
    };
    if (const YAML::Node r = part["rect"]) {
        const auto v = list(r, "rect [x, y, width, height]", 4);
        if (v[2] < 0 || v[3] < 0) fail(r, "a rectangle's width and height must not be negative");
        const double x = v[0], y = v[1], w = v[2], h = v[3];
        // The radius is capped at half the shorter side: a 100 × 40 rect with radius 30 uses 20.
        const double radius =
            part["radius"] ? std::min(number(part["radius"], "radius", 0, kMaxCoordinate), std::min(w, h) / 2) : 0;
        if (radius <= 0) {
            // Five points, the first repeated, so the closing side is drawn and the area sum below
            // sees a closed path.
            pts = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
            curve.assign(pts.size(), false);
        } else {
            const double pi = std::numbers::pi;
            pts.emplace_back(x + radius, y);
            curve.push_back(false);
            pts.emplace_back(x + w - radius, y);
            curve.push_back(false);
            // The outline runs along the top edge, then turns the corners in order from top right
            // at -π/2. The last arc ends at (x + radius, y), the starting point.
            arc(x + w - radius, y + radius, radius, radius, -pi / 2, 1);
            pts.emplace_back(x + w, y + h - radius);
            curve.push_back(false);
            arc(x + w - radius, y + h - radius, radius, radius, 0, 1);
            pts.emplace_back(x + radius, y + h);
            curve.push_back(false);
            arc(x + radius, y + h - radius, radius, radius, pi / 2, 1);
            pts.emplace_back(x, y + radius);
            curve.push_back(false);
            arc(x + radius, y + radius, radius, radius, pi, 1);
        }
    } else if (part["radius"]) {
        fail(part["radius"], "only a rect takes a radius");
    } else if (const YAML::Node e = part["ellipse"]) {
        const auto v = list(e, "ellipse [centre x, centre y, radius x, radius y]", 4);
        if (v[2] <= 0 || v[3] <= 0) fail(e, "an ellipse's radii must be positive");
        // The ellipse starts at its rightmost point (angle 0), and four quarters of two curves
        // each bring it back there.
        pts.emplace_back(v[0] + v[2], v[1]);
        curve.push_back(false);
        arc(v[0], v[1], v[2], v[3], 0, 4);
    } else if (const YAML::Node c = part["circle"]) {
        const auto v = list(c, "circle [centre x, centre y, radius]", 3);
        if (v[2] <= 0) fail(c, "a circle's radius must be positive");
        pts.emplace_back(v[0] + v[2], v[1]);
        curve.push_back(false);
        arc(v[0], v[1], v[2], v[2], 0, 4);
        if (const YAML::Node h = part["hole"]) {
            // A ring: the inner circle the other way round, joined to the outer one by a line
            // there and back, so the fill lies on the same side of both. What a hole leaves out
            // is never drawn, where a transparent middle would be.
            const double inner = number(h, "hole", 0, v[2]);
            // A hole of 0 adds nothing. Otherwise the path steps in from (cx + r, cy) to (cx +
            // inner, cy), runs the inner circle the other way round, and steps back out.
            if (inner > 0) {
                pts.emplace_back(v[0] + inner, v[1]);
                curve.push_back(false);
                arc(v[0], v[1], inner, inner, 0, 4, -1);
                pts.emplace_back(v[0] + v[2], v[1]);
                curve.push_back(false);
            }
        }
    } else if (part["hole"]) {
        fail(part["hole"], "only a circle takes a hole");
    } else {
        const bool isPolygon = static_cast<bool>(part["polygon"]);
        const YAML::Node p = isPolygon ? part["polygon"] : part["line"];
        visit(p);
        // Points are a flat list of x, y pairs: an even count from 4 up to 2 * kMaxSegments
        // numbers.
        if (!p.IsSequence() || p.size() < 4 || p.size() % 2 != 0 || p.size() > 2 * kMaxSegments)
            fail(p, "points are given as [x1, y1, x2, y2, ...], at least two of them");
        for (std::size_t i = 0; i < p.size(); i += 2) {
            pts.emplace_back(number(p[i], "x", -kMaxCoordinate, kMaxCoordinate),
                             number(p[i + 1], "y", -kMaxCoordinate, kMaxCoordinate));
            curve.push_back(false);
        }
        // A line stays open and cannot take a fill. A polygon is closed by repeating its first
        // point unless it already ends there.
        closed = isPolygon;
        if (closed && pts.front() != pts.back()) {
            pts.push_back(pts.front());
            curve.push_back(false);
        }
    }

    // The box covers every point, control points included, so it can be slightly larger than the
    // drawn curves.
    double x0 = pts[0].first, y0 = pts[0].second, x1 = x0, y1 = y0;
    for (const auto& [x, y] : pts) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }

    std::shared_ptr<flash::FillStyle> fillStyle;
    if (const YAML::Node f = part["fill"]) {
        if (!closed) fail(f, "a line has no fill");
        fillStyle = fill(f, x0, y0, x1, y1);
    }
    std::shared_ptr<flash::LineStyle> lineStyle;
    double half = 0;
    if (const YAML::Node s = part["stroke"]) {
        visit(s);
        if (!s.IsSequence() || s.size() != 2) fail(s, "a stroke is [width, colour]");
        // The width runs from 0.05 to 255 pixels, which is 1 to 5100 twips.
        const double width = number(s[0], "stroke width", 0.05, 255);
        lineStyle = std::make_shared<flash::LineStyle>(twips(width), color(s[1], "stroke colour"));
        half = width / 2;
    }
    if (!fillStyle && !lineStyle) fail(part, "a shape part needs a fill or a stroke");

    // Filled outlines run clockwise on screen, so the fill lies on their right (fill style 1).
    if (closed && fillStyle) {
        // The sum is twice the signed area. With y growing downwards, a positive sum means
        // clockwise on screen: the square (0,0), (1,0), (1,1), (0,1), (0,0) sums to 2 and is kept
        // as it is.
        double area = 0;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i)
            area += pts[i].first * pts[i + 1].second - pts[i + 1].first * pts[i].second;
        if (area < 0) {
            std::reverse(pts.begin(), pts.end());
            // A curve's control point stays between the same two anchors when reversed.
            std::reverse(curve.begin(), curve.end());
        }
    }
    // Each part sets every style afresh. Fill style 0 is set to none each time; a stroke-only part
    // also clears fill style 1, so no fill carries over from the previous part.
    if (fillStyle) {
        shape.setFillStyle0(0);
        shape.setFillStyle1(fillStyle);
    } else {
        shape.setFillStyle0(0);
        shape.setFillStyle1(0);
    }
    if (lineStyle)
        shape.setLineStyle(lineStyle);
    else
        shape.setLineStyle(0);
    shape.moveTo(twips(pts[0].first), twips(pts[0].second));
    for (std::size_t i = 1; i < pts.size(); ++i) {
        // A flagged point is a control point. It is taken together with the next point as the
        // anchor, and i skips past both.
        if (curve[i] && i + 1 < pts.size()) {
            shape.curveTo(twips(pts[i].first), twips(pts[i].second), twips(pts[i + 1].first), twips(pts[i + 1].second));
            ++i;
        } else {
            shape.lineTo(twips(pts[i].first), twips(pts[i].second));
        }
    }

    // The part's box in twips, grown by half the stroke width on each side, is merged into the
    // union of the boxes before it.
    const flash::Rect r(twips(x0 - half), twips(y0 - half), twips(x1 + half), twips(y1 + half));
    if (!hasBounds) {
        bounds = r;
        hasBounds = true;
    } else {
        bounds = flash::Rect(std::min(bounds.getXMin(), r.getXMin()), std::min(bounds.getYMin(), r.getYMin()),
                             std::max(bounds.getXMax(), r.getXMax()), std::max(bounds.getYMax(), r.getYMax()));
    }
}

// Parts are drawn in list order into one shape, whose bounds are the union of their boxes.
std::shared_ptr<flash::FlashDef> Builder::makeShape(const YAML::Node& node) {
    const YAML::Node parts = node["parts"];
    visit(parts);
    if (!parts || !parts.IsSequence() || parts.size() == 0) fail(node, "a shape needs a list of parts");
    auto shape = std::make_shared<flash::Shape>();
    flash::Rect bounds;
    bool hasBounds = false;
    for (const auto& part : parts) addPart(*shape, part, bounds, hasBounds);
    shape->setBounds(bounds);
    return shape;
}

// Reading the width forces a decode, so a damaged image fails here, located at the file node,
// rather than when the movie is written.
std::shared_ptr<flash::FlashDef> Builder::makeBitmap(const YAML::Node& node) {
    if (!node["file"]) fail(node, "a bitmap needs a file");
    std::vector<std::uint8_t> bytes = readSourceFile(node["file"], "bitmap file");
    std::shared_ptr<flash::Bitmap> bitmap;
    try {
        flash::FlashBuffer buffer(std::move(bytes));
        bitmap = flash::Bitmap::newBitmap(buffer);
        if (bitmap) {
            bitmap->getWidth();  // decodes enough to know the size
        }
    } catch (const flash::QEException& e) {
        fail(node["file"], "cannot read the image (" + e.getMessageKey() + ")");
    }
    if (!bitmap) fail(node["file"], "the image is no JPEG, GIF or PNG file");
    // A bitmap is shown through a shape of its size filled with it.
    auto instance = bitmap->newInstance();
    return instance->def;
}

std::shared_ptr<flash::FlashDef> Builder::makeText(const YAML::Node& node) {
    if (!node["text"] || !node["font"]) fail(node, "a text needs text and font");
    const std::string text = scalar(node["text"], "text");
    const FontEntry& f = font(node["font"]);
    // Static texts draw glyphs from the font itself, so a device font is refused.
    if (!f.embedded) fail(node["font"], "a static text needs an embedded font (a font file)");
    const double size = node["size"] ? number(node["size"], "size", 1, 500) : 12;
    const flash::AlphaColor c = node["color"] ? color(node["color"], "color") : flash::AlphaColor::black;
    auto item = std::make_shared<flash::TextItem>(text, f.font, twips(size), std::make_shared<flash::AlphaColor>(c));
    if (const YAML::Node a = node["align"]) {
        const auto it = kAlignments.find(scalar(a, "align"));
        if (it == kAlignments.end()) fail(a, "align is left, right, center or justify");
        item->align = it->second;
    }
    if (node["leading"]) item->linesp = coordinate(node["leading"], "leading");
    // The line count feeds the default height of 1.25 × size per line: size 12 on two lines gives
    // 30 pixels, which is 600 twips.
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    int width = node["width"] ? coordinate(node["width"], "width") : 0;
    // Without a positive width, a non-left alignment or an explicit width of zero or less is
    // refused.
    if (width <= 0 && (item->align != flash::TextItem::ALIGN_LEFT || node["width"]))
        fail(node, "a text that is aligned or given a width needs a positive width");
    // A '{' in the text takes a fixed box of kMaxCoordinate / 4 = 10000 pixels instead of a
    // measured one.
    if (width <= 0 && text.find('{') != std::string::npos) {
        // The generator's value may be longer than the name: a box wide enough not to wrap it.
        width = twips(kMaxCoordinate / 4);
    } else if (width <= 0) {
        // As wide as its longest line (advances are in units of a 1024 em) and a little more.
        long long line = 0, longest = 0;
        // Advances are summed per byte of the text, and a byte missing from the font adds nothing.
        // With size 12 (240 twips), a line whose advances sum to 5120 gives 5120 × 240 / 1024 +
        // 240 = 1440 twips, or 72 pixels, capped at kMaxCoordinate.
        for (const char ch : text) {
            if (ch == '\n') {
                line = 0;
                continue;
            }
            const int index = f.font->getIndex(static_cast<unsigned char>(ch));
            line += index < 0 ? 0 : f.font->getAdvanceValue(index);
            longest = std::max(longest, line);
        }
        width =
            static_cast<int>(std::min<long long>(longest * twips(size) / 1024 + twips(size), twips(kMaxCoordinate)));
    }
    const int height = node["height"] ? coordinate(node["height"], "height") : twips(size * 1.25 * lines);
    // isTemplate was settled by readStage before any symbol is built.
    std::shared_ptr<flash::Text> t = file->isTemplate() ? std::make_shared<TemplateText>() : flash::Text::newText();
    t->addTextItem(item);
    t->setBounds(flash::Rect(0, 0, width, height));
    return t;
}

// Unlike a static text, a field may use a device font. Its default height is 1.25 × size + 4
// pixels: size 12 gives 19 pixels, which is 380 twips.
std::shared_ptr<flash::FlashDef> Builder::makeField(const YAML::Node& node) {
    if (!node["font"]) fail(node, "a field needs a font");
    const FontEntry& f = font(node["font"]);
    const double size = node["size"] ? number(node["size"], "size", 1, 500) : 12;
    const int width = node["width"] ? coordinate(node["width"], "width") : 0;
    if (width <= 0) fail(node, "a field needs a positive width");
    const int height = node["height"] ? coordinate(node["height"], "height") : twips(size * 1.25 + 4);
    if (height <= 0) fail(node, "a field's height must be positive");
    std::optional<std::string> initial;
    if (node["text"]) initial = scalar(node["text"], "text");
    const std::string variable = node["variable"] ? scalar(node["variable"], "variable") : std::string();
    const flash::AlphaColor c = node["color"] ? color(node["color"], "color") : flash::AlphaColor::black;
    auto field = std::make_shared<flash::TextField>(initial, variable, f.font, twips(size), c);
    field->setBounds(flash::Rect(0, 0, width, height));
    int align = 0;
    if (const YAML::Node a = node["align"]) {
        const auto it = kAlignments.find(scalar(a, "align"));
        if (it == kAlignments.end()) fail(a, "align is left, right, center or justify");
        align = it->second;
    }
    field->setLayout(align, 0, 0, 0, 0);
    // A missing key gives the default passed in.
    auto on = [&](const char* key, bool byDefault) { return node[key] ? flag(node[key], key) : byDefault; };
    int flags = field->getFlags();
    const bool editable = on("editable", false);
    if (!editable) flags |= flash::TextField::READ_ONLY;
    // selectable defaults to editable, so a read-only field cannot be selected unless it says
    // selectable: true.
    if (!on("selectable", editable)) flags |= flash::TextField::NO_SELECT;
    if (on("multiline", false)) flags |= flash::TextField::MULTILINE;
    if (on("wordwrap", false)) flags |= flash::TextField::WORD_WRAP;
    if (on("border", false)) flags |= flash::TextField::BORDER;
    if (on("html", false)) flags |= flash::TextField::HTML;
    if (on("password", false)) flags |= flash::TextField::PASSWORD;
    // An embedded font draws anti-aliased outlines that move and scale smoothly. A field whose
    // font the generator replaces by an embedded one asks for outlines with a device font.
    if (on("outlines", f.embedded)) flags |= flash::TextField::USE_OUTLINES;
    field->setFlags(flags);
    if (node["maxlength"]) field->setMaxLength(integer(node["maxlength"], "maxlength", 1, 65535));
    return field;
}

// Each state becomes one record showing a symbol in the states listed under show. Its layer is the
// given depth or one above the previous layer: depths absent, 5, absent give layers 1, 5, 6.
std::shared_ptr<flash::FlashDef> Builder::makeButton(const YAML::Node& node) {
    auto button = std::make_shared<flash::Button2>();
    const YAML::Node states = node["states"];
    visit(states);
    if (!states || !states.IsSequence() || states.size() == 0) fail(node, "a button needs a list of states");
    int layer = 0;
    for (const auto& s : states) {
        expectMap(s, "a button state", {"symbol", "show", "x", "y", "scale", "rotation", "depth"});
        if (!s["symbol"] || !s["show"]) fail(s, "a button state needs symbol and show");
        int mask = 0;
        const YAML::Node show = s["show"];
        visit(show);
        if (!show.IsSequence() || show.size() == 0) fail(show, "show lists the states: up, over, down, hit");
        for (const auto& name : show) {
            const auto it = kButtonStates.find(scalar(name, "state"));
            if (it == kButtonStates.end()) fail(name, "a button state is up, over, down or hit");
            mask |= it->second;
        }
        layer = s["depth"] ? integer(s["depth"], "depth", 1, kMaxDepth) : layer + 1;
        button->addButtonRecord(
            std::make_shared<flash::ButtonRecord>(mask, symbol(s["symbol"]), layer, matrix(s), flash::CXForm()));
    }
    if (const YAML::Node list = node["actions"]) {
        visit(list);
        if (!list.IsSequence()) fail(list, "actions is a list of {on: [events], script or code}");
        for (const auto& a : list) {
            expectMap(a, "a button action", {"on", "script", "code"});
            if (!a["on"]) fail(a, "a button action needs on: [events]");
            int condition = 0;
            const YAML::Node events = a["on"];
            visit(events);
            if (!events.IsSequence() || events.size() == 0) fail(events, "on lists events such as release");
            for (const auto& e : events) {
                const std::string name = scalar(e, "event");
                // "key:c" takes exactly one character; its low 7 bits go to bits 9 and up of the
                // condition. "key:a" gives 0x61 << 9 = 0xC200. Any other "key:" form falls through
                // to the table lookup and fails there.
                if (name.rfind("key:", 0) == 0 && name.size() == 5) {
                    condition |= (static_cast<unsigned char>(name[4]) & 0x7F) << 9;
                    continue;
                }
                const auto it = kButtonEvents.find(name);
                if (it == kButtonEvents.end())
                    fail(e,
                         "a button event is rollOver, rollOut, press, release, releaseOutside, dragOver, dragOut or "
                         "key:<c>");
                condition |= it->second;
            }
            auto program = actions(a, "a button action");
            if (!program) fail(a, "a button action needs script or code");
            button->addActionCondition(std::make_shared<flash::ActionCondition>(condition, program));
        }
    }
    // The track is set only when menu is true.
    if (node["menu"] && flag(node["menu"], "menu")) button->setTrack(1);
    return button;
}

// Scale is applied first, then rotation: scaleX = sx cos, skew0 = sx sin, skew1 = -sy sin, scaleY
// = sy cos. x and y are set only when given.
flash::Matrix Builder::matrix(const YAML::Node& node) {
    flash::Matrix m;
    double sx = 1, sy = 1;
    if (const YAML::Node s = node["scale"]) {
        visit(s);
        if (s.IsSequence()) {
            if (s.size() != 2) fail(s, "scale is one number or [x, y]");
            sx = number(s[0], "scale", -1000, 1000);
            sy = number(s[1], "scale", -1000, 1000);
        } else {
            sx = sy = number(s, "scale", -1000, 1000);
        }
    }
    const double angle =
        node["rotation"] ? number(node["rotation"], "rotation", -360, 360) * std::numbers::pi / 180 : 0;
    const double c = std::cos(angle), s = std::sin(angle);
    m.setScaleX(sx * c);
    m.setRotateSkew0(sx * s);
    m.setRotateSkew1(-sy * s);
    m.setScaleY(sy * c);
    // Rounding noise in the skew terms is zeroed: sin(π) is about 1e-16, so a rotation of 180°
    // writes no skew.
    if (std::abs(m.getRotateSkew0()) < 1e-9) m.setRotateSkew0(0);
    if (std::abs(m.getRotateSkew1()) < 1e-9) m.setRotateSkew1(0);
    if (node["x"]) m.setTranslateX(coordinate(node["x"], "x"));
    if (node["y"]) m.setTranslateY(coordinate(node["y"], "y"));
    return m;
}

// A placement with move: true changes the object already at its depth and needs no symbol. Its
// matrix is set only when a transform key is given, so a move can leave the position alone; a new
// placement always gets a matrix.
std::shared_ptr<flash::Instance> Builder::placement(const YAML::Node& node) {
    expectMap(node, "a placement",
              {"symbol", "depth", "name", "x", "y", "scale", "rotation", "alpha", "mask", "events", "move", "cache"});
    if (!node["depth"]) fail(node, "a placement needs a depth");
    auto instance = std::make_shared<flash::Instance>();
    instance->depth = integer(node["depth"], "depth", 1, kMaxDepth);
    instance->isMove = node["move"] && flag(node["move"], "move");
    if (node["symbol"])
        instance->def = symbol(node["symbol"]);
    else if (!instance->isMove)
        fail(node, "a placement needs a symbol (or move: true)");
    if (!instance->isMove || node["x"] || node["y"] || node["scale"] || node["rotation"])
        instance->matrix = matrix(node);
    if (const YAML::Node n = node["name"]) {
        const std::string name = scalar(n, "name");
        if (name.empty() || name.size() > 255) fail(n, "an instance name must be 1 to 255 characters");
        instance->name = name;
    }
    if (const YAML::Node a = node["alpha"]) {
        flash::CXForm cx;
        cx.setWithAlpha(true);
        cx.setRMul(256);
        cx.setGMul(256);
        cx.setBMul(256);
        // alpha is a percentage, scaled to the 256-based multiplier: 100 gives 256, and 50 gives
        // 128.
        cx.setAMul(static_cast<int>(std::lround(number(a, "alpha", 0, 100) * 2.56)));
        instance->cxform = cx;
    }
    // clip holds the highest depth this placement masks, which must be above its own depth.
    if (const YAML::Node m = node["mask"]) {
        // The placed shape masks the depths above it up to this one.
        const int upTo = integer(m, "mask", 1, kMaxDepth);
        if (upTo <= instance->depth) fail(m, "mask names the highest depth it masks, above its own");
        instance->clip = upTo;
    }
    if (const YAML::Node events = node["events"]) {
        visit(events);
        if (!events.IsMap()) fail(events, "events maps event names to {script or code}");
        // Events need a sprite symbol in the placement itself, so a move without a symbol cannot
        // take events.
        if (!instance->def || !std::dynamic_pointer_cast<flash::Script>(instance->def))
            fail(events, "only a sprite has clip events");
        auto clipActions = std::make_shared<flash::ClipActions>();
        int mask = 0;
        for (const auto& kv : events) {
            const std::string name = scalar(kv.first, "event");
            const auto it = kClipEvents.find(name);
            if (it == kClipEvents.end())
                fail(kv.first,
                     "a clip event is load, enterFrame, unload, mouseMove, mouseDown, mouseUp, keyDown, keyUp or data");
            expectMap(kv.second, "an event", {"script", "code"});
            auto program = actions(kv.second, "an event");
            if (!program) fail(kv.second, "an event needs script or code");
            clipActions->addAction(std::make_shared<flash::ClipAction>(it->second, program));
            mask |= it->second;
        }
        // The mask is the OR of every event given, so it matches the actions added.
        clipActions->setMask(mask);
        instance->actions = clipActions;
    }
    return instance;
}

// Each frame is built in this order: on the main timeline's first frame, the template marker and
// the exports come first; then the label, removals, placements (each followed by its cache tag
// when asked), actions, and finally the empty frames of hold. Because removals come before
// placements, a frame can clear a depth and place something new there.
void Builder::fillTimeline(flash::Script& script, const YAML::Node& list, bool isMain) {
    visit(list);
    if (!list.IsSequence() || list.size() == 0) fail(list, "frames is a list of frames");
    std::set<std::string> labels;
    for (const auto& node : list) {
        expectMap(node, "a frame", {"label", "script", "code", "place", "remove", "hold"});
        if (++frames > kMaxFrames) fail(node, "too many frames");
        auto frame = script.newFrame();
        // newFrame has just run, so a count of 1 marks the first frame.
        if (isMain && script.getFrameCount() == 1) {
            if (file->isTemplate()) frame->addFlashObject(std::make_shared<TemplateMarker>());
            // Before anything else of the first frame, so attachMovie finds them from the start.
            if (!exports.empty()) {
                auto e = std::make_shared<flash::ExportAssets>();
                e->defs.emplace();
                e->names.emplace();
                for (const auto& [name, def] : exports) {
                    e->defs->addElement(def);
                    e->names->addElement(name);
                }
                frame->addFlashObject(e);
            }
        }
        if (const YAML::Node l = node["label"]) {
            const std::string label = scalar(l, "label");
            if (label.empty() || !labels.insert(label).second)
                fail(l, "a label must be given and used once per timeline");
            frame->setName(label);
        }
        if (const YAML::Node r = node["remove"]) {
            visit(r);
            if (!r.IsSequence()) fail(r, "remove lists depths");
            for (const auto& d : r) frame->removeInstance(integer(d, "depth", 1, kMaxDepth));
        }
        if (const YAML::Node p = node["place"]) {
            visit(p);
            if (!p.IsSequence()) fail(p, "place lists placements");
            for (const auto& one : p) {
                auto instance = placement(one);
                frame->addFlashObject(instance);
                if (one["cache"] && flag(one["cache"], "cache"))
                    frame->addFlashObject(std::make_shared<flash::CacheAsBitmap>(instance->depth));
            }
        }
        if (auto program = actions(node, "a frame")) frame->addFlashObject(std::make_shared<flash::DoAction>(program));
        if (const YAML::Node h = node["hold"]) {
            // The frame stays on screen for this many frames.
            const int hold = integer(h, "hold", 1, kMaxHold);
            // hold: 3 adds two empty frames after the one just built, three frames in all.
            for (int i = 1; i < hold; ++i) {
                if (++frames > kMaxFrames) fail(h, "too many frames");
                script.newFrame();
            }
        }
    }
}

// The order matters: the stage sets the template flag, fonts must exist before texts use them, and
// every symbol is registered before any is built so names can refer forwards.
std::shared_ptr<flash::FlashFile> Builder::run(const YAML::Node& root) {
    expectMap(root, "the description", {"stage", "fonts", "symbols", "timeline"});
    file = std::make_shared<flash::FlashFile>();
    file->setVersion(5);
    file->setMainScript(std::make_shared<flash::Script>(1));
    readStage(root["stage"] ? root["stage"] : YAML::Node(YAML::NodeType::Map));
    if (const YAML::Node f = root["fonts"]) readFonts(f);
    if (const YAML::Node s = root["symbols"]) {
        visit(s);
        if (!s.IsMap()) fail(s, "symbols must be a mapping of names to symbols");
        for (const auto& kv : s) {
            const std::string name = scalar(kv.first, "symbol name");
            // Registration runs first over the whole mapping, so building one symbol can reach any
            // other.
            if (!symbols.emplace(name, SymbolEntry{kv.second, nullptr, false}).second)
                fail(kv.first, "symbol " + name + " is defined twice");
        }
        // Every symbol is built, also those only exported.
        for (const auto& kv : s) symbol(kv.first);
    }
    if (!root["timeline"]) fail(root, "the description needs a timeline");
    auto& main = *file->getMainScript();
    fillTimeline(main, root["timeline"], true);

    if (file->isTemplate()) {
        // The generator fills "moviearea" and gives "variableholder" its arrays: both are sprite
        // instances of the first frame.
        for (const char* needed : {"moviearea", "variableholder"}) {
            bool found = false;
            // Only objects of the first frame are searched, and the instance must show a sprite.
            for (const auto& o : *main.getFrameAt(0)) {
                auto instance = std::dynamic_pointer_cast<flash::Instance>(o);
                if (instance && instance->name && *instance->name == needed && instance->isScript()) found = true;
            }
            if (!found)
                fail(root["timeline"], std::string("a template places a sprite named ") + needed +
                                           " in its first frame (or says template: false)");
        }
    }
    return file;
}

}  // namespace

// The size is checked before parsing. YAML errors, whether from parsing or from reading nodes
// while building, become Errors carrying their mark; library errors carry only the file name.
std::shared_ptr<flash::FlashFile> build(std::string_view text, const std::string& fileName, const Options& options) {
    if (text.size() > kMaxText) throw Error(fileName + ":1:1: the description is too large");
    YAML::Node root;
    try {
        root = YAML::Load(std::string(text));
    } catch (const YAML::Exception& e) {
        std::ostringstream s;
        s << fileName << ':' << e.mark.line + 1 << ':' << e.mark.column + 1 << ": " << e.msg;
        throw Error(s.str());
    }
    try {
        return Builder(fileName, options).run(root);
    } catch (const YAML::Exception& e) {
        std::ostringstream s;
        s << fileName << ':' << e.mark.line + 1 << ':' << e.mark.column + 1 << ": " << e.msg;
        throw Error(s.str());
    } catch (const flash::QEException& e) {
        throw Error(fileName + ": " + e.getMessageKey());
    }
}

std::vector<std::uint8_t> compile(std::string_view text, const std::string& fileName, const Options& options) {
    auto file = build(text, fileName, options);
    try {
        // A non-template uses the library's writer. The template path writes header, frame count,
        // background colour and timeline by hand so that fonts keep their layout.
        if (!file->isTemplate()) return file->generate()->toBytes();
        // As the movie writer does, but every font whole: the generator puts other characters
        // into the template's texts and fields.
        flash::FlashOutput out(4096);
        flash::MovieHeader::write(out, file->getVersion(), file->getFrameSize(), file->getFrameRate());
        flash::Script& main = *file->getMainScript();
        out.writeWord(main.getFrameCount());
        flash::FontsCollector fc;
        main.collectFonts(fc);
        for (const auto& fd : fc.getFonts()) fd->setWriteLayout(true);
        // The background colour is written explicitly, before the timeline, because this path
        // writes the movie by hand.
        if (main.getBackgroundColor()) main.getBackgroundColor()->write(out);
        flash::DepsCollector dc(fc);
        main.getTimeline().generate(out, dc);
        out.writeTag(flash::TAG_END, 0);
        flash::MovieHeader::finish(out);
        return out.toBytes();
    } catch (const flash::QEException& e) {
        // Write failures from the library come out as Error, like every other failure.
        throw Error(fileName + ": cannot write the movie: " + e.getMessageKey());
    }
}

}  // namespace moviedesc
