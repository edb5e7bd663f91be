#pragma once
// Shared by the effect tests: the build's system folder, whole files, default projects with some
// of their values changed, generations in a scratch system folder, movies played for screenshots
// and pictures of known colours.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BuildDir.h"
#include "generator/kveffectdata.h"
#include "generator/kvgenerate.h"
#include "generator/kvutil.h"
#include "tools/ascompiler/AsCompiler.h"
#include "support/MoviePlayer.h"

namespace effecttest {

inline const std::filesystem::path kBuildSystem = std::filesystem::path(VELUMO_BUILD_DIR) / "system";

inline std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The effect's default project (the build's templates/<effect>.prm) with each "name=" line of
// the sections changed: a colour's value is decimal in ACTIONSCRIPT and GENERATED, hexadecimal in
// HTML (as the editor writes them), so a key "name@html" gives the HTML section's value in place
// of "name". A line whose new value is `drop` (when given) is taken out.
inline std::string changedProject(const std::string& effect, const std::map<std::string, std::string>& values,
                                  const std::string& drop = {}) {
    const std::string data = *kvutil::readFileLocal((kBuildSystem / "templates" / (effect + ".prm")).string());
    std::string section, out;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find("\r\n", pos);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(pos, end - pos);
        pos = end + 2;
        if (line.starts_with("<")) section = line;
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            const std::string name = line.substr(0, eq);
            auto it = values.find(section == "<HTML>" ? name + "@html" : name);
            if (it == values.end()) it = values.find(name);
            if (it != values.end() && !drop.empty() && it->second == drop) continue;
            if (it != values.end()) line = name + "=" + it->second;
        }
        out += line + "\r\n";
    }
    return out;
}

// Generations as Create Applet makes them, in a scratch system folder: the build's templates (of
// the named effects and the system font movie, or all of them), its default symbol file, the
// shipped messages and properties, and the project folder "out" that holds the project's media
// and what is generated.
class Generation {
public:
    enum class LogCheck { noErrors, noErrorsOrWarnings, any };

