#include "shell/velumo.h"

#include <filesystem>
#include <map>
#include <regex>

#include <signal.h>
#include <sys/wait.h>

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <gtest/gtest.h>

#include "editor/kvgenerationdriver.h"
#include "editor/model/kvhtmlpage.h"
#include "generator/kvutil.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "shell/ProgramFixture.h"
#include "shell/model/kvappletcatalog.h"
#include "shell/kvpageserver.h"
#include "support/ScriptedDialogs.h"
#include "support/RawHttp.h"
#include "support/ScriptedLauncher.h"

namespace {

using Argv = ScriptedLauncher::Argv;

// Stands in for the program's page server while it lives: every address names the folder, the
// file, the folders offered in it and the effect the page shows that it was asked for.
class ScriptedPageServer : public kvpageserver {
public:
    ScriptedPageServer() { kvpageserver::setServer(this); }
    ~ScriptedPageServer() override { kvpageserver::setServer(nullptr); }
    std::optional<std::string> address(const std::string& folder, const std::string& file,
                                       const std::vector<std::string>& only = {},
                                       const std::string& shows = {}) override {
        if (down) return std::nullopt;
        std::string address = "http://pages.test/" + folder + "|" + file;
        for (size_t i = 0; i < only.size(); ++i) address += (i == 0 ? "|" : ",") + only[i];
        if (!shows.empty()) address += "#" + shows;
        return address;
    }
    bool down = false;
};

// The file of a "file://" address and the address its page sends the browser on to.
std::string fileOf(const std::string& address) {
    return localpath(QUrl::fromEncoded(QByteArray::fromStdString(address)).toLocalFile());
}
std::string leadsTo(const std::string& address) {
    const std::string text = kvutil::readFileLocal(fileOf(address)).value_or("");
    std::smatch m;
    return std::regex_search(text, m, std::regex("location\\.replace\\(\"([^\"]*)\"\\)")) ? m[1].str() : text;
}

class velumoBrowserTest : public ProgramFixture {
protected:
    ScriptedPageServer pages;
    ScriptedLauncher launcher;
};

TEST_F(velumoBrowserTest, settingsDecideTheProgramAndWhetherThePreviousBrowserEnds) {
    struct Case {
        const char* settings;
        Argv first, second;
        std::vector<long long> killed;
    };
    const std::string a = "file:///a b/page.html", b = "http://example.org/help.html";
    const Case cases[] = {
        // The default browser ignores a configured path, and runs even without one.
        {"usedefaultbrowser=true\r\nbrowserpath=/opt/browser\r\nbrowserkill=true\r\n",
         {"xdg-open", a},
         {"xdg-open", b},
         {1}},
        {"usedefaultbrowser=true\r\nbrowserpath=\r\nbrowserkill=false\r\n", {"xdg-open", a}, {"xdg-open", b}, {}},
        {"usedefaultbrowser=false\r\nbrowserpath=/opt/my browser\r\nbrowserkill=true\r\n",
         {"/opt/my browser", a},
         {"/opt/my browser", b},
         {1}},
        // Kept open: two pages, two browsers.
        {"usedefaultbrowser=false\r\nbrowserpath=/opt/browser\r\nbrowserkill=false\r\n",
         {"/opt/browser", a},
         {"/opt/browser", b},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        launcher.started.clear();
        launcher.killed.clear();
        startPastStartUp(c.settings);
        main->executeLocalURL(a);
        main->executeLocalURL(b);
        EXPECT_EQ(launcher.started, (std::vector<Argv>{c.first, c.second}));
        EXPECT_EQ(launcher.killed, c.killed);
        EXPECT_TRUE(dialogs.calls.empty());
    }
}

TEST_F(velumoBrowserTest, withoutABrowserNothingStartsAndTheUserIsTold) {
    startPastStartUp("usedefaultbrowser=false\r\nbrowserpath=\r\n");
    main->runAppletBrowser("/work/x.html");
    EXPECT_TRUE(launcher.started.empty());
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_EQ(dialogs.lastError(), "Error! You have to specify a browser in the program settings first.");
}

// Settings changed to no browser at all after one was started: the refusal comes before the
// previous browser would be ended, so that one stays open.
TEST_F(velumoBrowserTest, withoutABrowserThePreviousOneIsNotEnded) {
    startPastStartUp("usedefaultbrowser=false\r\nbrowserpath=/opt/browser\r\nbrowserkill=true\r\n");
    main->runAppletBrowser("/work/a.html");
    ASSERT_EQ(launcher.started.size(), 1u);

    find<QAction>("settingsitem")->trigger();
    find<QCheckBox>("usedefaultbrowsercheckbox")->setChecked(false);
    find<QLineEdit>("browserpathfield")->clear();
    QTest::mouseClick(find<QPushButton>("okbutton"), Qt::LeftButton);

    main->runAppletBrowser("/work/b.html");
    EXPECT_EQ(launcher.started.size(), 1u);
    EXPECT_TRUE(launcher.killed.empty());
    EXPECT_EQ(dialogs.lastError(), "Error! You have to specify a browser in the program settings first.");
    // Once a browser is set again, the remembered one is the one ended.
    find<QAction>("settingsitem")->trigger();
    find<QLineEdit>("browserpathfield")->setText("/opt/other");
    QTest::mouseClick(find<QPushButton>("okbutton"), Qt::LeftButton);
    main->runAppletBrowser("/work/c.html");
    EXPECT_EQ(launcher.killed, (std::vector<long long>{1}));
    ASSERT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(launcher.started[1], (Argv{"/opt/other", *pages.address("/work/", "c.html")}));
}

TEST_F(velumoBrowserTest, aBrowserThatCannotStartIsReportedAndNotRemembered) {
    startPastStartUp("usedefaultbrowser=false\r\nbrowserpath=/no/such/browser\r\nbrowserkill=true\r\n");
    launcher.fail = true;
    main->executeLocalURL("http://example.org/");
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_EQ(dialogs.lastError(),
              "Error! The browser /no/such/browser could not be started to open http://example.org/.\nscripted "
              "failure\nPlease check the browser path in File > Settings...");
    // The next page starts a browser and has nothing to end.
    launcher.fail = false;
    main->executeLocalURL("http://example.org/");
    EXPECT_EQ(launcher.started.size(), 2u);
    EXPECT_TRUE(launcher.killed.empty());
}

// Browsers started for real: a script stands in for the browser program.
class velumoRealBrowserTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(scripts.isValid());
    }
    // A browser program that runs `body` (sh), and the settings that make it the browser.
    std::string browser(const std::string& body) {
        const std::string path = latin1(scripts.path()) + "/browser" + std::to_string(++made);
        EXPECT_TRUE(kvutil::saveFile(path, "#!/bin/sh\n" + body + "\n"));
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return "usedefaultbrowser=false\r\nbrowserpath=" + path + "\r\nbrowserkill=true\r\n";
    }
    std::string file(const char* name) const { return latin1(scripts.path()) + "/" + name; }

