// ./run.sh in a stand-in checkout whose build is one ninja rule: the "program" prints the source
// it was made from, so each start shows whether the build saw the last change.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("velumo-run-script-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "checkout" / "tools");
        fs::create_directories(root / "checkout" / "src");
        fs::create_directories(root / "checkout" / "build" / "release");
        fs::create_directories(root / "elsewhere");
        fs::copy_file(fs::path(VELUMO_SOURCE_DIR) / "run.sh", root / "checkout" / "run.sh");
        std::ofstream(root / "checkout" / "tools" / "install-deps.sh") << "";
        std::ofstream(root / "checkout" / "build" / "release" / "build.ninja")
            << "rule make\n"
               "  command = mkdir -p shell && { echo '#!/bin/sh'; printf 'echo '; cat $in; } > $out && chmod +x $out\n"
               "build shell/velumo: make ../../src/value.txt\n";
        shell("echo one > checkout/src/value.txt");
    }
    void TearDown() override { fs::remove_all(root); }

    void shell(const std::string& command) {
        ASSERT_EQ(std::system(("cd '" + root.string() + "' && " + command).c_str()), 0) << command;
    }
    // What the program that ./run.sh starts prints (after what the build printed).
    std::string start() {
        const std::string command = "cd '" + root.string() + "' && XDG_DATA_HOME='" + (root / "data").string() +
                                    "' timeout 30 bash checkout/run.sh > out.txt 2>/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The file system's clock moves in steps of a few milliseconds: the next change the test
        // makes waits for the step after those of the build's stamp and program (for a while only:
        // after the clock went back, they stay ahead).
        shell(
            "for i in $(seq 1000); do [ probe -nt checkout/build/release/.built ] && "
            "[ probe -nt checkout/build/release/shell/velumo ] && break; touch probe; done");
        std::ifstream in(root / "out.txt");
        std::string line, last;
        while (std::getline(in, line)) last = line;
        return last;
    }
    fs::path root;
};

// An edit that keeps the file's old time, and edits behind a symbolic link, are built before the
// program starts.
TEST_F(RunScriptTest, startsWhatTheLastChangeMakes) {
    EXPECT_EQ(start(), "one");
    EXPECT_EQ(start(), "one");

    // Copied, unpacked or synchronised with its time kept, a day before the last build.
    for (const char* copy : {"cp -p", "rsync -a"}) {
        if (std::string(copy) == "rsync -a" && std::system("command -v rsync > /dev/null") != 0) continue;
        shell(std::string("echo '") + copy + "' > elsewhere/value.txt && touch -d '-1 day' elsewhere/value.txt && " +
              copy + " elsewhere/value.txt checkout/src/value.txt");
        EXPECT_EQ(start(), copy);
    }
    shell(
        "echo tar > elsewhere/value.txt && touch -d '-1 day' elsewhere/value.txt && "
        "tar -C elsewhere -cf files.tar value.txt && tar -C checkout/src -xf files.tar");
    EXPECT_EQ(start(), "tar");

    // The source becomes a link to an older file, and that file is then edited.
    shell(
        "echo linked > elsewhere/linked.txt && touch -d '-1 day' elsewhere/linked.txt && "
        "ln -sf ../../elsewhere/linked.txt checkout/src/value.txt");
    EXPECT_EQ(start(), "linked");
    shell("echo 'edited behind the link' > elsewhere/linked.txt");
    EXPECT_EQ(start(), "edited behind the link");
    EXPECT_EQ(start(), "edited behind the link");
}

// After the clock went back, the last build's files are newer than any edit: the edit is still
// built. Links out of the tree, even to the whole file system, are looked at, never walked.
TEST_F(RunScriptTest, seesEditsAfterTheClockWentBackAndWalksNoLinkOutOfTheTree) {
    shell("ln -s / checkout/src/root && ln -s /usr checkout/usr && ln -s ../.. checkout/src/up");
    EXPECT_EQ(start(), "one");
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(start(), "one");
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));

    // The build ran an hour ahead of the clock as it is now.
    shell("find checkout/build -exec touch -h -d '+1 hour' {} +");
    shell("echo 'after the clock went back' > checkout/src/value.txt");
    EXPECT_EQ(start(), "after the clock went back");
    EXPECT_EQ(start(), "after the clock went back");
    shell("echo 'and again' > checkout/src/value.txt");
    EXPECT_EQ(start(), "and again");
}

}  // namespace
