#include "editor/model/kvplayerfolder.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "generator/kvutil.h"
#include "support/TempFolder.h"

namespace {

std::string stamp(const std::string& version) {
    return "{\n  \"name\": \"player\",\n  \"version\" : \"" + version + "\",\n  \"license\": \"MIT\"\n}\n";
}

// A page folder gets the shipped player when it has none, a broken one or an older one, and
// keeps the one it has when that is the same or newer (numbers compared as numbers).
TEST(kvplayerfolder, pageFolderGetsThePlayerUnlessItHoldsTheSameOrANewerOne) {
    struct Case {
        const char* present;  // nullptr: no player folder; "": one without its stamp
        bool replaced;
    } cases[] = {{nullptr, true},  {"", true},        {"0.5.9", true},  {"0.6", false},
                 {"0.6.0", false}, {"0.10.0", false}, {"1.0.0", false}, {"0.6.0-beta", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present ? c.present : "none");
        velumo_test::TempFolder dir;
        const std::string root = dir.path() + "/";
        const std::string shipped = root + "system/player/", page = root + "work/";
        std::filesystem::create_directories(shipped);
        std::filesystem::create_directories(page);
        ASSERT_TRUE(kvutil::saveFile(shipped + "package.json", stamp("0.6.0")));
        ASSERT_TRUE(kvutil::saveFile(shipped + "ruffle.js", "new script"));
        ASSERT_TRUE(kvutil::saveFile(shipped + "core.wasm", "new core"));
        if (c.present) {
            std::filesystem::create_directories(page + "player");
            ASSERT_TRUE(kvutil::saveFile(page + "player/ruffle.js", "old script"));
            if (*c.present) {
                ASSERT_TRUE(kvutil::saveFile(page + "player/package.json", stamp(c.present)));
            }
        }
        EXPECT_TRUE(kvplayerfolder::provide(shipped, page));
        EXPECT_EQ(kvutil::readFileLocal(page + "player/ruffle.js"), c.replaced ? "new script" : "old script");
        if (c.replaced) {
            EXPECT_EQ(kvutil::readFileLocal(page + "player/core.wasm"), "new core");
            EXPECT_EQ(kvplayerfolder::version(page + "player/"), "0.6.0");
        }
    }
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