    QTemporaryDir scripts;
    int made = 0;
};

// A browser that gives up after the first moment (chromium run as root ends after a few seconds)
// is reported when it ends, with the last line it printed.
TEST_F(velumoRealBrowserTest, aBrowserThatFailsLateIsReportedWithItsLastWords) {
    const std::string settings = browser(
        "echo starting\nsleep 1.5\necho '[1:2:ERROR:zygote_host_impl_linux.cc(100)] Running as root without "
        "--no-sandbox is not supported.' >&2\necho >&2\nexit 1");
    startPastStartUp(settings);
    main->executeLocalURL("http://example.org/");
    EXPECT_TRUE(dialogs.calls.empty());  // still running after the first moment
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls.empty(); }, 10000));
    const std::string path =
        settings.substr(settings.find("browserpath=") + 12,
                        settings.find("\r\n", settings.find("browserpath=")) - settings.find("browserpath=") - 12);
    EXPECT_EQ(dialogs.lastError().toStdString(),
              "Error! The browser " + path + " could not be started to open http://example.org/.\nThe command \"" +
                  path +
                  " http://example.org/\" failed (exit status 1): [1:2:ERROR:zygote_host_impl_linux.cc(100)] "
                  "Running as root without --no-sandbox is not supported.\nPlease check the browser path in File > "
                  "Settings...");
    EXPECT_EQ(dialogs.calls.size(), 1u);
}

