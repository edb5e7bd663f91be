#include "shell/velumo.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "generator/kvutil.h"
#include "platform/Latin1.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedLauncher.h"

namespace {

using Argv = ScriptedLauncher::Argv;

class velumoBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        systemfolder = latin1(folder.path()) + "/";
    }

    // Starts the program with these lines in its settings file.
    velumo& start(const std::string& settings = "usedefaultbrowser=true\r\n") {
        EXPECT_TRUE(kvutil::saveFile(systemfolder + "settings.dat", settings));
        main = std::make_unique<velumo>(systemfolder);
        main->open();
        dialogs.calls.clear();
        return *main;
    }
    template <typename T>
    T* find(const char* name) const {
        return main->getShell()->findChild<T*>(name);
    }

    QTemporaryDir folder;
    std::string systemfolder;
    ScriptedDialogs dialogs;
    ScriptedLauncher launcher;
    std::unique_ptr<velumo> main;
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
         {"xdg-open", a}, {"xdg-open", b}, {1}},
        {"usedefaultbrowser=true\r\nbrowserpath=\r\nbrowserkill=false\r\n", {"xdg-open", a}, {"xdg-open", b}, {}},
        {"usedefaultbrowser=false\r\nbrowserpath=/opt/my browser\r\nbrowserkill=true\r\n",
         {"/opt/my browser", a}, {"/opt/my browser", b}, {1}},
        // Kept open: two pages, two browsers.
        {"usedefaultbrowser=false\r\nbrowserpath=/opt/browser\r\nbrowserkill=false\r\n",
         {"/opt/browser", a}, {"/opt/browser", b}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        launcher.started.clear();
        launcher.killed.clear();
        start(c.settings);
        main->executeLocalURL(a);
        main->executeLocalURL(b);
        EXPECT_EQ(launcher.started, (std::vector<Argv>{c.first, c.second}));
        EXPECT_EQ(launcher.killed, c.killed);
        EXPECT_TRUE(dialogs.calls.empty());
    }
}

TEST_F(velumoBrowserTest, withoutABrowserNothingStartsAndTheUserIsTold) {
    start("usedefaultbrowser=false\r\nbrowserpath=\r\n");
    main->runAppletBrowser("/work/x.html");
    EXPECT_TRUE(launcher.started.empty());
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_EQ(dialogs.lastError(), "Error! You have to specify a browser in the program settings first.");
}

TEST_F(velumoBrowserTest, aBrowserThatCannotStartIsReportedAndNotRemembered) {
    start("usedefaultbrowser=false\r\nbrowserpath=/no/such/browser\r\nbrowserkill=true\r\n");
    launcher.fail = true;
    main->executeLocalURL("http://example.org/");
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_EQ(dialogs.lastError(),
              "Error! The browser /no/such/browser could not be started to open http://example.org/.");
    // The next page starts a browser and has nothing to end.
    launcher.fail = false;
    main->executeLocalURL("http://example.org/");
    EXPECT_EQ(launcher.started.size(), 2u);
    EXPECT_TRUE(launcher.killed.empty());
}

TEST_F(velumoBrowserTest, generatedPageReachesTheBrowserAsOneUnchangedArgument) {
    start();
    const std::string path = "/work/it's \"$(rm -rf x)\" & `y`; z.html";
    main->runAppletBrowser(path);
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], (Argv{"xdg-open", "file://" + path}));
}

TEST_F(velumoBrowserTest, helpCommandsOpenTheShippedPages) {
    start();
    struct Case {
        std::function<void()> open;
        const char* page;
    };
    const Case cases[] = {
        {[this] { find<QAction>("vlhelpitem")->trigger(); }, "index.html"},
        {[this] { find<QAction>("tutorialitem")->trigger(); }, "tutorial.html"},
        {[this] { find<QPushButton>("convertfonthelpbutton")->click(); }, "fontconversion.html"},
        {[this] { main->helpbuttonActionPerformed(); }, "configuringsettings.html"},
        {[this] { main->helpemailbuttonActionPerformed(); }, "sendingflashmails.html"},
        {[this] { main->openHelpPage("screensaverdialog.html"); }, "screensaverdialog.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        launcher.started.clear();
        c.open();
        ASSERT_EQ(launcher.started.size(), 1u);
        EXPECT_EQ(launcher.started[0], (Argv{"xdg-open", "file://" + systemfolder + "documentation/" + c.page}));
        // The program ships every page its help commands open.
        EXPECT_TRUE(QFileInfo(QString(VELUMO_SOURCE_DIR "/system/documentation/") + c.page).isFile());
    }
}

}  // namespace

