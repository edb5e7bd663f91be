/*
 * Tests the program's main window: its size, title, controls, menus and accelerators, the splash
 * and About window, where dialogs and wait windows appear, and start-up's folders, font list and
 * printed lines. Most cases use ProgramFixture, which starts the program against a system folder
 * with a settings file and records dialogs through ScriptedDialogs. The first-run cases build the
 * program themselves from a copy of the test data and inspect the tutorial box while it is up.
 * CaptureStdout swaps the standard output buffer for the life of one object, so it must exist
 * before start() to catch start-up's lines.
 */
#include "shell/velumo.h"

#include <filesystem>
#include <iostream>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "editor/kvvelumoconfiguration.h"
#include "editor/kvvelumogeneratorlogdialog.h"
#include "shell/ProgramFixture.h"
#include "support/ScriptedDialogs.h"
#include "qtconvert/Latin1.h"

namespace {

// Collects what the code under test writes to standard output.
class CaptureStdout {
public:
    // Members are initialised in declaration order, so buffer exists before old receives cout's
    // previous buffer in exchange for it. The destructor body puts that buffer back before buffer
    // itself is destroyed.
    CaptureStdout() : old(std::cout.rdbuf(buffer.rdbuf())) {}
    ~CaptureStdout() { std::cout.rdbuf(old); }
    std::string text() const { return buffer.str(); }

private:
    std::ostringstream buffer;
    std::streambuf* old;
};

// start() starts as on a machine that has run the program before: the settings file exists, so
// no first-run box comes up.
class velumoTest : public ProgramFixture {
protected:
    QWidget* about() const { return find<QWidget>("AboutVelumoDialog"); }
};

TEST_F(velumoTest, mainWindowOpensWithItsControls) {
    CaptureStdout out;
    velumo& v = start();
    QMainWindow* shell = v.getShell();
    // 850 by 500 is the outer frame, not the client area.
    EXPECT_EQ(shell->frameGeometry().size(), QSize(850, 500));
    EXPECT_EQ(shell->windowTitle(), "Advanced Velumo - ");
    EXPECT_TRUE(shell->isVisible());
    for (const char* name : {"previewappletbutton", "editappletbutton"}) {
        auto* button = find<QPushButton>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_FALSE(button->isEnabled()) << name;
        EXPECT_EQ(button->height(), 20);
    }
    EXPECT_EQ(find<QPushButton>("previewappletbutton")->text(), "Preview");
    EXPECT_EQ(find<QPushButton>("editappletbutton")->toolTip(), "Edit the selected effect");
    EXPECT_EQ(find<QWidget>("mainleftpanel")->width(), 180);
    auto* label = find<QLabel>("innermessagelabel");
    EXPECT_EQ(label->text(), "No applet selected...");
    EXPECT_EQ(label->geometry(), QRect(0, 0, 350, 18));
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(find<QWidget>("screensaverframe")->isVisible());
    EXPECT_FALSE(find<QAction>("saveasitem")->isEnabled());
    EXPECT_EQ(v.getSystemFolder(), systemfolder);
    EXPECT_EQ(v.getWorkFolder(), systemfolder + "projects/");
    EXPECT_EQ(v.getAppletTypes().size(), 2u);
    // Start-up prints the loaded settings path and then the system folder, one line each.
    EXPECT_EQ(out.text(), "loaded file : " + systemfolder + "settings.dat\nsystem folder : " + systemfolder + "\n");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(velumoTest, menusHoldTheirItemsAndAccelerators) {
    start();
    const QList<QAction*> menus = main->getShell()->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    const std::vector<std::vector<QString>> expected = {
        {"Open Existing File...", "Save File As ...", "", "Settings...", "", "Exit"},
        {"Convert Fonts...", "E-mail Flash...", "Screensaver..."},
        {"User Guide", "Tutorial", "", "About Advanced Velumo"}};
    const QString titles[] = {"File", "Tools", "Help"};
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(menus[m]->text(), titles[m]);
        const QList<QAction*> items = menus[m]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[m].size())) << m;
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->isSeparator(), expected[m][i].isEmpty());
            EXPECT_EQ(items[i]->text(), expected[m][i]);
        }
    }
    // The menus show the item texts alone: no accelerator hint beside them.
    struct drawnitems : QProxyStyle {
        mutable QStringList texts;
        void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const override {
            if (element == CE_MenuItem)
                if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
                    if (item->menuItemType == QStyleOptionMenuItem::Normal) texts << item->text;
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    };
    for (int m = 0; m < 3; ++m) {
        drawnitems style;
        QMenu* menu = menus[m]->menu();
        menu->setStyle(&style);
        menu->adjustSize();
        // grab renders the menu off screen, which calls drawControl for each item.
        menu->grab();
        // The proxy style is destroyed at the end of this pass, so the menu gets its default style
        // back first.
        menu->setStyle(nullptr);
        QStringList shown;
        for (const QString& text : expected[m])
            if (!text.isEmpty()) shown << text;
        EXPECT_EQ(style.texts.join(" | ").toStdString(), shown.join(" | ").toStdString());
    }
}