// Starting a browser does not hold the program: the call returns at once, whether the browser
// runs on or fails at once, and a failure is told from the event loop when the browser has ended.
TEST_F(velumoRealBrowserTest, aStartReturnsAtOnceAndAFailureIsToldWhenItComes) {
    struct Case {
        const char* body;
        const char* told;  // nullptr: nothing is told
    } cases[] = {{"echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0.pid\"\nexec sleep 30", nullptr},
                 {"echo 'cannot open display' >&2\nexit 2", "exit status 2): cannot open display"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string settings = browser(c.body);
        const std::string path = file(("browser" + std::to_string(made)).c_str());
        startPastStartUp(settings);
        QElapsedTimer clock;
        clock.start();
        main->executeLocalURL("http://example.org/");
        EXPECT_LT(clock.elapsed(), 500);
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.lastError().toStdString();
        if (!c.told) {
            // It runs on, as a browser does; the test ends it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path + ".pid"); }, 5000));
            const pid_t pid = std::stoi(kvutil::readFileLocal(path + ".pid").value_or("0"));
            ASSERT_GT(pid, 0);
            EXPECT_TRUE(dialogs.calls.empty()) << dialogs.lastError().toStdString();
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls.empty(); }, 10000));
        EXPECT_EQ(dialogs.lastError().toStdString(),
                  "Error! The browser " + path + " could not be started to open http://example.org/.\nThe command \"" +
                      path + " http://example.org/\" failed (" + c.told +
                      "\nPlease check the browser path in File > Settings...");
        EXPECT_EQ(dialogs.calls.size(), 1u);
    }
}

// With the default settings the system's opener runs; as root on a busy machine it may refuse
// most of a minute later. Whenever it ends, the user learns why and what to do, also for a page
// whose opener was left running while a later page was opened (browsers kept), and no opener
// stays behind as a zombie.
TEST_F(velumoRealBrowserTest, theSystemsOpenerFailingLateIsReportedWithWhatToDo) {
    // An opener that refuses the page "slow" once the test says so, and opens any other page.
    const std::string go = file("go");
    const std::string opener = file("xdg-open");
    ASSERT_TRUE(kvutil::saveFile(
        opener,
        "#!/bin/sh\ncase \"$1\" in *slow*) echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0.pid\";; *) exit 0;; esac\n"
        "while [ ! -e \"" +
            go +
            "\" ]; do sleep 0.02; done\n"
            "echo 'Running as root without --no-sandbox is not supported.' >&2\nexit 4\n"));
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // Found first on the search path, for the test's length only.
    struct searchpath {
        QByteArray before = qgetenv("PATH");
        explicit searchpath(const QByteArray& first) { qputenv("PATH", first + ":" + before); }
        ~searchpath() { qputenv("PATH", before); }
    } path(scripts.path().toLocal8Bit());
    struct Case {
        const char* settings;
        std::vector<const char*> pages;
    } cases[] = {
        {"usedefaultbrowser=true\r\n", {"http://example.org/slow"}},
        {"usedefaultbrowser=true\r\nbrowserkill=false\r\n", {"http://example.org/slow", "http://example.org/b"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        std::filesystem::remove(go);
        std::filesystem::remove(opener + ".pid");
        startPastStartUp(c.settings);
        main->executeLocalURL(c.pages[0]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(opener + ".pid"); }, 5000));
        const pid_t pid = std::stoi(kvutil::readFileLocal(opener + ".pid").value_or("0"));
        for (std::size_t i = 1; i < c.pages.size(); ++i) main->executeLocalURL(c.pages[i]);
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.lastError().toStdString();
        ASSERT_TRUE(kvutil::saveFile(go, ""));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls.empty(); }, 30000));
        EXPECT_EQ(dialogs.lastError().toStdString(),
                  "Error! The browser xdg-open could not be started to open http://example.org/slow.\nThe command "
                  "\"xdg-open http://example.org/slow\" failed (exit status 4): Running as root without "
                  "--no-sandbox is not supported.\nTo open pages in a browser of your choice, clear \"Use Default "
                  "Browser\" in File > Settings... and give the browser's path.");
        EXPECT_EQ(dialogs.calls.size(), 1u);
        ASSERT_GT(pid, 0);
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid))) << "the opener was not reaped";
        dialogs.calls.clear();
    }
}

