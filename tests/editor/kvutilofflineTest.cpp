#include "editor/kvutiloffline.h"
#include "generator/kvutil.h"

#include <filesystem>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using Argv = std::vector<std::string>;

namespace {

class ScriptedLauncher : public kvlauncher {
public:
    struct Fake : kvprocess {
        void kill() override {}
        long long processId() const override { return 42; }
    };
    std::unique_ptr<kvprocess> start(const Argv& argv, std::string& error) override {
        started.push_back(argv);
        if (fail) {
            error = "scripted failure";
            return nullptr;
        }
        return std::make_unique<Fake>();
    }
    std::vector<Argv> started;
    bool fail = false;
};

}  // namespace

TEST(kvutiloffline, BuildsTheCommandForEachSystem) {
    struct Case {
        const char* os;
        bool usedefault;
        Argv expected;
    };
    const Argv given{"C:\\Program Files\\browser.exe", "file://C:/a b.html"};
    const Case cases[] = {
        {"Windows 98", true, {"command.com", "/c", "start", "\"file://C:/a b.html\""}},
        {"Windows 10", true, {"cmd.exe", "/c", "start", "\"\"", "\"file://C:/a b.html\""}},
        {"Windows 10", false, given},
        {"Linux", true, {"xdg-open", "file://C:/a b.html"}},
        {"Linux", false, given},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvutiloffline::buildCommand(given, c.usedefault, c.os), c.expected) << c.os << c.usedefault;
}

TEST(kvutiloffline, WindowsCommandLineQuotesElementsWithBlanks) {
    struct Case {
        Argv elements;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {{"command.com", "/c", "start", "\"x.html\""}, "command.com /c start \"x.html\""},
        {{"cmd.exe", "/c", "start", "\"\"", "\"a b.html\""}, "cmd.exe /c start \"\" \"a b.html\""},
        {{"C:\\Program Files\\b.exe", "http://x/y"}, "\"C:\\Program Files\\b.exe\" http://x/y"},
        {{"b.exe", "a\tb"}, "b.exe \"a\tb\""},
        {{"b.exe", "\"a b"}, std::nullopt},  // pre-quoted but not closed
        {{"b.exe", "\" "}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kvutiloffline::windowsCommandLine(c.elements), c.line) << c.elements.back();
}

TEST(kvutiloffline, DocumentReachesTheDefaultProgramUnchanged) {
    ScriptedLauncher launcher;
    const std::string document = "file:///tmp/my \"best\" page & more;$(x).html";
    auto process = kvutiloffline::executeApplication({"", document}, true, "Linux", launcher);
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], (Argv{"xdg-open", document}));
}

TEST(kvutiloffline, StartFailuresPrintOneLineAndGiveNoProcess) {
    ScriptedLauncher launcher;
    launcher.fail = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(kvutiloffline::executeApplication({"prog", "doc"}, false, "Linux", launcher), nullptr);
    EXPECT_EQ(kvutiloffline::executeApplication({"b.exe", "\"a b"}, false, "Windows 10", launcher), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("scripted failure\n"), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_EQ(launcher.started.size(), 1u);  // the malformed element never reached a start

    // Through the Windows command interpreter a quote in the document would end its quoted
    // name and let the rest run as a command.
    testing::internal::CaptureStdout();
    EXPECT_EQ(kvutiloffline::executeApplication({"", "file://C:/a\" & calc & \"b.html"}, true, "Windows 10", launcher),
              nullptr);
    EXPECT_EQ(kvutiloffline::executeApplication({"", "x\".html"}, true, "Windows 98", launcher), nullptr);
    const std::string quoted = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(quoted.begin(), quoted.end(), '\n'), 2) << quoted;
    EXPECT_EQ(launcher.started.size(), 1u);

    testing::internal::CaptureStdout();
    EXPECT_EQ(kvutiloffline::executeApplication({"/nonexistent/velumo-browser", "x"}, false), nullptr);
    const std::string real = testing::internal::GetCapturedStdout();
    EXPECT_EQ(real.rfind("Cannot run program \"/nonexistent/velumo-browser\": ", 0), 0u) << real;
    EXPECT_EQ(std::count(real.begin(), real.end(), '\n'), 1) << real;
}

