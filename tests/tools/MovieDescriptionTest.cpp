/*
 * Compiles movie descriptions into movie bytes with moviedesc::compile, giving it the
 * description's folder for files, the built font folder and the script compiler as a callback.
 * Each result is then checked one of three ways: played in MoviePlayer while pixels and trace
 * lines are sampled, parsed by SwfCheck, or parsed back by the library and processed as a template
 * before playing. The last test feeds broken descriptions and checks that each error names its
 * file and place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildDir.h"
#include "MovieDescription.h"
#include "flash/api/FlashFile.h"
#include "flash/util/Context.h"
#include "flash/util/FlashBuffer.h"
#include "flash/util/FlashOutput.h"
#include "support/InstallDir.h"
#include "support/JpegMaker.h"
#include "support/MoviePlayer.h"
#include "support/SwfCheck.h"
#include "tools/ascompiler/AsCompiler.h"

namespace {

namespace fs = std::filesystem;

// Files that a description names, such as photo.jpg or bad.as, are looked up under baseDir, so
// each test writes its files into the folder it passes here.
moviedesc::Options options(const fs::path& base) {
    moviedesc::Options o;
    o.baseDir = base.string();
    o.fontDir = (fs::path(VELUMO_BUILD_DIR) / "system/fonts").string();
    // Errors from the script compiler carry the name it is given, which is why a bad inline code
    // line reports both the description's position and a position inside the code.
    o.compileScript = [](std::string_view source, const std::string& name) {
        return ascompiler::compile(source, name);
    };
    return o;
}

struct TempDir {
    // The folder is named by process id, and any leftover from an earlier run with the same id is
    // removed first; the tests in one process make their folders one at a time, so they never
    // share one.
    TempDir() : path(fs::temp_directory_path() / ("moviedesc-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path path;
};

// One movie with every kind of symbol; each sits at a known place on a white stage.
constexpr const char* kEveryKind = R"(
stage: {width: 200, height: 160, rate: 24, background: "#ffffff", template: false}
fonts:
  sans: {file: LiberationSans-Regular.fft}
  device: {device: _sans}
symbols:
  box: {kind: shape, parts: [{rect: [10, 10, 40, 30], fill: "#ff0000"}]}
  rounded: {kind: shape, parts: [{rect: [60, 10, 40, 30], radius: 12, fill: "#00ff00"}]}
  oval: {kind: shape, parts: [{ellipse: [130, 25, 20, 15], fill: "#0000ff", stroke: [2, "#000000"]}]}
  triangle: {kind: shape, parts: [{polygon: [160, 10, 190, 10, 160, 40], fill: "#ffff00"}]}
  ramp:
    kind: shape
    parts: [{rect: [10, 50, 60, 20], fill: {linear: [[0, "#000000"], [255, "#ffffff"]]}}]
  glow:
    kind: shape
    parts: [{circle: [110, 60, 15], fill: {radial: [[0, "#ffffff"], [255, "#000000"]]}}]
  stroke: {kind: shape, parts: [{line: [140, 55, 190, 55], stroke: [6, "#ff00ff"]}]}
  ring: {kind: shape, parts: [{circle: [187, 146, 12], hole: 6, fill: "#008080"}]}
  photo: {kind: bitmap, file: photo.jpg}
  title: {kind: text, text: "HI", font: sans, size: 30, color: "#000080"}
  caption:
    kind: field
    font: sans
    size: 30
    color: "#008000"
    width: 60
    height: 40
    variable: captiontext
    text: "WW"
  note: {kind: field, font: device, size: 16, color: "#804000", width: 60, height: 22, text: "Abc"}
  window: {kind: shape, parts: [{rect: [10, 120, 20, 20], fill: "#000000"}]}
  wall: {kind: shape, parts: [{rect: [0, 110, 70, 50], fill: "#00ffff"}]}
  dot:
    kind: sprite
    export: Dot
    frames:
      - place: [{symbol: box, depth: 1, x: 150, y: 110, scale: 0.5}]
  counter:
    kind: sprite
    frames:
      - label: first
        code: 'trace("frame " + _currentframe);'
      - code: 'stop(); trace("stopped at " + _currentframe);'
  link:
    kind: button
    states:
      - {symbol: box, show: [up, over, down, hit], x: 70, y: 100}
    actions:
      - {on: [release], code: 'getURL("http://example.invalid/page", "_blank");'}
timeline:
  - code: |
      attachMovie("Dot", "dot1", 100);
    place:
      - {symbol: box, depth: 1}
      - {symbol: rounded, depth: 2}
      - {symbol: oval, depth: 3}
      - {symbol: triangle, depth: 4}
      - {symbol: ramp, depth: 5}
      - {symbol: glow, depth: 6}
      - {symbol: stroke, depth: 7}
      - {symbol: photo, depth: 8, x: 150, y: 70, scale: 4}
      - {symbol: title, depth: 9, x: 75, y: 72}
      - {symbol: caption, depth: 10, name: caption, x: 10, y: 70}
      - {symbol: window, depth: 11, mask: 12}
      - {symbol: wall, depth: 12}
      - {symbol: box, depth: 13, x: 130, y: 120, alpha: 50}
      - symbol: counter
        depth: 14
        events:
          load: {code: 'trace("loaded");'}
          mouseDown: {code: 'trace("down " + _root._xmouse);'}
      - {symbol: link, depth: 15}
      - {symbol: note, depth: 16, x: 35, y: 141}
      - {symbol: ring, depth: 17}
)";

}  // namespace

TEST(MovieDescription, EveryKindOfSymbolIsShownWhereItIsDescribed) {
    TempDir dir;
    // The photo symbol names photo.jpg relative to baseDir, so the picture must be written before
    // compiling.
    dir.write("photo.jpg", velumo_test::makeJpeg(8, 8));
    const auto swf = moviedesc::compile(kEveryKind, "every.yaml", options(dir.path));
    // The shot is taken before any mouse input. The point 100,125 lies on the button's box (box
    // 10..50 by 10..40, moved by 70,100, covers 80..120 by 110..140), so the click sets off its
    // release action, and the counter's mouseDown event traces "down 100".
    const PlayResult r =
        MoviePlayer::instance().play(swf, {PlayStep::wait(300), PlayStep::shot(), PlayStep::mouseMove(100, 125),
                                           PlayStep::wait(100), PlayStep::click(100, 125), PlayStep::wait(300)});
    ASSERT_EQ(r.shots.size(), 1u) << r.describe();
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    const Image& s = r.shots[0];

    struct Point {
        const char* what;
        int x, y;
        uint32_t rgb;
        int tolerance;
    };
    // Worked examples: the half-transparent box, moved by 130,120, covers 140..180 by 130..160, so
    // 150,150 is red at half alpha over white, 0xFF8080. The ring's points 196 and 178 lie 9 from
    // its centre, between the hole's 6 and the outer 12, while the centre itself falls in the
    // hole.
    const Point points[] = {
        {"rectangle", 30, 25, 0xFF0000, 4},
        {"rounded rectangle", 80, 25, 0x00FF00, 4},
        {"rounded corner left out", 61, 11, 0xFFFFFF, 4},
        {"ellipse", 130, 25, 0x0000FF, 4},
        {"ellipse outline", 130, 10, 0x000000, 60},
        {"outside the ellipse", 113, 12, 0xFFFFFF, 4},
        {"triangle", 165, 15, 0xFFFF00, 4},
        {"beside the triangle", 185, 35, 0xFFFFFF, 4},
        {"linear gradient, dark end", 12, 60, 0x000000, 30},
        {"linear gradient, light end", 68, 60, 0xFFFFFF, 30},
        {"linear gradient, middle", 40, 60, 0x808080, 30},
        {"radial gradient, centre", 110, 60, 0xFFFFFF, 40},
        {"line", 165, 55, 0xFF00FF, 4},
        {"bitmap, first pixel, four times", 151, 71, 0x000080, 50},
        {"mask shows the masked shape inside", 20, 130, 0x00FFFF, 4},
        {"mask hides it outside", 50, 115, 0xFFFFFF, 4},
        {"half transparent red over white", 150, 150, 0xFF8080, 12},
        {"attached exported sprite", 165, 122, 0xFF0000, 4},
        {"button state", 90, 120, 0xFF0000, 4},
        {"ring", 196, 146, 0x008080, 4},
        {"ring, other side", 178, 146, 0x008080, 4},
        {"ring's hole", 187, 146, 0xFFFFFF, 4},
    };
    // Outlines and gradients get wider tolerances because edge smoothing and colour ramps do not
    // hit exact values; a failure prints the pixel that was actually found.
    for (const Point& p : points)
        EXPECT_LE(s.distance(p.x, p.y, p.rgb), p.tolerance)
            << p.what << " at " << p.x << "," << p.y << ": " << std::hex << s.pixel(p.x, p.y);

    // Texts: ink of their colour inside their boxes, none outside.
    auto inkIn = [&](int x0, int y0, int x1, int y1, uint32_t rgb) {
        // Counts pixels within distance 60 of the colour, so edge-smoothed ink at the edge of a
        // glyph still counts.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += s.distance(x, y, rgb) < 60;
        return n;
    };
    EXPECT_GT(inkIn(75, 72, 125, 110, 0x000080), 40) << "static text";
    EXPECT_GT(inkIn(10, 70, 70, 110, 0x008000), 40) << "text field";
    EXPECT_GT(inkIn(35, 141, 95, 160, 0x804000), 10) << "text field in a device font";
    // All of the field's green ink on the stage minus the green inside its box must be zero, so
    // the field draws nowhere outside its own box.
    EXPECT_EQ(inkIn(0, 0, 200, 160, 0x008000) - inkIn(10, 70, 70, 110, 0x008000), 0);

    // Frame scripts, labels and clip events ran; the button's action asked for its address.
    auto at = [&](const std::string& line) {
        // Gives the index of the first matching line, or the trace's size when it is missing, so
        // "less than count" means the line was traced.
        return std::find(r.trace.begin(), r.trace.end(), line) - r.trace.begin();
    };
    const long count = static_cast<long>(r.trace.size());
    EXPECT_LT(at("loaded"), count) << r.describe();
    // The counter sprite ran its first frame's script before stopping in its second frame.
    EXPECT_LT(at("frame 1"), at("stopped at 2")) << r.describe();
    EXPECT_LT(at("stopped at 2"), count) << r.describe();
    EXPECT_LT(at("down 100"), count) << r.describe();
    ASSERT_EQ(r.opened.size(), 1u) << r.describe();
    EXPECT_EQ(r.opened[0].url, "http://example.invalid/page");
    EXPECT_EQ(r.opened[0].target, "_blank");
}

// A template keeps its "{name}" texts and carries the template mark, which the library reads.
TEST(MovieDescription, ATemplateIsAVersion5MovieThatAnIndependentParserReads) {
    TempDir dir;
    // Two frames of an MPEG-1 layer III sound, 128 kbit/s at 44.1 kHz, silent.
    std::vector<uint8_t> frame(417, 0);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90;
    // The sound file is two copies of the same frame, one after the other.
    std::vector<uint8_t> mp3 = frame;
    mp3.insert(mp3.end(), frame.begin(), frame.end());
    dir.write("click.mp3", mp3);
    const auto swf = moviedesc::compile(R"(
stage: {width: 100, height: 50}
symbols:
  empty: {kind: sprite, frames: [{}]}
  item: {kind: sprite, export: Item, frames: [{place: [{symbol: empty, depth: 3, name: content, cache: true}]}]}
  click: {kind: sound, file: click.mp3, export: Click}
timeline:
  - code: 'x = "{value}";'
    place:
      - {symbol: empty, depth: 1, name: moviearea}
      - {symbol: empty, depth: 2, name: variableholder}
)",
                                        "t.yaml", options(dir.path));
    ASSERT_GT(swf.size(), 8u);
    // Byte 3 of a movie header, after the three signature bytes, is its version, which must be 5
    // here.
    EXPECT_EQ(swf[3], 5);
    const SwfCheck::Result checked = SwfCheck::checkMovie(swf);
    ASSERT_TRUE(checked.ok) << checked.error;
    const auto types = SwfCheck::tagTypes(checked.tags());
    EXPECT_NE(std::find(types.begin(), types.end(), "ExportAssets"), types.end()) << checked.json;
    EXPECT_NE(std::find(types.begin(), types.end(), "DefineSound"), types.end()) << checked.json;
    for (const char* name : {"\"Item\"", "\"Click\""}) EXPECT_NE(checked.json.find(name), std::string::npos) << name;
    // A cached placement: the clip placed, then a PlaceObject3 that only asks to cache it, which
    // version 5 players skip.
    EXPECT_NE(
        checked.json.find(R"("name":"content"},{"type":"PlaceObject","isUpdate":true,"depth":3,"bitmapCache":true})"),
        std::string::npos)
        << checked.json;
    const std::string bytes(swf.begin(), swf.end());
    EXPECT_NE(bytes.find("{value}"), std::string::npos);
    EXPECT_NE(bytes.find(std::string("\xC0\x0C", 2)), std::string::npos) << "the template mark, an empty tag 51";
}

// Texts of a template take their values when the template is processed, in characters the
// template's own text does not hold.
TEST(MovieDescription, ATemplatesStaticTextShowsTheValueOfItsVariable) {
    velumo_test::InstallDir install;
    install.init();
    TempDir dir;
    const auto swt = moviedesc::compile(R"(
stage: {width: 300, height: 60, background: "#ffffff"}
fonts: {sans: {file: LiberationSans-Regular.fft}}
symbols:
  empty: {kind: sprite, frames: [{}]}
  greeting: {kind: text, text: "{who}", font: sans, size: 30, color: "#ff0000"}
timeline:
  - place:
      - {symbol: empty, depth: 1, name: moviearea}
      - {symbol: empty, depth: 2, name: variableholder}
      - {symbol: greeting, depth: 3, x: 10, y: 10}
)",
                                        "t.yaml", options(dir.path));
    // Each call parses the compiled template again, sets "who", processes and regenerates it,
    // plays it, and counts red pixels over the whole 300 by 60 stage; with no shot it returns 0,
    // and the errors expectation explains why.
    auto inkFor = [&](const std::string& who) {
        auto movie = flash::FlashFile::parse("t.swt", flash::FlashBuffer(swt));
        EXPECT_TRUE(movie->isTemplate());
        flash::StandardContext context;
        context.setValue("who", who);
        movie->processFile(&context);
        const auto swf = movie->generate()->toBytes();
        const PlayResult r = MoviePlayer::instance().play(swf, {PlayStep::wait(100), PlayStep::shot()});
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        int n = 0;
        if (r.shots.empty()) return n;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 300; ++x) n += r.shots[0].distance(x, y, 0xFF0000) < 60;
        return n;
    };
    // The greeting's own text is "{who}", so the W in the next two calls is not in its text and
    // must be supplied when the template is processed.
    const int none = inkFor("");
    const int one = inkFor("W");
    const int many = inkFor("WWWWWW");
    EXPECT_EQ(none, 0);
    EXPECT_GT(one, 30);
    // Six W's must give more than four times the ink of one, which shows the text really grows
    // with the value and does not draw just one glyph.
    EXPECT_GT(many, 4 * one);
}

TEST(MovieDescription, MistakesAreReportedWithTheirPlace) {
    TempDir dir;
    // x = ; has its error at column 5, the ';', and bad.as must report it under its own name
    // rather than the description's.
    std::ofstream(dir.path / "bad.as") << "x = ;\n";
    struct Case {
        const char* text;
        const char* message;  // what the error must say, after "file:"
    };
    // Worked example: in "stage: {width: 0}" the 0 stands at column 16 and the error points there,
    // while for the unknown key the column 9 points at the key itself.
    const Case cases[] = {
        {"stage: {width: 0}\ntimeline: [{}]\n", "d.yaml:1:16: width must lie between 1 and 4000"},
        {"stage: [1\n", "d.yaml:2:1: "},
        {"stage: {colour: 1}\n", "d.yaml:1:9: unknown key \"colour\" in stage"},
        {"timeline: [{place: [{symbol: nothing, depth: 1}]}]\n", "d.yaml:1:30: no symbol named nothing"},
        {"symbols:\n  a: {kind: shape, parts: [{rect: [0, 0, 1, 1], fill: red}]}\ntimeline: [{}]\n",
         "d.yaml:2:55: fill must be a colour written #rrggbb or #rrggbbaa"},
        {"symbols:\n  a: {kind: sprite, frames: [{place: [{symbol: a, depth: 1}]}]}\ntimeline: [{}]\n",
         "d.yaml:2:48: symbol a contains itself"},
        {"stage: {template: true}\ntimeline: [{}]\n", "a template places a sprite named moviearea"},
        {"stage: {template: false}\ntimeline: [{code: 'x = ;'}]\n", "d.yaml:2:19: in this code: d.yaml:1:5:"},
        {"stage: {template: false}\ntimeline: [{script: bad.as}]\n", "bad.as:1:5:"},
        {"stage: {template: false}\ntimeline: [{script: ../x.as}]\n", "script must name a file beside the description"},
        {"fonts: {f: {file: Missing.fft}}\ntimeline: [{}]\n", "d.yaml:1:19: no font file Missing.fft"},
        {"stage: {template: false}\nsymbols:\n  b: {kind: button, states: [{symbol: b, show: [up]}]}\ntimeline: [{}]\n",
         "symbol b contains itself"},
        // Depths are 16-bit in the movie.
        {"stage: {template: false}\nsymbols:\n  e: {kind: sprite, frames: [{}]}\ntimeline: [{place: [{symbol: e, "
         "depth: 65536}]}]\n",
         "depth must lie between 1 and 65535"},
    };
    for (const Case& c : cases) {
        try {
            // Each case is compiled on its own, and its message may appear anywhere in the error's
            // text, so a case can give only the part that matters.
            moviedesc::compile(c.text, "d.yaml", options(dir.path));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const moviedesc::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\nfor: " << c.text;
        }
    }
}
