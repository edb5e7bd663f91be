/*
 * Tests the file logger's date text and its two writing modes, plus the console logger. A
 * FileLogger built with true is tested as the commit mode of the test name. One built with false
 * writes from its own thread, which the test either polls or stops through Log::setLogger(nullptr)
 * to flush what is queued. Dates are checked under a fixed TZ so the result does not depend on the
 * machine's zone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/InstallDir.h"
#include "flash/log/ConsoleLogger.h"
#include "flash/log/FileLogger.h"
#include "flash/log/Log.h"

using flash::FileLogger;
using velumo_test::InstallDir;

namespace {

// Runs a test in a fixed time zone and puts the old one back.
class ScopedTimeZone {
public:
    // Setting TZ alone is not enough: tzset makes the C library read it again, so later local-time
    // conversions use the new zone.
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    // Nested scopes unwind in reverse, so in the date test the Berlin zone gives way to UTC and
    // then to whatever zone was set before.
    ~ScopedTimeZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

// Matches month/day/four-digit year, an hour from 01 to 12 on the 12-hour clock, minutes, seconds
// and a zone name with no spaces.
const std::string kStamp = R"(\d\d/\d\d/\d{4} (0[1-9]|1[0-2]):\d\d:\d\d \S+)";

// Splits at '\n' without keeping a final empty piece: "a\nb\n" gives {"a", "b"}, while "a\n\nb"
// keeps the empty middle line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

TEST(FileLoggerDate, TwelveHourClockWithZone) {
    ScopedTimeZone utc("UTC");
    struct Case {
        std::int64_t millis;
        const char* expected;
    };
    // Midnight shows as 12 on the 12-hour clock, and 999 ms still falls in second 0. -1 ms lands
    // in the last second of the previous day, and 13:05:09 shows as 01:05:09.
    const std::vector<Case> cases = {
        {0, "01/01/1970 12:00:00 UTC"},
        {999, "01/01/1970 12:00:00 UTC"},
        {-1, "12/31/1969 11:59:59 UTC"},
        {((13 * 60 + 5) * 60 + 9) * 1000LL, "01/01/1970 01:05:09 UTC"},
        {1'700'000'000'000LL, "11/14/2023 10:13:20 UTC"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileLogger::formatDate(c.millis), c.expected) << c.millis;

    // CET is one hour ahead of UTC, so time 0 reads as 01:00:00 with the zone's abbreviation.
    ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(FileLogger::formatDate(0), "01/01/1970 01:00:00 CET");
}

TEST(FileLogger, CommitModeWritesHeaderOnceAndOneStampedLinePerTextLine) {
    InstallDir dir;
    dir.init();
    {
        FileLogger logger("logs/generator.log", true);
        EXPECT_EQ(logger.getFileName(), dir.file("logs/generator.log"));
        // CR LF and a lone CR both end a line, and empty lines and an empty message write nothing,
        // which leaves 3 text lines after the header.
        logger.log("first line\r\n\r\nsecond line\r");
        logger.log("");
    }
    // The second logger opens the file after the first one is gone, and the header must not be
    // written again.
    FileLogger("logs/generator.log", true).log("next run");

    auto lines = linesOf(dir.read("logs/generator.log"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "<---------------------------  Pellora Log file  ------------------------------->");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(kStamp + " : first line"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(kStamp + " : second line"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(kStamp + " : next run"))) << lines[3];
}

TEST(FileLogger, QueuedModeWritesBatchesFromItsThread) {
    InstallDir dir;
    dir.init();
    FileLogger logger("logs/q.log", false);
    logger.log("one");
    logger.log("two");
    // The writer looks at its queue at least once a second; a busy machine may keep it waiting
    // for several, so the test waits for the line itself (the cap only ends a writer that hangs).
    std::string text;
    // At most 600 waits of 50 ms, 30 seconds in all.
    for (int i = 0; i < 600 && text.find("two") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text = dir.read("logs/q.log");
    }
    auto lines = linesOf(text);
    // The header plus two lines; both messages must appear, each after its stamp.
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_NE(lines[1].find(" : one"), std::string::npos);
    EXPECT_NE(lines[2].find(" : two"), std::string::npos);
}

TEST(FileLogger, StoppingWritesWhatIsStillQueued) {
    InstallDir dir(std::string(InstallDir::kMessages), "com.qe.flash.logFile=logs/other.log\n");
    dir.init();
    flash::Log::setLogToFile(false);
    // The 100 messages plus the header give 101 lines, and the last one must carry "Cannot find
    // 99", so nothing still queued is lost when the logger is replaced.
    for (int i = 0; i < 100; ++i) flash::Log::log("fileNotFound", std::to_string(i));
    flash::Log::setLogger(nullptr);  // joins the writer
    auto lines = linesOf(dir.read("logs/other.log"));
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_NE(lines[100].find(" : Cannot find 99"), std::string::npos);
}

TEST(FileLogger, UnwritableFileIsReportedAndDropped) {
    InstallDir dir;
    dir.init();
    testing::internal::CaptureStderr();
    // The folder does not exist, so the file cannot be created; the failure goes to standard
    // error, and neither the constructor nor log may throw, or the test would fail.
    FileLogger("no-such-folder/x.log", true).log("lost");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot create log file"), std::string::npos) << err;
}

TEST(ConsoleLogger, WritesEachMessageWithLineBreak) {
    std::ostringstream out;
    flash::ConsoleLogger logger(out);
    logger.log("a\nb");
    logger.log("c");
    // Each message gets one trailing newline, and a newline inside a message is written as it is.
    EXPECT_EQ(out.str(), "a\nb\nc\n");
}

}  // namespace
