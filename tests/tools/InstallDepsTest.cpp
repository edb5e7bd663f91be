// The set-up script with the package tools replaced by recorders: it installs what is missing,
// and a second run with nothing changed asks the package database nothing (a warm ./run.sh).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeTool(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

class InstallDepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("velumo-install-deps-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        // Every package counts as installed except those listed in "missing".
        writeTool(root / "bin" / "dpkg-query",
                  "echo query >> \"$LOG/calls\"\nshift 2\nfor p in \"$@\"; do\n"
                  "  grep -qxF \"$p\" \"$LOG/missing\" 2>/dev/null || printf '%s install ok installed\\n' \"$p\"\n"
                  "done\n");
        writeTool(root / "bin" / "apt-get", "echo \"apt-get $*\" >> \"$LOG/calls\"\n");
        // The npm folders must be installed already; the test installs nothing from the registry.
        writeTool(root / "bin" / "npm", "echo npm >> \"$LOG/calls\"\nexit 1\n");
    }
    void TearDown() override { fs::remove_all(root); }

    // As its own program, or read into the shell of a caller (as run.sh does) that then goes on.
    int run(bool sourced = false) {
        const std::string script = std::string("'") + VELUMO_SOURCE_DIR + "/tools/install-deps.sh'";
        const std::string command = "LOG='" + root.string() + "' PATH='" + (root / "bin").string() +
                                    "':\"$PATH\" VELUMO_PACKAGES_STAMP='" + (root / "stamp").string() + "' bash " +
                                    (sourced ? "-c 'set -eu; . \"$0\"; echo after >> \"$LOG/calls\"' " : "") + script +
                                    " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string calls() {
        const std::string text = readText(root / "calls");
        fs::remove(root / "calls");
        return text;
    }

    fs::path root;
};

TEST_F(InstallDepsTest, installsWhatIsMissingThenLooksNothingUpUntilSomethingChanges) {
    std::ofstream(root / "missing") << "fonts-liberation2\nxvfb\n";
    ASSERT_EQ(run(), 0);
    const std::string first = calls();
    EXPECT_EQ(first.rfind("query\napt-get update -qq\napt-get install -y -qq --no-install-recommends "
                          "fonts-liberation2 xvfb\n",
                          0),
              0u)
        << first;

    // Warm: the stamp stands for the whole list.
    fs::remove(root / "missing");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(calls(), "");

    // Read into run.sh's shell, a warm check hands back to it.
    ASSERT_EQ(run(true), 0);
    EXPECT_EQ(calls(), "after\n");

    // A stamp of another list (the script gained a package) checks again.
    std::ofstream(root / "stamp") << "cmake";
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(calls(), "query\n");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(calls(), "");
}

}  // namespace