// The previous browser is asked to end, as a desktop does at log-out, so it saves its session
// and does not greet the next page with "Restore pages?"; one that does not listen is ended
// after a short wait.
TEST_F(velumoRealBrowserTest, thePreviousBrowserIsAskedToEndBeforeItIsKilled) {
    struct Case {
        const char* trap;
        const char* said;  // what the browser wrote on its way out; empty: it did not get the chance
    } cases[] = {{"trap 'echo ended well > \"$0.out\"; exit 0' TERM", "ended well\n"}, {"trap '' TERM", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trap);
        const std::string settings = browser(
            std::string(c.trap) + "\necho $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0.pid\"\nwhile :; do sleep 0.05; done");
        const std::string first = file(("browser" + std::to_string(made)).c_str());
        startPastStartUp(settings);
        main->executeLocalURL("http://example.org/a");
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(first + ".pid"); }, 5000));
        const pid_t pid = std::stoi(kvutil::readFileLocal(first + ".pid").value_or("0"));
        std::filesystem::remove(first + ".pid");
        main->executeLocalURL("http://example.org/b");
        EXPECT_EQ(kvutil::readFileLocal(first + ".out").value_or(""), c.said);
        EXPECT_NE(::kill(pid, 0), 0) << "the first browser still runs";
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.lastError().toStdString();
        // The second one outlives the program, as a browser does; the test ends it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(first + ".pid"); }, 5000));
        const pid_t second = std::stoi(kvutil::readFileLocal(first + ".pid").value_or("0"));
        ASSERT_GT(second, 0);
        ::kill(second, SIGKILL);
        ::waitpid(second, nullptr, 0);
    }
}

TEST_F(velumoBrowserTest, generatedPageReachesTheBrowserAsOneUnchangedArgument) {
    startPastStartUp();
    const std::string path = "/work/it's \"$(rm -rf x)\" & `y`; z.html";
    main->runAppletBrowser(path);
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], (Argv{"xdg-open", *pages.address("/work/", path.substr(6))}));
}

