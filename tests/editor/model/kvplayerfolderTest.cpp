#include "BuildDir.h"
#include "editor/model/kvplayerfolder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "generator/kvutil.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace {

std::string stamp(const std::string& version) {
    return "{\n  \"name\": \"player\",\n  \"version\" : \"" + version + "\",\n  \"license\": \"MIT\"\n}\n";
}

// A shipped player of version 0.6.0 with a script and a core, and an empty page folder.
struct PlayerFolders {
    PlayerFolders(const std::string& script, const std::string& core) {
        std::filesystem::create_directories(shipped);
        std::filesystem::create_directories(page);
        EXPECT_TRUE(kvutil::saveFile(shipped + "package.json", stamp("0.6.0")));
        EXPECT_TRUE(kvutil::saveFile(shipped + "ruffle.js", script));
        EXPECT_TRUE(kvutil::saveFile(shipped + "core.wasm", core));
    }
    velumo_test::TempFolder dir;
    const std::string shipped = dir.path() + "/system/player/", page = dir.path() + "/work/";
};

// A page folder gets the shipped player when it has none, an unstamped one, an older one, or the
// same one broken (a file missing or of another size); it keeps the same one whole, and a newer
// one as it is (numbers compared as numbers).
TEST(kvplayerfolder, pageFolderGetsThePlayerUnlessItHoldsTheSameWholeOrANewerOne) {
    enum Broken { whole, nocore, cutcore };
    struct Case {
        const char* present;  // nullptr: no player folder; "": one without its stamp
        Broken broken;
        bool replaced;
    } cases[] = {{nullptr, whole, true},      {"", whole, true},         {"0.5.9", whole, true},
                 {"0.6", whole, false},       {"0.6.0", whole, false},   {"0.6.0", nocore, true},
                 {"0.6.0", cutcore, true},    {"0.10.0", nocore, false}, {"1.0.0", whole, false},
                 {"0.6.0-beta", whole, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.present ? c.present : "none") + " broken " + std::to_string(c.broken));
        const PlayerFolders folders("new script", "new core");
        const std::string &shipped = folders.shipped, &page = folders.page;
        if (c.present) {
            std::filesystem::create_directories(page + "player");
            ASSERT_TRUE(kvutil::saveFile(page + "player/ruffle.js", "old script"));
            if (c.broken != nocore) {
                ASSERT_TRUE(kvutil::saveFile(page + "player/core.wasm", c.broken ? "old" : "old core"));
            }
            if (*c.present) {
                ASSERT_TRUE(kvutil::saveFile(page + "player/package.json", stamp(c.present)));
            }
        }
        std::string why;
        EXPECT_TRUE(kvplayerfolder::provide(shipped, page, &why)) << why;
        EXPECT_EQ(kvutil::readFileLocal(page + "player/ruffle.js"), c.replaced ? "new script" : "old script");
        if (c.replaced) {
            EXPECT_EQ(kvutil::readFileLocal(page + "player/core.wasm"), "new core");
            EXPECT_EQ(kvplayerfolder::version(page + "player/"), "0.6.0");
        }
        // Nothing of the work is left beside the pages.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(page)) ++entries;
        EXPECT_EQ(entries, c.present || c.replaced ? 1u : 0u);
    }
}

// A disk that fills up halfway through the copy (here a file size limit) leaves the page folder
// as it was, neither a cut file nor a player without its script, and says why; the next copy,
// with room again, puts the whole player in place.
TEST(kvplayerfolder, aCopyCutShortLeavesNoHalfPlayerAndSaysWhy) {
    velumo_test::TempFolder dir;
    const std::string root = dir.path() + "/";
    const std::string shipped = root + "system/player/", page = root + "work/";
    std::filesystem::create_directories(shipped);
    std::filesystem::create_directories(page);
    ASSERT_TRUE(kvutil::saveFile(shipped + "package.json", stamp("0.6.0")));
    ASSERT_TRUE(kvutil::saveFile(shipped + "a.wasm", std::string(256 * 1024, 'w')));
    ASSERT_TRUE(kvutil::saveFile(shipped + "ruffle.js", "script"));

    for (bool hadold : {false, true}) {
        SCOPED_TRACE(hadold ? "over an older player" : "into an empty folder");
        if (hadold) {
            std::filesystem::create_directories(page + "player");
            ASSERT_TRUE(kvutil::saveFile(page + "player/package.json", stamp("0.5.0")));
        }
        std::string why;
        {
            const FileSizeLimit limit(64 * 1024);
            EXPECT_FALSE(kvplayerfolder::provide(shipped, page, &why));
        }
        // The file it stopped at and the system's reason.
        EXPECT_NE(why.find("player/a.wasm: "), std::string::npos) << why;
        EXPECT_TRUE(why.ends_with(std::string("a.wasm: ") + std::strerror(EFBIG))) << why;
        std::vector<std::string> entries;
        for (const auto& e : std::filesystem::directory_iterator(page)) entries.push_back(e.path().filename());
        EXPECT_EQ(entries, hadold ? std::vector<std::string>{"player"} : std::vector<std::string>{});
        if (hadold) {
            EXPECT_EQ(kvplayerfolder::version(page + "player/"), "0.5.0");
        }

        EXPECT_TRUE(kvplayerfolder::provide(shipped, page, &why)) << why;
        EXPECT_EQ(std::filesystem::file_size(page + "player/a.wasm"), 256u * 1024u);
        EXPECT_EQ(kvutil::readFileLocal(page + "player/ruffle.js"), "script");
        std::filesystem::remove_all(page + "player");
    }
}