TEST_F(velumoTest, acceleratorsActOnlyThroughEnabledItems) {
    start();
    QMainWindow* shell = main->getShell();
    // Shortcuts reach the window only once it is active, hence the wait.
    shell->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell));
    QTest::keyClick(shell, Qt::Key_S, Qt::ControlModifier);  // "Save File As ..." is disabled
    EXPECT_TRUE(dialogs.calls.empty());
    QTest::keyClick(shell, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::OpenFile), 1);
    // Once the action is enabled, the same key opens the save chooser.
    find<QAction>("saveasitem")->setEnabled(true);
    QTest::keyClick(shell, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::SaveFile), 1);
}

TEST_F(velumoTest, settingsItemOpensTheSettingsDialog) {
    start();
    find<QAction>("settingsitem")->trigger();
    EXPECT_TRUE(dialogs.calls.empty());
    QWidget* settings = find<QWidget>("SettingsDialog");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->parentWidget(), main->getShell());
}

TEST_F(velumoTest, closingTheMainWindowEndsTheEventLoopEvenWithTheSplashShown) {
    start();
    ASSERT_TRUE(about()->isVisible());
    bool timedOut = false;
    // The close is queued, so it runs only after exec has started the loop. The guard quits after
    // three seconds and marks the run as timed out, so a loop that would not end cannot hang the
    // test.
    QTimer::singleShot(0, main->getShell(), [this] { main->getShell()->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(3000);
    QApplication::exec();
    EXPECT_FALSE(timedOut);
}

TEST_F(velumoTest, editorWaitWindowsStandOverTheMainWindow) {
    start();
    kvmainobject& host = *main;
    // The program serves as the editor's kvmainobject, and its shell window is the main window.
    EXPECT_EQ(host.getShellWindow(), main->getShell());
    // With the main window at the origin, the message window is expected at 275, 250.
    main->getShell()->move(0, 0);
    host.showBriefMessage("Generating Effect...");
    const QList<QLabel*> labels = main->getShell()->findChildren<QLabel*>("messagelabel");
    ASSERT_EQ(labels.size(), 1);
    QWidget* window = labels[0]->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(labels[0]->text(), "Generating Effect...");
    EXPECT_EQ(window->pos(), QPoint(275, 250));
    host.hideBriefMessage();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(velumoTest, exitEndsTheProcessWithCodeZero) {
    start();
    int code = -1;
    // Replacing the exit hook lets the test read the code without ending the test process.
    main->exitProcess = [&code](int c) { code = c; };
    find<QAction>("exititem")->trigger();
    EXPECT_EQ(code, 0);
}

TEST_F(velumoTest, treeButtonsIgnoreCategoriesAndEmptySelections) {
    start();
    auto* tree = find<QTreeWidget>("applettree");
    // A category with one child. Selecting only the category must open nothing, the same as having
    // nothing selected.
    auto* category = new QTreeWidgetItem(tree, QStringList{"Menus"});
    new QTreeWidgetItem(category, QStringList{"Some Effect"});
    main->editappletbuttonActionPerformed();
    main->previewappletbuttonActionPerformed();
    category->setSelected(true);
    main->editappletbuttonActionPerformed();
    main->previewappletbuttonActionPerformed();
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(velumoTest, splashShowsAndTheTimerHidesIt) {
    start();
    ASSERT_TRUE(about()->isVisible());
    EXPECT_EQ(about()->size(), QSize(540, 350));
    EXPECT_EQ(about()->windowTitle(), "About Advanced Velumo");
    auto* timer = main->findChild<QTimer*>("splashtimer");
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 3000);
    // run hides the splash; a second call, with it already hidden, keeps it hidden.
    main->run();
    EXPECT_FALSE(about()->isVisible());
    main->run();
    EXPECT_FALSE(about()->isVisible());
}

TEST_F(velumoTest, aboutIsPlacedWithTheSplashConstants) {
    start();
    main->getShell()->move(0, 0);
    main->vlaboutitemActionPerformed();
    // Main window at 0, 0 with an 850 by 500 frame: (850 - 546) / 2 = 152 and (500 - 356) / 2 =
    // 72.
    EXPECT_EQ(about()->geometry(), QRect(152, 72, 540, 350));
    // Outer bounds 701 by 401 at 100, 50.
    const QSize frame = main->getShell()->frameGeometry().size() - main->getShell()->size();
    // Subtracting the frame's extra size makes the outer bounds exactly 701 by 401.
    main->getShell()->resize(QSize(701, 401) - frame);
    main->getShell()->move(100, 50);
    main->vlaboutitemActionPerformed();
    // (701 - 546) / 2 = 77 and (401 - 356) / 2 = 22, truncated.
    EXPECT_EQ(about()->geometry(), QRect(177, 72, 540, 350));
}

// At start-up the main window may not have its place yet: the splash takes the screen's middle.
TEST_F(velumoTest, theSplashStandsInTheMiddleOfTheScreen) {
    start();
    ASSERT_TRUE(about()->isVisible());
    // Only centres are compared, so the splash's frame size does not matter.
    EXPECT_EQ(about()->geometry().center(), main->getShell()->screen()->availableGeometry().center());
}

// Each dialog comes up over the main window wherever that stands, inside the screen, and as a
// dialog window stays in front of it.
TEST_F(velumoTest, dialogsComeUpOverTheMainWindow) {
    start();
    QMainWindow* shell = main->getShell();
    const QRect screen = shell->screen()->availableGeometry();
    // Each entry names a dialog and the method that shows it; a null method means the test shows
    // the dialog itself.
    const std::vector<std::pair<const char*, void (velumo::*)()>> dialogs = {
        {"SettingsDialog", &velumo::settingsitemActionPerformed},
        {"ScreensaverDialog", &velumo::screensaveritemActionPerformed},
        {"ConvertFontDialog", &velumo::convertfontsitemActionPerformed},
        {"SendMailDialog", nullptr}};  // its command first asks for a mail server
    // One position is near the screen's top left and one near its bottom right, where centring on
    // the main window would push a dialog off the screen.
    for (const QPoint at : {QPoint(40, 30), QPoint(screen.right() - 300, screen.bottom() - 200)}) {
        shell->move(at);
        for (const auto& [name, show] : dialogs) {
            auto* dialog = find<QWidget>(name);
            ASSERT_TRUE(dialog) << name;
            // Hidden first so that each showing places the dialog anew.
            dialog->hide();
            if (show)
                (main.get()->*show)();
            else
                dialog->show();
            ASSERT_TRUE(dialog->isVisible()) << name;
            EXPECT_EQ(dialog->windowType(), Qt::Dialog) << name;
            const QRect placed = dialog->frameGeometry();
            EXPECT_TRUE(screen.contains(placed)) << name;
            // Centring is checked only where a dialog of this size, centred on the main window,
            // would fit on the screen; otherwise it must only stay on screen.
            if (screen.contains(
                    QRect(QPoint(), placed.size())
                        .translated(shell->frameGeometry().center() - QRect(QPoint(), placed.size()).center()))) {
                EXPECT_LE((placed.center() - shell->frameGeometry().center()).manhattanLength(), 2) << name;
            }
        }
    }
    // The editor's generator log too.
    auto* editor = find<kvvelumoconfiguration2>("conf");
    ASSERT_TRUE(editor);
    shell->move(60, 40);
    // The log window belongs to the editor and is opened through its button handler.
    editor->generatorlog_Clicked();
    QWidget* log = editor->logWindow();
    ASSERT_TRUE(log->isVisible());
    EXPECT_EQ(log->windowType(), Qt::Dialog);
    // Placed before its frame is known the first time: a few pixels of frame may be off.
    EXPECT_LE((log->frameGeometry().center() - shell->frameGeometry().center()).manhattanLength(), 8);
}

// On a first run the tutorial box comes while the settings are read, over the open main window:
// the defaults are in the file and the splash is out of the way, and what start-up does after the
// settings (the editor, the catalogue, the projects and fonts folders, the "system folder" line)
// comes after the box. The splash comes back last.
TEST(velumoFirstRun, theTutorialBoxComesWhileTheSettingsAreRead) {
    // Overrides the information box to take a snapshot of start-up's state at the moment the box
    // comes. The flags for steps that must not have happened yet start true, so they read false
    // only if the box really came.
    struct watchingdialogs : ScriptedDialogs {
        std::string systemfolder;
        const CaptureStdout* out = nullptr;
        bool windowshown = false, settingswritten = false, splashhidden = false;
        bool editorthere = true, treefilled = true, projectsthere = true, fontsthere = true, folderprinted = true;
        void information(QWidget* parent, const QString& title, const QString& text) override {
            ScriptedDialogs::information(parent, title, text);
            windowshown = parent->isVisible();
            settingswritten = kvutil::readFileLocal(systemfolder + "settings.dat").has_value();
            splashhidden = !parent->findChild<QWidget*>("AboutVelumoDialog")->isVisible();
            editorthere = parent->findChild<QWidget*>("conf") != nullptr;
            treefilled = parent->findChild<QTreeWidget*>("applettree")->topLevelItemCount() > 0;
            projectsthere = QDir(qtext(systemfolder + "projects")).exists();
            fontsthere = QDir(qtext(systemfolder + "fonts")).exists();
            // out points to the capture made before the program was built, so its text shows what
            // start-up had printed up to the box.
            folderprinted = out->text().find("system folder : ") != std::string::npos;
        }
    } dialogs;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Copies the test system folder to a temporary place, so the run starts from fresh data and
    // leaves the source untouched.
    std::filesystem::copy(std::filesystem::path(VELUMO_TEST_DATA_DIR) / "shell" / "system", folder.path().toStdString(),
                          std::filesystem::copy_options::recursive);
    dialogs.systemfolder = latin1(folder.path()) + "/";
    CaptureStdout out;
    dialogs.out = &out;
    velumo main(dialogs.systemfolder);
    main.open();
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Information), 1);
    EXPECT_EQ(dialogs.calls[0].title, "Tutorial");
    EXPECT_TRUE(dialogs.windowshown);
    EXPECT_TRUE(dialogs.settingswritten);
    EXPECT_TRUE(dialogs.splashhidden);
    // At the moment of the box, none of the later start-up steps has run.
    EXPECT_FALSE(dialogs.editorthere);
    EXPECT_FALSE(dialogs.treefilled);
    EXPECT_FALSE(dialogs.projectsthere);
    EXPECT_FALSE(dialogs.fontsthere);
    EXPECT_FALSE(dialogs.folderprinted);
    // Start-up goes on after the box.
    EXPECT_NE(main.getShell()->findChild<QWidget*>("conf"), nullptr);
    EXPECT_GT(main.getShell()->findChild<QTreeWidget*>("applettree")->topLevelItemCount(), 0);
    EXPECT_TRUE(QDir(folder.path() + "/projects").exists());
    EXPECT_TRUE(QDir(folder.path() + "/fonts").exists());
    EXPECT_NE(out.text().find("system folder : "), std::string::npos);
    EXPECT_TRUE(main.getShell()->findChild<QWidget*>("AboutVelumoDialog")->isVisible());
}

// The first run's box stands over the main window, also where the window system gives the shown
// main window its place a moment later, as a window manager does.
TEST(velumoFirstRun, theTutorialBoxStandsOverTheMainWindow) {
    // The window manager, standing in: the main window moves to its place once it is shown.
    struct windowmanager : QObject {
        // Moves the main window once it has been shown, queued so that the move comes a moment
        // later; returning false lets the event through.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->objectName() == "shell") {
                auto* window = static_cast<QWidget*>(watched);
                QTimer::singleShot(0, window, [window] { window->move(60, 50); });
            }
            return false;
        }
    } placing;
    // Installed on the application so that it sees the Show event of the window named "shell".
    qApp->installEventFilter(&placing);
    // The real box, looked at and closed as the user would.
    QRect box, mainwindow;
    QTimer look;
    look.setInterval(10);
    // While open() waits on the box, this timer keeps firing every 10 ms. It finds the visible
    // Tutorial message box, records its frame and the main window's frame, and presses OK so that
    // start-up goes on.
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->windowTitle() == "Tutorial") {
                box = b->frameGeometry();
                mainwindow = b->parentWidget()->window()->frameGeometry();
                b->button(QMessageBox::Ok)->click();
            }
    });
    look.start();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::filesystem::copy(std::filesystem::path(VELUMO_TEST_DATA_DIR) / "shell" / "system", folder.path().toStdString(),
                          std::filesystem::copy_options::recursive);
    CaptureStdout out;
    velumo main(latin1(folder.path()) + "/");
    main.open();
    // Removed before placing goes out of scope, so the application holds no pointer to it.
    qApp->removeEventFilter(&placing);
    ASSERT_FALSE(box.isNull());
    // The main window did move to 60, 50, so the box's centre must follow its new place within 20
    // pixels.
    EXPECT_EQ(mainwindow.topLeft(), QPoint(60, 50));
    EXPECT_LE((box.center() - mainwindow.center()).manhattanLength(), 20)
        << "box at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height() << ", main window at "
        << mainwindow.x() << "," << mainwindow.y() << " " << mainwindow.width() << "x" << mainwindow.height();
}