// Without a scripted server the program starts its own on the loopback address, one per run;
// when that cannot run, the page still opens from its file. The browser's command line, which
// every account of the machine can read, holds no ticket: it names a page that only the user can
// read, which leads to the address with the ticket.
TEST_F(velumoBrowserTest, pagesGoThroughTheProgramsOwnServerOrOpenFromTheirFile) {
    startPastStartUp();
    kvpageserver::setServer(nullptr);
    main->runAppletBrowser("/work/a.html");
    main->openHelpPage("index.html");
    ASSERT_EQ(launcher.started.size(), 2u);
    for (const Argv& argv : launcher.started) {
        SCOPED_TRACE(argv[1]);
        EXPECT_TRUE(argv[1].starts_with("file:///"));
        EXPECT_FALSE(std::regex_search(argv[1], std::regex("[0-9a-f]{32}")));
        const std::filesystem::path page = fileOf(argv[1]);
        EXPECT_EQ(std::filesystem::status(page).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(std::filesystem::status(page.parent_path()).permissions(), std::filesystem::perms::owner_all);
    }
    const std::string first = leadsTo(launcher.started[0][1]), second = leadsTo(launcher.started[1][1]);
    const std::regex served("(http://127\\.0\\.0\\.1:[0-9]+/)([0-9a-f]{32})/([0-9]+)/(.*)");
    std::smatch m1, m2;
    ASSERT_TRUE(std::regex_match(first, m1, served)) << first;
    ASSERT_TRUE(std::regex_match(second, m2, served)) << second;
    // One server, a ticket for each address, one folder number each.
    EXPECT_EQ(m1[1], m2[1]);
    EXPECT_NE(m1[2], m2[2]);
    EXPECT_NE(m1[3], m2[3]);
    EXPECT_EQ(m1[4], "a.html");
    EXPECT_EQ(m2[4], "documentation/index.html");

    kvpageserver::setServer(&pages);
    pages.down = true;
    main->runAppletBrowser("/work/b c.html");
    EXPECT_EQ(launcher.started.back(), (Argv{"xdg-open", "file:///work/b c.html"}));
}

// An effect's help page (a file of the system folder, which the editor names by its file) opens
// through the server with the system folder as the root, so that the page reaches the player and
// the demo beside "documentation/", and with only those folders offered; other files open as
// they are named.
TEST_F(velumoBrowserTest, filesOfTheSystemFolderGoThroughTheServerFromItsRoot) {
    startPastStartUp();
    const std::string help = "documentation/applets/tabmenuhelp.html",
                      served = *pages.address(systemfolder, help, {"documentation", "player", "templates"});
    main->executeLocalURL("file://" + systemfolder + help);
    main->executeLocalURL("file:///elsewhere/page.html");
    main->executeLocalURL("file://" + systemfolder);
    pages.down = true;
    main->executeLocalURL("file://" + systemfolder + help);
    EXPECT_EQ(launcher.started, (std::vector<Argv>{{"xdg-open", served},
                                                   {"xdg-open", "file:///elsewhere/page.html"},
                                                   {"xdg-open", "file://" + systemfolder},
                                                   {"xdg-open", "file://" + systemfolder + help}}));
    EXPECT_TRUE(dialogs.calls.empty());
}

// The same through the program's own server: the help page reaches its player, its demo and
// the other pages of the guide, and nothing else of the system folder (the settings with the
// mail server and user, the logs, the program's own files) is there for it or any page shown.
TEST_F(velumoBrowserTest, aHelpPageServedFromTheSystemFolderReachesOnlyWhatHelpPagesLoad) {
    const std::map<std::string, std::string> files{
        {"documentation/applets/tabmenuhelp.html", "<p>help"},
        {"documentation/index.html", "<p>guide"},
        {"player/ruffle.js", "player script"},
        {"templates/tabmenu.swf", "FWS demo"},
        {"templates/blindsshow1.jpg", "picture"},
        {"logs/velumo.log", "SECRET log"},
        {"bin/messages.txt", "SECRET messages"},
        {"qe.properties", "SECRET properties"},
        {"logo.jpg", "SECRET picture"},
    };
    for (const auto& [name, text] : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(qtext(systemfolder + name)).absolutePath()));
        ASSERT_TRUE(kvutil::saveFile(systemfolder + name, text));
    }
    startPastStartUp("usedefaultbrowser=true\r\nsmtpserver=SECRET.example\r\nsmtpusername=bob\r\n");
    kvpageserver::setServer(nullptr);
    main->executeLocalURL("file://" + systemfolder + "documentation/applets/tabmenuhelp.html");
    ASSERT_EQ(launcher.started.size(), 1u);
    const std::regex served(
        "http://127\\.0\\.0\\.1:([0-9]+)(/[0-9a-f]{32})(/[0-9]+/)documentation/applets/tabmenuhelp\\.html");
    const std::string address = leadsTo(launcher.started[0][1]);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(address, m, served)) << address;
    const auto port = static_cast<unsigned short>(std::stoi(m[1]));
    // The browser trades the address's ticket for the cookie first.
    const std::string traded =
        velumo_test::httpGet(port, m[2].str() + m[3].str() + "documentation/applets/tabmenuhelp.html");
    ASSERT_EQ(velumo_test::httpStatus(traded), 200) << traded;
    const size_t at = traded.find("\r\nSet-Cookie: ") + 14;
    const std::string cookie = traded.substr(at, traded.find(';', at) - at);
    const auto get = [&](const std::string& name) {
        return velumo_test::exchange("127.0.0.1", port,
                                     "GET " + m[3].str() + name +
                                         " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                         "\r\nCookie: " + cookie + "\r\nConnection: close\r\n\r\n");
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const std::string answer = get(name);
        const bool offered = text.rfind("SECRET", 0) != 0;
        EXPECT_EQ(velumo_test::httpStatus(answer), offered ? 200 : 404);
        EXPECT_EQ(velumo_test::httpBody(answer) == text, offered);
    }
    for (const char* name : {"settings.dat", "logs/missing.log", "fonts/a.fft"}) {
        SCOPED_TRACE(name);
        const std::string answer = get(name);
        EXPECT_EQ(velumo_test::httpStatus(answer), 404);
        EXPECT_EQ(answer.find("SECRET"), std::string::npos);
    }
}

