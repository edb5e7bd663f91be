#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effects/EffectProject.h"
#include "flash/api/FlashFile.h"
#include "support/InstallDir.h"

namespace {

// Every template the build makes reads without a line in the library's log: a tag our own
// templates carry is one the library knows, and the user's generation log stays quiet.
TEST(ShippedTemplates, ReadWithoutALogLine) {
    velumo_test::InstallDir install;
    install.init();
    const auto log = install.collectLog();
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(effecttest::kBuildSystem / "templates")) {
        if (entry.path().extension() != ".swt") continue;
        log->lines.clear();
        const auto file = flash::FlashFile::parse(entry.path().string());
        ASSERT_TRUE(file) << entry.path();
        EXPECT_EQ(log->lines, std::vector<std::string>{}) << entry.path();
        ++read;
    }
    EXPECT_GT(read, 30);
}

}  // namespace
