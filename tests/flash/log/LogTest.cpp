/*
 * Checks the Log facade: how entries are read from the message file (key, a number, text), how &n
 * references and && are rendered, what log returns and passes to the logger, how verbosity hides
 * messages, and how QEException chains and plain exceptions are logged. Each fixture test starts
 * an InstallDir with its own message text and properties and collects the logged lines. The last
 * two tests check the shipped messages.txt against a fixed key list and against every key literal
 * found in the library's sources.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/InstallDir.h"
#include "flash/log/Log.h"
#include "flash/util/Util.h"
#include "flash/util/QEException.h"

using flash::Log;
using flash::QEException;
using velumo_test::InstallDir;

namespace {

class LogTest : public ::testing::Test {
protected:
    // emplace destroys any earlier InstallDir before building the new one, so a second start
    // within a test replaces the messages and properties and gets a new collecting logger.
    void start(const std::string& messages, const std::string& properties = "") {
        dir_.emplace(messages, properties);
        dir_->init();
        logger_ = dir_->collectLog();
    }
    // Ends the InstallDir in each test's teardown rather than when the fixture object is
    // destroyed.
    void TearDown() override { dir_.reset(); }

    std::optional<InstallDir> dir_;
    std::shared_ptr<velumo_test::CollectingLogger> logger_;
};

TEST_F(LogTest, RendersParametersAndEscapes) {
    start(
        "fileNotFound, 0, Cannot find &0\n"
        "amp,0,a && b\n"
        "many, 0 ,&0-&1-&2-&9-&x\n"
        "tail,0,ends with &\n"
        "commas , 0 , a, b,  c  \n");
    using P = Log::Parameters;
    struct Case {
        const char* key;
        std::optional<P> parms;
        std::optional<std::string> expected;
    };
    // With no parameter list nothing is substituted, so "&0" and "&&" stay as written. With a
    // list, "&&" becomes "&", a missing or non-digit reference becomes "<error>", an empty
    // parameter renders as nothing, and a trailing "&" stays. Keys and fields are trimmed, but the
    // text keeps its own commas and inner spaces, so " a, b,  c  " gives "a, b,  c".
    const std::vector<Case> cases = {
        {"fileNotFound", P{"a.swf"}, "Cannot find a.swf"},
        {"fileNotFound", std::nullopt, "Cannot find &0"},
        {"fileNotFound", P{}, "Cannot find <error>"},
        {"amp", P{}, "a & b"},
        {"amp", std::nullopt, "a && b"},
        {"many", P{"x", "", "z"}, "x--z-<error>-<error>"},
        {"tail", P{}, "ends with &"},
        {"commas", std::nullopt, "a, b,  c"},
        {"xyz", std::nullopt, "Log Error: Message with key 'xyz' not found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Log::getMessage(c.key, c.parms), c.expected) << c.key;
    }
    // No key gives no message at all rather than the not-found text.
    EXPECT_EQ(Log::getMessage(std::nullopt), std::nullopt);
}

TEST_F(LogTest, LogHandsTextToLoggerAndReturnsItWithSeparator) {
    start(InstallDir::kMessages);
    // The returned text ends with a newline that the logger's line does not carry, and an unknown
    // key is logged as its not-found text like any other message.
    EXPECT_EQ(Log::log("fileNotFound", "a.swf"), "Cannot find a.swf\n");
    EXPECT_EQ(Log::log("xyz"), "Log Error: Message with key 'xyz' not found\n");
    EXPECT_EQ(logger_->lines,
              (std::vector<std::string>{"Cannot find a.swf", "Log Error: Message with key 'xyz' not found"}));
}

TEST_F(LogTest, VerbosityFiltersMessages) {
    start(InstallDir::kMessages);
    // verbose1 sits above the default level 0. log therefore returns an empty text, getMessage
    // gives nothing, a QEException built from it has an empty message, and nothing reaches the
    // logger.
    EXPECT_EQ(Log::verboseLevel(), 0);
    EXPECT_EQ(Log::log("verbose1"), "");
    EXPECT_EQ(Log::getMessage("verbose1"), std::nullopt);
    EXPECT_EQ(QEException("verbose1").getMessage(), "");
    EXPECT_TRUE(logger_->lines.empty());

    // Raising the level through the property lets the same key through.
    start(InstallDir::kMessages, "com.qe.flash.verbose=1\n");
    EXPECT_EQ(Log::log("verbose1"), "Shown from verbosity 1\n");
}

TEST_F(LogTest, NestedExceptionsLogOuterThenInner) {
    start(InstallDir::kMessages);
    auto inner = std::make_exception_ptr(QEException("fileNotFound", "b.gif"));
    // errDoCmd's parameters map in order to file, "null", frame and command name, giving "Command
    // Cmd failed in t.swt, null, frame 0".
    QEException outer(inner, "errDoCmd", Log::Parameters{"t.swt", "null", "0", "Cmd"});
    EXPECT_EQ(outer.getMessage(), "Command Cmd failed in t.swt, null, frame 0");
    EXPECT_STREQ(outer.what(), "Command Cmd failed in t.swt, null, frame 0");
    // Logging the outer exception gives its message and then the inner one's, each ending in a
    // newline. Logging it through a std::exception reference gives the same, so the chain is found
    // from the object's real type. Two calls of two lines each make the four logger lines.
    EXPECT_EQ(Log::log(outer), "Command Cmd failed in t.swt, null, frame 0\nCannot find b.gif\n");
    EXPECT_EQ(Log::log(static_cast<const std::exception&>(outer)),
              "Command Cmd failed in t.swt, null, frame 0\nCannot find b.gif\n");
    EXPECT_EQ(logger_->lines.size(), 4u);
}

TEST_F(LogTest, PlainErrorsLogTheirMessage) {
    start(InstallDir::kMessages);
    std::runtime_error io("disk full");
    // A plain exception is logged as its what() text followed by two newlines.
    EXPECT_EQ(Log::log(io), "disk full\n\n");
    // With a key, the key's message comes first, and with no parameters its "&0" stays unrendered.
    EXPECT_EQ(Log::log(io, "fileNotFound", "c.png"), "Cannot find c.png\ndisk full\n\n");
    EXPECT_EQ(Log::log(io, "invalUrl"), "Invalid data source: &0\ndisk full\n\n");

    start(InstallDir::kMessages, "com.qe.flash.verbose=3\n");
    // From level 3 a trace follows the text, starting with a tab and "at std::runtime_error".
    std::string traced = Log::log(io);
    EXPECT_EQ(traced.rfind("disk full\n\tat std::runtime_error", 0), 0u) << traced;
}

TEST_F(LogTest, MessageFileErrorsAreReportedAndLoadingGoesOn) {
    testing::internal::CaptureStderr();
    start(
        "one, comma only\n"
        "\n"
        "good, 0, kept\n"
        "bad, two, text\n"
        "after, 0, never read\n");
    EXPECT_EQ(Log::getMessage("good"), "kept");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error in message file, line 1\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Error in message file, line 2\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Error reading messages file"), std::string::npos) << err;
    EXPECT_EQ(Log::getMessage("after"), "Log Error: Message with key 'after' not found");
}

TEST_F(LogTest, LineEndingsAndLaterDuplicates) {
    // \r\n, a lone \r and \n all end a line, and a later entry for the same key replaces the
    // earlier one even when its second field is -1.
    start("a,0,first\r\nb,0,second\rc,0,third\na,-1,again");
    EXPECT_EQ(Log::getMessage("b"), "second");
    EXPECT_EQ(Log::getMessage("c"), "third");
    EXPECT_EQ(Log::getMessage("a"), "again");
}

TEST_F(LogTest, MessageFileFromProperty) {
    // No message text is given for the default place; the property points the library at
    // other/m.txt, which has to be written before init reads it.
    dir_.emplace(std::nullopt, "com.qe.flash.messageFile=other/m.txt\n");
    dir_->write("other/m.txt", "k,0,from other file\n");
    dir_->init();
    EXPECT_EQ(Log::getMessage("k"), "from other file");
}

TEST(LogShippedMessages, EveryKeyTheLibraryRaisesHasAnEnglishText) {
    InstallDir dir = InstallDir::withShippedMessages();
    testing::internal::CaptureStderr();
    dir.init();
    // With four parameters any reference beyond &3 renders as "<error>", which the check rejects,
    // and the empty stderr expected at the end means the shipped file loads without errors.
    for (const char* key :
         {"cantReadHeader",    "fileTooShort",   "illegalHeader",   "unknownTag",   "genCmd1",       "errParseTemplate",
          "errReadingFile",    "infiniteLoop",   "errDoCmd",        "cmdNotFound",  "cmdNotCreated", "invalRateValue",
          "invlExternalFonts", "unknownGenText", "unmappedGenText", "invlMP3",      "invlMP3Layer",  "invlMP3frequency",
          "unsupMedia",        "errReadingGif",  "errReadingPng",   "fileNotFound", "invalUrl",      "connectingTo",
          "retrievingContent", "errWritingFile", "unknownError"}) {
        auto text = Log::getMessage(key, Log::Parameters{"p0", "p1", "p2", "p3"});
        if (text) {
            EXPECT_EQ(text->find("Log Error"), std::string::npos) << key;
            EXPECT_EQ(text->find("<error>"), std::string::npos) << key;
        } else {
            // Only informational messages may sit above the default verbosity.
            EXPECT_TRUE(std::string(key) == "connectingTo" || std::string(key) == "retrievingContent") << key;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The message key of every "QEException(...)" and "Log::log(...)" in the program's sources: the
// first string literal of the call, when it is a plain identifier. Keys passed in variables are
// not seen; the list above covers those.
std::map<std::string, std::string> keysRaisedBySources() {
    // emplace keeps the first file found for a key, so the report names one place even when a key
    // is raised in several.
    std::map<std::string, std::string> keys;  // key -> one file that raises it
    const std::filesystem::path root(VELUMO_SOURCE_DIR);
    for (const char* folder : {"flash", "generator", "editor", "shell", "saverstub", "platform"}) {
        // Folders that do not exist are skipped rather than making the directory walk throw.
        if (!std::filesystem::exists(root / folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::string_view call : {"QEException(", "QEException{", "Log::log("}) {
                // After each hit the search resumes one character later, so every call is seen,
                // including calls nested in one another.
                for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                    const size_t open = at + call.size();
                    // The first argument must be a string literal reached before any semicolon and
                    // no more than 80 characters after the opening bracket. In QEException(inner,
                    // "errDoCmd", ...) the quote is 7 characters in, so "errDoCmd" is taken; a
                    // call with no literal before the statement ends is skipped.
                    const size_t quote = text.find_first_of("\";", open);
                    if (quote == std::string::npos || text[quote] != '"' || quote - open > 80) continue;
                    const size_t close = text.find('"', quote + 1);
                    if (close == std::string::npos) continue;
                    const std::string key = text.substr(quote + 1, close - quote - 1);
                    const std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
                    // Only texts that start with a letter and hold nothing but letters, digits and
                    // underscores count as keys, which leaves out literal messages and file names.
                    const bool identifier =
                        !key.empty() && letters.find(key[0]) != std::string_view::npos &&
                        key.find_first_not_of(std::string(letters) + "0123456789_") == std::string::npos;
                    if (identifier) keys.emplace(key, entry.path().lexically_relative(root).string());
                }
            }
        }
    }
    return keys;
}

TEST(LogShippedMessages, EveryKeyRaisedInTheSourcesHasAnEntry) {
    std::ifstream in(std::string(VELUMO_SOURCE_DIR) + "/system/bin/messages.txt", std::ios::binary);
    std::set<std::string> shipped;
    for (std::string line; std::getline(in, line);) {
        // A shipped key is the trimmed text before the first comma, and lines without a comma are
        // ignored.
        if (size_t comma = line.find(','); comma != std::string::npos) {
            shipped.insert(std::string(flash::Util::trim(std::string_view(line).substr(0, comma))));
        }
    }
    const auto raised = keysRaisedBySources();
    // Requiring more than 20 keys keeps the test from passing when the scan finds nothing, for
    // example under a wrong source directory.
    EXPECT_GT(raised.size(), 20u);  // the scan sees the library's calls
    for (const auto& [key, file] : raised) EXPECT_TRUE(shipped.count(key)) << key << " raised in " << file;
}

}  // namespace