TEST_F(velumoBrowserTest, helpCommandsOpenTheShippedPages) {
    startPastStartUp();
    struct Case {
        std::function<void()> open;
        const char* page;
    };
    const Case cases[] = {
        {[this] { find<QAction>("vlhelpitem")->trigger(); }, "index.html"},
        {[this] { find<QAction>("tutorialitem")->trigger(); }, "tutorial.html"},
        {[this] { find<QPushButton>("convertfonthelpbutton")->click(); }, "fontconversion.html"},
        {[this] { find<QPushButton>("helpbutton")->click(); }, "configuringsettings.html"},
        {[this] { find<QPushButton>("helpemailbutton")->click(); }, "sendingflashmails.html"},
        {[this] { main->openHelpPage("screensaverdialog.html"); }, "screensaverdialog.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        launcher.started.clear();
        c.open();
        ASSERT_EQ(launcher.started.size(), 1u);
        EXPECT_EQ(launcher.started[0],
                  (Argv{"xdg-open", *pages.address(systemfolder, std::string("documentation/") + c.page,
                                                   velumo::helpPageFolders)}));
        // The program ships every page its help commands open.
        EXPECT_TRUE(QFileInfo(QString(VELUMO_SOURCE_DIR "/system/documentation/") + c.page).isFile());
    }
}

}  // namespace