    // `name` makes the folder's name unique among the tests running at the same time.
    explicit Generation(const std::string& name, const std::vector<std::string>& effects = {}) {
        namespace fs = std::filesystem;
        root_ = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const char* d : {"bin", "out"}) fs::create_directories(root_ / d);
        if (effects.empty()) {
            fs::copy(kBuildSystem / "templates", root_ / "templates");
        } else {
            fs::create_directories(root_ / "templates");
            fs::copy_file(kBuildSystem / "templates/fontfile.swt", root_ / "templates/fontfile.swt");
            for (const std::string& e : effects)
                fs::copy_file(kBuildSystem / "templates" / (e + ".swt"), root_ / "templates" / (e + ".swt"));
        }
        fs::copy_file(kBuildSystem / "bin/DefaultSymbolFile.swt", root_ / "bin/DefaultSymbolFile.swt");
        fs::copy_file(std::filesystem::path(VELUMO_SOURCE_DIR) / "system/bin/messages.txt", root_ / "bin/messages.txt");
        fs::copy_file(std::filesystem::path(VELUMO_SOURCE_DIR) / "system/qe.properties", root_ / "qe.properties");
    }
    ~Generation() { std::filesystem::remove_all(root_); }
    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;

    // Where the project's media files lie (the editor copies them there).
    std::filesystem::path dataFolder() const { return root_ / "out"; }
    // Puts a file into the project folder under its own name or `as`.
    void addMedia(const std::filesystem::path& from, const std::string& as = {}) const {
        std::filesystem::copy_file(from, dataFolder() / (as.empty() ? from.filename().string() : as),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The generated file; the generation log must hold no error line (nor a warning, when asked;
    // anything, for data that names a missing file).
    std::vector<uint8_t> generate(const std::string& data, LogCheck check = LogCheck::noErrors) const {
        kvgenerate generator;
        const std::string system = root_.string() + "/";
        generator.initGenerator(system, system + "templates/", system + "out/", system + "out/", system + "out/", data,
                                "");
        const std::string name = generator.generateFile();
        if (check != LogCheck::any) {
            EXPECT_EQ(generator.log.find("rror"), std::string::npos) << generator.log;
        }
        if (check == LogCheck::noErrorsOrWarnings) {
            EXPECT_EQ(generator.log.find("arning"), std::string::npos) << generator.log;
        }
        return readAll(dataFolder() / name);
    }

    // The same, and the movie carries the effect data it was made from, which is what reopening
    // the generated file reads.
    std::vector<uint8_t> generateCarrying(const std::string& data, LogCheck check = LogCheck::noErrors) const {
        const std::vector<uint8_t> file = generate(data, check);
        const std::string text(file.begin(), file.end());
        EXPECT_EQ(kveffectdata::embeddedBlock(text, "</GENERATED>"), kveffectdata::embeddedBlock(data, "</GENERATED>"));
        return file;
    }

private:
    std::filesystem::path root_;
};

// The movie with a probe added to the first frame of its main timeline: an empty clip whose
// enterFrame event runs `code` (ActionScript, paths from `_root`) once, on the movie's
// `frame`-th frame, after every clip of the first frame has run its load event. The code
// traces what it reads, so a test sees the values the effect's script computed rather than
// comparing shots of separately made movies, which may lie frames apart.
inline std::vector<uint8_t> withProbe(const std::vector<uint8_t>& swf, const std::string& code, int frame = 3) {
    const std::vector<uint8_t> actions = ascompiler::compile(
        "probeFrame = probeFrame + 1;\nif (probeFrame == " + std::to_string(frame) + ") {\n" + code + "\n}\n",
        "probe.as");
    auto u16 = [](std::vector<uint8_t>& out, unsigned v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](std::vector<uint8_t>& out, uint32_t v) {
        u16(out, v & 0xFFFF);
        u16(out, v >> 16);
    };
    auto tag = [&](std::vector<uint8_t>& out, unsigned code, const std::vector<uint8_t>& body) {
        u16(out, (code << 6) | 0x3F);
        u32(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
    };
    constexpr unsigned kId = 0xFFF0, kDepth = 0xFFF0;
    std::vector<uint8_t> sprite, place, added;
    u16(sprite, kId);
    u16(sprite, 1);
    u16(sprite, 1 << 6);    // ShowFrame
    u16(sprite, 0);         // End
    place.push_back(0x82);  // clip actions, character
    u16(place, kDepth);
    u16(place, kId);
    u16(place, 0);
    u16(place, 0x0002);  // every event: enterFrame (version 5 flags are 16 bits)
    u16(place, 0x0002);
    u32(place, static_cast<uint32_t>(actions.size()));
    place.insert(place.end(), actions.begin(), actions.end());
    u16(place, 0);
    tag(added, 39, sprite);  // DefineSprite
    tag(added, 26, place);   // PlaceObject2

    // Header: "FWS", version, length, the stage rectangle (its bit count first), rate, frames.
    EXPECT_TRUE(swf.size() > 21 && swf[0] == 'F' && swf[1] == 'W' && swf[2] == 'S');
    const size_t rectBits = 5 + 4 * (swf[8] >> 3);
    size_t pos = 8 + (rectBits + 7) / 8 + 4;
    while (pos + 2 <= swf.size()) {
        const unsigned head = swf[pos] | swf[pos + 1] << 8;
        size_t length = head & 0x3F, bodyAt = pos + 2;
        if (length == 0x3F) {
            length = swf[pos + 2] | swf[pos + 3] << 8 | swf[pos + 4] << 16 | size_t(swf[pos + 5]) << 24;
            bodyAt = pos + 6;
        }
        if ((head >> 6) == 1) break;  // the first ShowFrame
        pos = bodyAt + length;
    }
    std::vector<uint8_t> out(swf.begin(), swf.begin() + static_cast<std::ptrdiff_t>(pos));
    out.insert(out.end(), added.begin(), added.end());
    out.insert(out.end(), swf.begin() + static_cast<std::ptrdiff_t>(pos), swf.end());
    const uint32_t size = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return out;
}

// One row of a table of parameter checks: what changes, the values that change it, and what the
// changed project's movie, played, must show.
struct ParameterCase {
    const char* what;
    std::map<std::string, std::string> values;
    std::function<void(const PlayResult&)> check;
};

// Plays the movie: the given steps, then a screenshot at each of the times (milliseconds from
// there); the player reports no error.
inline PlayResult playShots(const std::vector<uint8_t>& swf, const std::vector<int>& times,
                            std::vector<PlayStep> steps = {}) {
    int now = 0;
    for (int t : times) {
        steps.push_back(PlayStep::wait(t - now));
        steps.push_back(PlayStep::shot());
        now = t;
    }
    PlayResult r = MoviePlayer::instance().play(swf, steps);
    EXPECT_EQ(r.shots.size(), times.size());
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    return r;
}

// The player's own warnings (the browser's console may add its own, such as about a sound
// context that an earlier movie closed).
inline std::vector<std::string> playerWarnings(const PlayResult& r) {
    std::vector<std::string> out;
    for (const std::string& w : r.warnings)
        if (w.starts_with("player:")) out.push_back(w);
    return out;
}

// Writes a PNG picture whose pixel (x, y) has the colour `rgb(x, y)` (0xRRGGBB), opaque.
inline void savePicture(const std::filesystem::path& file, int width, int height,
                        const std::function<uint32_t(int x, int y)>& rgb) {
    Image picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = rgb(x, y);
            picture.rgba.insert(picture.rgba.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                                     static_cast<uint8_t>(c), 0xFF});
        }
    picture.savePng(file.string());
}

}  // namespace effecttest