TEST_F(velumoTest, aboutPictureHidesOnReleaseNotOnPress) {
    start();
    main->vlaboutitemActionPerformed();
    auto* picture = about()->findChild<QWidget*>("imageholderpanel");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->geometry(), QRect(0, 0, 540, 350));
    // A press alone leaves the window up; the release hides it.
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(270, 175));
    EXPECT_TRUE(about()->isVisible());
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(270, 175));
    EXPECT_FALSE(about()->isVisible());
    main->vlaboutitemActionPerformed();
    // A double click anywhere on the picture also hides it.
    QTest::mouseDClick(picture, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(about()->isVisible());
}

TEST_F(velumoTest, closeRequestOnlyHidesTheAboutWindow) {
    start();
    // QPointer becomes null if the window is deleted. processEvents lets any queued deletion run,
    // so the assert shows the close only hid the window.
    QPointer<QWidget> window = about();
    window->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    main->vlaboutitemActionPerformed();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(velumoTest, startUpCreatesProjectsAndFontsAndListsEveryEntryByName) {
    QDir(folder.path()).mkpath("fonts/sub");
    // Seven files with mixed-case names, plus the subfolder made above.
    for (const char* name : {"zeta.fft", "Verdana.fft", "arial.fft", "Bold.fft", "m.fft", "Courier.fft", "k.fft"}) {
        QFile f(folder.path() + "/fonts/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    velumo& v = start();
    EXPECT_TRUE(QDir(folder.path() + "/projects").exists());
    // The list holds files and the subfolder alike, sorted without regard to case: arial comes
    // before Bold, and sub before Verdana.
    EXPECT_EQ(v.getFontList(), (std::vector<std::string>{"arial.fft", "Bold.fft", "Courier.fft", "k.fft", "m.fft",
                                                         "sub", "Verdana.fft", "zeta.fft"}));
}

TEST_F(velumoTest, startUpCreatesAMissingFontsFolder) {
    velumo& v = start();
    EXPECT_TRUE(QDir(folder.path() + "/fonts").exists());
    // A newly made fonts folder gives an empty list.
    EXPECT_TRUE(v.getFontList().empty());
}

TEST_F(velumoTest, aFolderWithoutSeparatorIsKeptAsGiven) {
    // No trailing slash: folder names are appended directly, giving sysprojects and sysfonts
    // beside sys.
    systemfolder = latin1(folder.path()) + "/sys";
    velumo& v = start();
    EXPECT_EQ(v.getSystemFolder(), systemfolder);
    EXPECT_EQ(v.getWorkFolder(), systemfolder + "projects/");
    EXPECT_TRUE(QDir(folder.path() + "/sysprojects").exists());
    EXPECT_TRUE(QDir(folder.path() + "/sysfonts").exists());
}

TEST(velumoWithoutArgument, takesTheExecutablesFolder) {
    ScriptedDialogs dialogs;
    const std::string exe = latin1(QCoreApplication::applicationDirPath());
    // A settings file is written beside the executable for start-up to load.
    QFile settings(qtext(exe + "/settings.dat"));
    EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("usedefaultbrowser=true\r\n");
    settings.close();
    CaptureStdout out;
    velumo v;
    v.open();
    EXPECT_EQ(v.getSystemFolder(), exe + "/");
    // Without an argument, start-up first prints that it is looking for the folder, then the
    // executable's folder without a slash; the system folder itself gets a slash appended.
    EXPECT_EQ(out.text(), "getting system folder\n" + exe + "\nloaded file : " + exe +
                              "/settings.dat\nsystem folder : " + exe + "/\n");
}

}  // namespace