namespace {

// A catalogue effect with its demo written into the templates folder.
class velumoPreviewTest : public velumoBrowserTest {
protected:
    void SetUp() override {
        velumoBrowserTest::SetUp();
        QDir(folder.path()).mkpath("templates");
        startPastStartUp();
        QTreeWidgetItemIterator it(find<QTreeWidget>("applettree"), QTreeWidgetItemIterator::NoChildren);
        ASSERT_TRUE(*it);
        item = *it;
        const kvappletinfo* info =
            kvappletcatalog::findByDisplayName(main->getAppletDefinitions(), latin1(item->text(0)));
        ASSERT_TRUE(info);
        displayname = info->appletname;
        systemname = info->systemappletname;
    }
    // A press on the effect enables the button, as for the user.
    void preview() {
        QTreeWidget* tree = item->treeWidget();
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        auto* button = find<QPushButton>("previewappletbutton");
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    std::string templates() const { return systemfolder + "templates/"; }
    std::optional<std::string> page() const { return kvutil::readFileLocal(templates() + "preview.html"); }
    std::string head() const {
        return "<HTML><HEAD>" + kvhtmlpage::charsetDeclaration("windows-1252") + "<TITLE>Applet : " + displayname +
               "</TITLE>" + kvhtmlpage::playerScripts() + "</HEAD><BODY>\r\n<P align=\"CENTER\"><BR>\r\n";
    }
    // The preview page opened, offering the demo it shows.
    void expectOpened(const std::string& demo) {
        ASSERT_EQ(launcher.started.size(), 1u);
        EXPECT_EQ(launcher.started[0],
                  (Argv{"xdg-open", *pages.address(systemfolder + "templates/", "preview.html", {}, demo)}));
        launcher.started.clear();
    }

    QTreeWidgetItem* item = nullptr;
    std::string displayname, systemname;
};

TEST_F(velumoPreviewTest, movieDemoShowsWithItsOwnValuesAndTheDefaults) {
    // The demo movie: bytes around the effect data, whose HTML store lacks quality, mode and
    // colour; the colour comes from the generated store.
    const std::string demo =
        std::string("FWS\x06junk", 8) +
        "<APPLETINFO>\r\nappletname=x\r\n</APPLETINFO>\r\n<HTML>\r\nwidth=320\r\nheight=240\r\n"
        "quality=null\r\nmode=\r\n</HTML>\r\n<GENERATED>\r\nbackgroundcolor=FF8000\r\n</GENERATED>\r\n"
        "<HTML>\r\nwidth=1\r\n</HTML>\r\n";
    ASSERT_TRUE(kvutil::saveFile(templates() + systemname + ".swf", demo));
    preview();
    expectOpened(systemname + ".swf");
    const std::optional<std::string> text = page();
    ASSERT_TRUE(text);
    const std::string d = systemname + ".swf";
    // Only the first block counts: the width after it is not read.
    EXPECT_EQ(*text, head() + "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" codebase=\"" +
                         kvhtmlpage::playerdownloadsite +
                         "/pub/shockwave/cabs/flash/swflash.cab#version=5,0,0,0\"\r\n"
                         "WIDTH=\"320\" HEIGHT=\"240\">\r\n"
                         "<PARAM NAME=movie VALUE=\"" +
                         d +
                         "\"> \r\n"
                         "<PARAM NAME=quality VALUE=\"high\"> \r\n"
                         "<PARAM NAME=wmode VALUE=\"opaque\"> \r\n"
                         "<PARAM NAME=bgcolor VALUE=\"#FF8000\">\r\n"
                         "<EMBED src=\"" +
                         d +
                         "\" quality=\"high\" wmode=\"opaque\" bgcolor=\"#FF8000\"\r\n"
                         "WIDTH=\"320\" \r\nHEIGHT=\"240\" \r\nTYPE=\"application/x-shockwave-flash\" \r\n"
                         "PLUGINSPAGE=\"" +
                         kvhtmlpage::playerpagesite +
                         "/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash\">\r\n"
                         "</EMBED>\r\n</OBJECT>\r\n</p></BODY></HTML>\r\n");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(velumoPreviewTest, scriptDemoLosesTheServerPrefixOnceAndIsNotRewrittenAgain) {
    const std::string path = templates() + systemname + ".js";
    // The second prefix is only whole once the first is cut out of the middle of it.
    ASSERT_TRUE(kvutil::saveFile(path,
                                 "a=\"../filehandling/readfile.jsp?fn=x.txt\";\r\n"
                                 "b=\"../filehandling/../filehandling/readfile.jsp?fn=readfile.jsp?fn=y.gif\";\r\n"));
    preview();
    expectOpened(systemname + ".js");
    EXPECT_EQ(kvutil::readFileLocal(path), "a=\"x.txt\";\r\nb=\"y.gif\";\r\n");
    const std::string expected =
        head() + "<SCRIPT language=\"JavaScript\" src=\"" + systemname + ".js\">\r\n</SCRIPT></p></BODY></HTML>\r\n";
    EXPECT_EQ(page(), expected);

    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        QFile f(qtext(path));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(kvutil::saveFile(templates() + "preview.html", "stale"));
    preview();
    expectOpened(systemname + ".js");
    EXPECT_EQ(QFileInfo(qtext(path)).lastModified(), old);
    EXPECT_EQ(page(), expected);
}

// The preview page loads the player from beside it: the templates folder gets the shipped one.
TEST_F(velumoPreviewTest, previewPageGetsThePlayerBesideIt) {
    std::filesystem::create_directories(systemfolder + "player");
    ASSERT_TRUE(kvutil::saveFile(systemfolder + "player/package.json", "{\"version\": \"1.2.3\"}"));
    ASSERT_TRUE(kvutil::saveFile(systemfolder + "player/ruffle.js", "script"));
    ASSERT_TRUE(kvutil::saveFile(templates() + systemname + ".swf", "FWS\x06"));
    preview();
    expectOpened(systemname + ".swf");
    EXPECT_EQ(kvutil::readFileLocal(templates() + "player/ruffle.js"), "script");
    EXPECT_NE(page()->find("<SCRIPT src=\"player/ruffle.js\"></SCRIPT></HEAD>"), std::string::npos);
}

TEST_F(velumoPreviewTest, missingDemoIsReportedAndOpensNothing) {
    preview();
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_FALSE(page());
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_EQ(dialogs.lastError(),
              qtext("Error! The demo of " + displayname + " could not be read from " + templates() + "."));
    // An item that names no effect of the catalogue does nothing at all.
    QTreeWidgetItem stray(QStringList{"No Such Effect"});
    main->previewAppletActionPerformed(&stray);
    EXPECT_EQ(dialogs.calls.size(), 1u);
}

}  // namespace