// A generation killed while it copied the player left its copy, or the old player it had put
// aside, beside the pages; the next one removes them when their process is gone. A copy of a
// process still running, a look-alike holding something else, and a link stay.
TEST(kvplayerfolder, copiesThatKilledGenerationsLeftAreRemoved) {
    const PlayerFolders folders("script", "core");
    const std::string &shipped = folders.shipped, &page = folders.page;
    // A generation killed in the middle of a file (by the file size limit's signal), and so a
    // process that has ended.
    int how = 0;
    const pid_t child = runKilledAtFileSize(
        1, [&] { kvplayerfolder::provide(shipped, page); }, how);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WIFSIGNALED(how) && WTERMSIG(how) == SIGXFSZ) << how;
    const std::string dead = std::to_string(child), alive = std::to_string(::getppid());
    std::vector<std::string> killed;
    for (const auto& e : std::filesystem::directory_iterator(page)) killed.push_back(e.path().filename());
    ASSERT_EQ(killed.size(), 1u);
    ASSERT_TRUE(killed[0].starts_with(".player-new-" + dead + "-")) << killed[0];

    const auto copy = [&](const std::string& name, const std::vector<std::string>& files) {
        std::filesystem::create_directories(page + name);
        for (const std::string& f : files) ASSERT_TRUE(kvutil::saveFile(page + name + "/" + f, "x"));
    };
    copy(".player-new-" + dead + "-0", {"ruffle.js"});               // cut short
    copy(".player-new-" + dead + "-3", {"ruffle.js", "core.wasm"});  // whole, not yet renamed
    copy(".player-old-" + dead + "-1", {"ruffle.js", "package.json", "core.wasm"});
    copy(".player-new-" + alive + "-0", {"ruffle.js"});              // still at work
    copy(".player-new-" + dead + "-4", {"ruffle.js", "notes.txt"});  // not only the player's
    copy(".player-new-" + dead + "-x", {"ruffle.js"});               // not a name of ours
    std::filesystem::create_directory_symlink(shipped, page + ".player-new-" + dead + "-5");

    std::string why;
    ASSERT_TRUE(kvplayerfolder::provide(shipped, page, &why)) << why;
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(page)) entries.push_back(e.path().filename());
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> kept = {".player-new-" + alive + "-0", ".player-new-" + dead + "-4",
                                     ".player-new-" + dead + "-5", ".player-new-" + dead + "-x", "player"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries, kept);
    EXPECT_TRUE(std::filesystem::exists(shipped + "ruffle.js"));
}

TEST(kvplayerfolder, withoutAShippedPlayerNothingIsMade) {
    velumo_test::TempFolder dir;
    const std::string root = dir.path() + "/";
    EXPECT_FALSE(kvplayerfolder::provide(root + "nothing/", root));
    EXPECT_FALSE(std::filesystem::exists(root + "player"));
}

// The build's own copy carries the stamp the pages are compared by.
TEST(kvplayerfolder, shippedPlayerHasItsVersionAndScript) {
    const std::string shipped = std::string(VELUMO_BUILD_DIR) + "/system/player/";
    EXPECT_EQ(kvplayerfolder::version(shipped), "0.6.0");
    EXPECT_TRUE(std::filesystem::is_regular_file(shipped + "ruffle.js"));
}

}  // namespace
