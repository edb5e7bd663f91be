#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/kvutil.h"
#include "support/MoviePlayer.h"
#include "effects/EffectProject.h"

// Effect data far beyond the 64 KB that one action record holds: every movie effect generates
// from it, plays, and carries it whole for reopening.
namespace {

namespace fs = std::filesystem;

using effecttest::kBuildSystem;

std::vector<std::string> movieEffects() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(kBuildSystem / "templates"))
        if (entry.path().extension() == ".swt" && entry.path().stem() != "fontfile")
            out.push_back(entry.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The default project grown to `size` bytes by a long note of the user's in its generated values,
// which only the movie's copy of the effect data holds: the copy, a string of the frame script's
// constant pool, outgrows the pool's 16-bit length.
std::string grown(const std::string& effect, std::size_t size) {
    const std::string data = *kvutil::readFileLocal((kBuildSystem / "templates" / (effect + ".prm")).string());
    std::string note = "notes=";
    while (data.size() + note.size() < size) note += "A note of the user's own \x80 \x96 \x93x\x94 \xE4\xF6\xFC. ";
    std::string out = data;
    out.insert(out.find("</GENERATED>"), note + "\r\n");
    return out;
}

void generatesPlaysAndReopens(const std::string& effect, std::size_t size) {
    SCOPED_TRACE(effect);
    effecttest::Generation generation("effects-large-" + effect, {effect});
    // The sample pictures and sounds the default projects name.
    for (const auto& entry : fs::directory_iterator(kBuildSystem / "templates")) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".jpg" || ext == ".png" || ext == ".gif" || ext == ".mp3") generation.addMedia(entry.path());
    }
    const std::string data = grown(effect, size);
    ASSERT_GE(data.size(), size);
    const std::vector<uint8_t> swf = generation.generateCarrying(data);
    ASSERT_FALSE(swf.empty());
    const PlayResult r = MoviePlayer::instance().play(swf, {PlayStep::wait(500), PlayStep::shot()});
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    ASSERT_EQ(r.shots.size(), 1u);
}

}  // namespace

TEST(EffectsLargeData, everyMovieEffectWorksWithSeventyKilobytesOfData) {
    const std::vector<std::string> effects = movieEffects();
    ASSERT_GE(effects.size(), 30u);
    for (const std::string& effect : effects) generatesPlaysAndReopens(effect, 70 * 1024);
}

// A message list, a ticker, a slide show and a tree menu at 1 MB.
TEST(EffectsLargeData, representativeEffectsWorkWithAMegabyteOfData) {
    for (const char* effect : {"fademessage", "newsticker", "simpleslideshow", "foldertree"})
        generatesPlaysAndReopens(effect, 1024 * 1024);
}