// A start returns at once, also for a program that runs on (a browser). An opener that cannot
// hand the document on (xdg-open without a browser it may start) ends at once with a failure:
// that is printed and reported from the event loop when it comes, and the opener is reaped.
TEST(kvutiloffline, RealStartReturnsAtOnceAndReportsAnOpenerThatFails) {
    struct Case {
        std::vector<std::string> command;
        std::string reported;  // empty: nothing
    };
    const Case cases[] = {
        {{"sh", "-c", "exit 3"}, "The command \"sh -c exit 3\" failed (exit status 3)"},
        {{"sh", "-c", "echo said; kill -TERM $$"},
         "The command \"sh -c echo said; kill -TERM $$\" failed (signal 15): said"},
        {{"sh", "-c", "exit 0"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[2]);
        std::string error;
        std::vector<std::string> reports;
        testing::internal::CaptureStdout();
        auto process = kvutiloffline::launcher().start(c.command, error);
        if (process) {
            const long long pid = process->processId();
            process->onfailure = [&](const std::string& text) { reports.push_back(text); };
            EXPECT_TRUE(reports.empty());  // never from within the start
            // Reaped: no zombie keeps its process id.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QString("/proc/%1").arg(pid)); }, 10000));
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_NE(process, nullptr) << error;
        EXPECT_EQ(reports, c.reported.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reported});
        EXPECT_EQ(printed, c.reported.empty() ? "" : c.reported + "\n");
        process->kill();  // it has ended: nothing else may be hit
    }

    // A program that runs on (a browser) does not hold the start, and can be ended.
    QElapsedTimer clock;
    clock.start();
    std::string error;
    auto browser = kvutiloffline::launcher().start({"sleep", "30"}, error);
    EXPECT_LT(clock.elapsed(), 500);
    ASSERT_NE(browser, nullptr) << error;
    const QString stat = QString("/proc/%1/stat").arg(browser->processId());
    const auto state = [&] {
        QFile f(stat);
        return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(2) : QByteArray();
    };
    EXPECT_NE(state(), "Z");
    browser->kill();
    // Ended and reaped: the handle knows it, and signals nothing more.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().isEmpty(); }, 5000));
}

// An opener that fails long after its start (xdg-open run as root on a busy machine takes most
// of a minute) is watched until it ends: it is reaped, and its failure reported whenever it
// comes, also when its handle was dropped meanwhile (a later page opened beside it).
TEST(kvutiloffline, ASlowOpenerIsWatchedUntilItEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string go = dir.filePath("go").toStdString();
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "handle dropped" : "handle held");
        std::filesystem::remove(go);
        // It ends when the test says so: the moment its start waits for has passed by then.
        const std::vector<std::string> opener{
            "sh", "-c",
            "while [ ! -e \"$0\" ]; do sleep 0.02; done; echo 'Running as root without --no-sandbox is not "
            "supported.' >&2; exit 4",
            go};
        std::string error;
        auto process = kvutiloffline::launcher().start(opener, error);
        ASSERT_NE(process, nullptr) << error;
        const long long pid = process->processId();
        std::vector<std::string> reports;
        process->onfailure = [&](const std::string& text) { reports.push_back(text); };
        if (dropped) process.reset();
        ASSERT_TRUE(kvutil::saveFile(go, ""));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 30000));
        EXPECT_EQ(reports, (std::vector<std::string>{"The command \"" + opener[0] + " " + opener[1] + " " + opener[2] +
                                                     " " + go +
                                                     "\" failed (exit status 4): Running as root without "
                                                     "--no-sandbox is not supported."}));
        // Reaped: no zombie keeps its process id.
        EXPECT_FALSE(QFile::exists(QString("/proc/%1").arg(pid)));
        if (process) process->kill();  // it has ended: nothing else may be hit
    }
}

TEST(kvutiloffline, RealStartPassesTheArgumentVectorWithoutAShell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath("show.sh");
    const QString out = dir.filePath("arg.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/arg.tmp\" && mv \"$(dirname \"$0\")/arg.tmp\" "
            "\"$(dirname "
            "\"$0\")/arg.txt\"\n");
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const std::string document = "file:///a b/\"q\" & 'x' `y`.html";
    auto process = kvutiloffline::executeApplication({script.toStdString(), document}, false);
    ASSERT_NE(process, nullptr);
    EXPECT_GT(process->processId(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 5000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), document);
}
