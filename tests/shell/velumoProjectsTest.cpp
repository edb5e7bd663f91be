/*
 * Exercises the shell's project handling from outside: new projects from the catalogue, opening
 * existing files, Save As with the media a project names, and leaving with unsaved edits. The
 * fixture's main, systemfolder and scripted dialogs are shared by every test. Tests call main's
 * methods or trigger menu actions found by object name, then inspect the recorded dialog calls,
 * the files on disk, the window title and the editor. Answers are queued on the dialogs before the
 * action that asks; an OkCancel with no queued answer is taken as Cancel. A last test opens every
 * shipped effect and runs the generator on its sample.
 */
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildDir.h"
#include "editor/kvvelumoconfiguration.h"
#include "generator/kveffectdata.h"
#include "generator/kvgenerate.h"
#include "generator/kvutil.h"
#include "qtconvert/Latin1.h"
#include "shell/model/kvprojectfiles.h"
#include "shell/velumo.h"
#include "support/ScriptedDialogs.h"
#include "support/SwfCheck.h"
#include "shell/CatalogueFixture.h"

namespace {

namespace fs = std::filesystem;
using Kind = ScriptedDialogs::Kind;

// Adds the editor lookup, path and state helpers, and a second temporary folder that lies outside
// the system folder, for projects opened from elsewhere.
class velumoProjectsTest : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // editor.
        editor = main->getShell()->findChild<kvvelumoconfiguration2*>("conf");
        ASSERT_NE(editor, nullptr);
    }

    // Default work folder; it stays so until opening or saving elsewhere moves the work folder.
    std::string projects() const { return systemfolder + "projects/"; }
    std::string templates() const { return systemfolder + "templates/"; }
    // Two unreadable files both give nullopt and so compare equal, which means each EXPECT_EQ of
    // two reads also needs a test that the files exist.
    std::optional<std::string> read(const std::string& path) const { return kvutil::readFileLocal(path); }
    QString title() const { return main->getShell()->windowTitle(); }
    // The label is visible while no project is open, so it tells whether a refused action still
    // left the window empty.
    bool placeholderShown() const { return main->getShell()->findChild<QLabel*>("innermessagelabel")->isVisible(); }
    bool saveAsEnabled() const { return main->getShell()->findChild<QAction*>("saveasitem")->isEnabled(); }
    // A project opened elsewhere: the file, its folder and the media file it names.
    std::string writeProject(const std::string& name, const std::string& data) {
        // A second call with the same name overwrites the file, which lets a table reuse one path
        // for every row.
        const std::string other = latin1(elsewhere.path()) + "/";
        kvutil::saveFile(other + name, data);
        return other + name;
    }

    // Deleted with the fixture, so files written here never outlive a test.
    QTemporaryDir elsewhere;
    // Borrowed from the shell, which owns the widget.
    kvvelumoconfiguration2* editor = nullptr;
};

TEST_F(velumoProjectsTest, aNewProjectCopiesTheSampleAndItsMedia) {
    std::ostringstream out;
    // Standard output is captured only around the call and restored at once, so gtest's own output
    // is not swallowed.
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    main->openNewFile("newsticker");
    std::cout.rdbuf(old);

    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.lastError().toStdString();
    // The sample is copied byte for byte under the effect name plus "1": "newsticker" becomes
    // "newsticker1.swf".
    EXPECT_EQ(read(projects() + "newsticker1.swf"), read(templates() + "newsticker.swf"));
    // Media keep their case and subfolder, so "img/deep.gif" lands in projects/img/.
    for (const char* media : {"pic.gif", "PHOTO.JPG", "img/deep.gif"})
        EXPECT_EQ(read(projects() + media), read(templates() + media)) << media;
    // The project and its three media files: a missing one is skipped.
    std::size_t files = 0;
    // A bool adds 0 or 1; the walk is recursive, so img/deep.gif counts and the total is the
    // project plus three media.
    for (const auto& e : fs::recursive_directory_iterator(projects())) files += e.is_regular_file();
    EXPECT_EQ(files, 4u);

    EXPECT_EQ(title(), "Advanced Velumo : Editing Flash Applet newsticker1.swf");
    EXPECT_FALSE(placeholderShown());
    EXPECT_TRUE(saveAsEnabled());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->getAppletFileName(), "newsticker1.swf");
    EXPECT_NE(out.str().find("Visibility true\n"), std::string::npos) << out.str();
}

TEST_F(velumoProjectsTest, newProjectsOfEachKindNameTheirFile) {
    struct row {
        const char* effect;
        const char* file;
        const char* title;
    };
    // The extension and the title follow the effect's kind: pagefader is a script (.js),
    // analogclock is a Flash applet whose file is .prm.
    const row rows[] = {
        {"pagefader", "pagefader1.js", "Advanced Velumo : Editing JavaScript pagefader1.js"},
        {"analogclock", "analogclock1.prm", "Advanced Velumo : Editing Flash Applet analogclock1.prm"},
    };
    // All rows share one fixture, so each new project replaces the one before; with no edits in
    // between, no question may appear.
    for (const row& r : rows) {
        main->openNewFile(r.effect);
        EXPECT_TRUE(dialogs.calls.empty()) << r.effect << ": " << dialogs.lastError().toStdString();
        EXPECT_TRUE(fs::exists(projects() + r.file)) << r.file;
        EXPECT_EQ(title(), r.title);
    }
}

TEST_F(velumoProjectsTest, anExistingProjectFileIsOverwrittenOnlyAfterOk) {
    kvutil::saveFile(projects() + "newsticker1.swf", "mine");
    // No answer is queued, so the overwrite question is cancelled; the file keeps "mine", no media
    // are copied and the window stays empty.
    main->openNewFile("newsticker");  // Cancel
    ASSERT_EQ(dialogs.count(Kind::OkCancel), 1);
    EXPECT_EQ(dialogs.calls[0].title, "Overwrite file");
    EXPECT_EQ(dialogs.calls[0].text,
              "A file newsticker1.swf already exists in your work folder. Do you want to overwrite it?");
    EXPECT_EQ(read(projects() + "newsticker1.swf"), "mine");
    EXPECT_FALSE(fs::exists(projects() + "pic.gif"));
    EXPECT_TRUE(placeholderShown());

    dialogs.answer(true);
    main->openNewFile("newsticker");
    EXPECT_EQ(read(projects() + "newsticker1.swf"), read(templates() + "newsticker.swf"));

    // Without a sample movie the default data is written, but the question is about the movie.
    kvutil::saveFile(projects() + "analogclock1.swf", "mine");
    // No answer again: the question names analogclock1.swf, though the project file would be
    // analogclock1.prm, and cancelling leaves that .prm unwritten.
    main->openNewFile("analogclock");
    EXPECT_EQ(dialogs.calls.back().text,
              "A file analogclock1.swf already exists in your work folder. Do you want to overwrite it?");
    EXPECT_FALSE(fs::exists(projects() + "analogclock1.prm"));
}

TEST_F(velumoProjectsTest, effectsThatCannotBeOpenedSaySoAndChangeNothing) {
    // A project is shown first so each refusal can be seen to leave it in place.
    main->openNewFile("newsticker");
    ASSERT_TRUE(dialogs.calls.empty());
    struct row {
        const char* effect;
        const char* error;
    };
    // With its definitions file gone, analogclock is still listed but cannot be opened.
    fs::remove(templates() + "analogclock.peq");
    const row rows[] = {
        {"fademessage", "Error! The template for this applet is not available."},
        {"typewriter", "Error! Parameter data was corrupted!"},
        {"analogclock", "Error! Parameter data was corrupted!"},  // no definitions
    };
    // Each refusal shows its error while the title and the editor keep newsticker1.swf.
    for (const row& r : rows) {
        main->openNewFile(r.effect);
        EXPECT_EQ(dialogs.lastError(), r.error) << r.effect;
        EXPECT_EQ(title(), "Advanced Velumo : Editing Flash Applet newsticker1.swf");
        EXPECT_EQ(editor->getAppletFileName(), "newsticker1.swf");
    }
    EXPECT_FALSE(fs::exists(projects() + "typewriter1.swf"));  // no effect data, nothing written
}

TEST_F(velumoProjectsTest, openingAFileMakesItsFolderTheWorkFolder) {
    // Nothing is queued, so the open dialog is cancelled and only the request it got is checked.
    main->getShell()->findChild<QAction*>("openexistingfileitem")->trigger();  // cancelled
    ASSERT_EQ(dialogs.count(Kind::OpenFile), 1);
    EXPECT_EQ(dialogs.calls[0].title, "Open File...");
    // The dialog starts in the work folder and offers the three project kinds, with no names
    // preselected.
    EXPECT_EQ(dialogs.calls[0].request.folder, QString::fromStdString(projects()));
    EXPECT_EQ(dialogs.calls[0].request.patterns, (QStringList{"*.swf", "*.js", "*.prm"}));
    EXPECT_TRUE(dialogs.calls[0].request.names.isEmpty());

    // A minimal script project: its APPLETINFO block sits in a script comment with CRLF line ends
    // and names the pagefader effect.
    const std::string path =
        writeProject("fader.js",
                     "var a;\r\n/*<APPLETINFO>\r\nappletname=pagefader\r\napplettype=JAVASCRIPT\r\n"
                     "appletfilename=fader.js\r\n</APPLETINFO>\r\n<HTMLGENERATOR>\r\n</HTMLGENERATOR>*/");
    dialogs.answerFile(qtext(path));
    main->getShell()->findChild<QAction*>("openexistingfileitem")->trigger();
    EXPECT_EQ(dialogs.count(Kind::Error), 0) << dialogs.lastError().toStdString();
    // The work folder becomes the opened file's folder, ending in a slash.
    EXPECT_EQ(main->getWorkFolder(), latin1(elsewhere.path()) + "/");
    EXPECT_EQ(title(), "Advanced Velumo : Editing JavaScript fader.js");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(saveAsEnabled());

    // Later new projects are made there.
    main->openNewFile("newsticker");
    // The new project and its media are written to the new work folder, not to projects/.
    EXPECT_TRUE(fs::exists(main->getWorkFolder() + "newsticker1.swf"));
    EXPECT_TRUE(fs::exists(main->getWorkFolder() + "pic.gif"));
}

// Opened files come from anywhere: each refusal leaves the shown project as it was.
TEST_F(velumoProjectsTest, hostileFilesAreRefusedWithoutTouchingTheProject) {
    // The same shown project must survive every row below.
    main->openNewFile("newsticker");
    ASSERT_TRUE(dialogs.calls.empty());
    const std::string info = "<APPLETINFO>\r\nappletfilename=evil.swf\r\n";
    const std::string end = "</APPLETINFO>\r\n<GENERATED>\r\n</GENERATED>\r\n";
    const std::string notvalid = "Error! This is not a valid Flash or JavaScript file.";
    const std::string notemplate =
        "Error! The template for this effect does not exist or this applet is not supported by your version.";
    // A definitions file just outside the templates folder must not be reached.
    kvutil::saveFile(systemfolder + "outside.peq", "{sections,General}");
    struct row {
        std::string data;
        std::string error;
    };
    // Rows without usable effect data get notvalid; an appletname that leads upward with either
    // separator, is empty or is unknown gets notemplate; a known effect with the wrong type gets
    // the corrupted-data error.
    const row rows[] = {
        {"FWS no effect data at all", notvalid},
        {info + "appletname=newsticker\r\n</APPLETINFO>\r\n<GENERATED>\r\nx=</GENERATED>", notvalid},
        {info + "appletname=../outside\r\n" + end, notemplate},
        {info + "appletname=..\\outside\r\n" + end, notemplate},
        {info + "appletname=\r\n" + end, notemplate},
        {info + "appletname=nosuch\r\n" + end, notemplate},
        {info + "appletname=newsticker\r\napplettype=JAVASCRIPT\r\n" + end, "Error! Parameter data was corrupted!"},
    };
    // Taken once, so every row can show that a refusal does not move the work folder.
    const std::string before = main->getWorkFolder();
    for (const row& r : rows) {
        // Each row overwrites the same evil.swf in the other folder.
        main->openExistingFile(writeProject("evil.swf", r.data));
        EXPECT_EQ(dialogs.lastError().toStdString(), r.error) << r.data;
        EXPECT_EQ(main->getWorkFolder(), before);
        EXPECT_EQ(title(), "Advanced Velumo : Editing Flash Applet newsticker1.swf");
        EXPECT_EQ(editor->getAppletFileName(), "newsticker1.swf");
        EXPECT_TRUE(editor->isVisible());
    }
    // A file that does not exist gets a read error instead of a form.
    main->openExistingFile(latin1(elsewhere.path()) + "/missing.swf");
    EXPECT_NE(dialogs.lastError().indexOf("could not be read"), -1);
}

TEST_F(velumoProjectsTest, saveAsCopiesTheProjectAndItsMediaToTheChosenFolder) {
    main->openNewFile("newsticker");
    const std::string target = latin1(elsewhere.path()) + "/";
    // The answer is queued before the action that shows the save dialog.
    dialogs.answerFile(qtext(target + "copy.swf"));
    main->getShell()->findChild<QAction*>("saveasitem")->trigger();
    ASSERT_EQ(dialogs.count(Kind::SaveFile), 1);
    const ScriptedDialogs::Call& call = dialogs.calls[0];
    EXPECT_EQ(call.title, "Save As...");
    EXPECT_EQ(call.request.fileName, "newsticker1.swf");
    EXPECT_EQ(call.request.patterns, QStringList{"*.swf"});
    // The first save dialog gets no start folder; the second, below, starts in the folder chosen
    // here.
    EXPECT_TRUE(call.request.folder.isEmpty());
    // The file as it is, its old name inside, with the media it names and nothing else; this
    // fixture's template could not even be generated.
    EXPECT_EQ(dialogs.count(Kind::Error), 0) << dialogs.lastError().toStdString();
    // The copy is the project file byte for byte, so the name inside it is still newsticker1.swf.
    EXPECT_EQ(read(target + "copy.swf"), read(projects() + "newsticker1.swf"));
    std::set<std::string> copied;
    for (const auto& e : fs::recursive_directory_iterator(target))
        if (e.is_regular_file()) copied.insert(e.path().lexically_relative(target).string());
    EXPECT_EQ(copied, (std::set<std::string>{"copy.swf", "pic.gif", "PHOTO.JPG", "img/deep.gif"}));
    EXPECT_EQ(editor->getAppletFileName(), "copy.swf");
    EXPECT_FALSE(editor->hasUnsavedEdits());
    // After Save As the work folder, the editor's file name and the title all follow the copy.
    EXPECT_EQ(main->getWorkFolder(), target);
    EXPECT_EQ(title(), "Advanced Velumo : Editing Flash Applet copy.swf");

    // The next dialog opens where this one ended; an existing target is asked about.
    dialogs.answerFile(qtext(target + "copy.swf"));
    main->getShell()->findChild<QAction*>("saveasitem")->trigger();
    EXPECT_EQ(dialogs.calls.back().kind, Kind::OkCancel);
    EXPECT_EQ(dialogs.calls.back().text,
              "A file copy.swf already exists in the folder you have chosen. Do you want to overwrite it?");
    EXPECT_EQ(dialogs.calls[dialogs.calls.size() - 2].request.folder, qtext(target));
}

// A picture kept as a link goes into the copy as a file of its own; one that cannot be copied is
// named, not passed over in silence.
TEST_F(velumoProjectsTest, saveAsCopiesLinkedPicturesAndNamesWhatItLeftOut) {
    main->openNewFile("newsticker");
    const std::string shared = latin1(elsewhere.path()) + "/shared.gif";
    kvutil::saveFile(shared, "shared picture");
    // pic.gif becomes a symbolic link to a file in the other folder; the copy must be a plain file
    // with the linked content.
    fs::remove(projects() + "pic.gif");
    fs::create_symlink(shared, projects() + "pic.gif");
    QTemporaryDir other;
    const std::string target = latin1(other.path()) + "/";
    // A folder with the media file's name makes that one copy fail.
    fs::create_directory(target + "PHOTO.JPG");  // in the way of the copy
    // Cleared so the last error can only come from this save.
    dialogs.calls.clear();
    // Called directly with folder and name, with no save dialog in between.
    main->saveFileAs(target, "copy.swf");

    EXPECT_FALSE(fs::is_symlink(target + "pic.gif"));
    EXPECT_EQ(read(target + "pic.gif"), "shared picture");
    // The other media are still copied when one fails; the error lists only the failed one.
    EXPECT_TRUE(fs::exists(target + "img/deep.gif"));
    EXPECT_EQ(dialogs.lastError().toStdString(),
              "Error! These files that copy.swf uses could not be copied to " + target + ": PHOTO.JPG.");
}

// The user's own PNG pictures and MP3 sounds travel with the project like its other media, and
// one that cannot be copied is named.
TEST_F(velumoProjectsTest, saveAsTakesPngPicturesAndMp3Sounds) {
    std::string data = *read(templates() + "newsticker.swf");
    // 26 is the length of "pictures=pic.gif|PHOTO.JPG" (9 + 7 + 1 + 9); if the template lacks that
    // text, find returns npos and replace throws std::out_of_range.
    data.replace(data.find("pictures=pic.gif|PHOTO.JPG"), 26, "pictures=Holiday.PNG|beach.png\r\nsound=tune.mp3");
    const std::string path = writeProject("newsticker1.swf", data);
    const std::string from = kvprojectfiles::folderOf(path);
    // Each media file holds its own name, so a read at the target shows which file was copied.
    for (const char* media : {"Holiday.PNG", "beach.png", "tune.mp3"}) kvutil::saveFile(from + media, media);
    main->openExistingFile(path);
    ASSERT_EQ(dialogs.count(Kind::Error), 0) << dialogs.lastError().toStdString();

    QTemporaryDir other;
    const std::string target = latin1(other.path()) + "/";
    // Only beach.png is blocked; Holiday.PNG and tune.mp3 must still arrive.
    fs::create_directory(target + "beach.png");  // in the way of the copy
    main->saveFileAs(target, "copy.swf");
    EXPECT_EQ(read(target + "Holiday.PNG"), "Holiday.PNG");
    EXPECT_EQ(read(target + "tune.mp3"), "tune.mp3");
    EXPECT_EQ(dialogs.lastError().toStdString(),
              "Error! These files that copy.swf uses could not be copied to " + target + ": beach.png.");
}

// Pictures and sounds chosen with the file fields, whose names hold blanks and parentheses, go
// along with Save As; a name from a received project that would write a hidden file does not,
// and is named.
TEST_F(velumoProjectsTest, saveAsTakesMediaWhoseNamesHoldBlanksAndParentheses) {
    std::string data = *read(templates() + "newsticker.swf");
    // The news entry is a backslash path into a hidden folder; the files it names exist at the
    // source, so their absence at the target comes from refusal, not from a missing file.
    data.replace(data.find("pictures=pic.gif|PHOTO.JPG"), 26,
                 "pictures=a b.png\r\nsound=c (1).mp3\r\nnews=.config\\autostart\\news.txt.desktop");
    const std::string path = writeProject("newsticker1.swf", data);
    const std::string from = kvprojectfiles::folderOf(path);
    fs::create_directories(from + ".config/autostart");
    for (const char* media : {"a b.png", "c (1).mp3", ".config/autostart/news.txt.desktop"})
        kvutil::saveFile(from + media, media);
    main->openExistingFile(path);
    ASSERT_EQ(dialogs.count(Kind::Error), 0) << dialogs.lastError().toStdString();

    QTemporaryDir other;
    const std::string target = latin1(other.path()) + "/";
    dialogs.answerFile(qtext(target + "copy.swf"));
    main->getShell()->findChild<QAction*>("saveasitem")->trigger();
    // The copy equals the edited data, not the template.
    EXPECT_EQ(read(target + "copy.swf"), data);
    EXPECT_EQ(read(target + "a b.png"), "a b.png");
    EXPECT_EQ(read(target + "c (1).mp3"), "c (1).mp3");
    // Not even the hidden folder is created at the target.
    EXPECT_FALSE(fs::exists(target + ".config"));
    // The error quotes the entry as written in the project, backslashes included.
    EXPECT_EQ(dialogs.lastError().toStdString(), "Error! These files that copy.swf uses could not be copied to " +
                                                     target + ": .config\\autostart\\news.txt.desktop.");
    EXPECT_EQ(main->getWorkFolder(), target);
}

// Closing the window or File > Exit with edits that are in no file yet asks first; Cancel keeps
// the program and the edits.
TEST_F(velumoProjectsTest, closingWithUnsavedEditsAsksFirst) {
    std::vector<int> exits;
    // Exit codes are recorded instead of ending the test process.
    main->exitProcess = [&](int code) { exits.push_back(code); };
    QMainWindow* shell = main->getShell();
    // Nothing open, or a project as it was opened: no question.
    main->exititemActionPerformed();
    main->openNewFile("newsticker");
    main->exititemActionPerformed();
    EXPECT_EQ(exits, (std::vector<int>{0, 0}));
    EXPECT_EQ(dialogs.count(Kind::OkCancel), 0);

    // Typing into the form's title field is what makes the edits unsaved.
    qobject_cast<QLineEdit*>(editor->controlOf("title"))->setText("Changed");
    // Cancel on the question: no exit is recorded, and below the window close is refused and the
    // shell stays visible.
    dialogs.answer(false);
    main->exititemActionPerformed();
    EXPECT_EQ(exits.size(), 2u);
    dialogs.answer(false);
    EXPECT_FALSE(shell->close());
    EXPECT_TRUE(shell->isVisible());
    ASSERT_EQ(dialogs.count(Kind::OkCancel), 2);
    EXPECT_EQ(dialogs.calls.back().title, "Unsaved changes");
    // The question is parented to the main window.
    EXPECT_EQ(dialogs.calls.back().parent, shell);

    // OK lets both ways out proceed.
    dialogs.answer(true);
    main->exititemActionPerformed();
    EXPECT_EQ(exits.size(), 3u);
    dialogs.answer(true);
    EXPECT_TRUE(shell->close());
}

TEST_F(velumoProjectsTest, anEditedFormIsReplacedOnlyAfterTheUserAgrees) {
    // A second newsticker project in the other folder, opened through File > Open.
    const std::string other = writeProject("other.swf", *read(templates() + "newsticker.swf"));
    struct way {
        const char* name;
        std::function<void()> open;
    };
    const way ways[] = {
        {"catalogue",
         [&] {
             // Removing the earlier pagefader1.js keeps the overwrite question away, so the
             // OkCancel count below counts only the unsaved-edits question.
             fs::remove(main->getWorkFolder() + "pagefader1.js");
             main->openNewFile("pagefader");
         }},
        {"File > Open",
         [&] {
             dialogs.answerFile(qtext(other));
             main->getShell()->findChild<QAction*>("openexistingfileitem")->trigger();
         }},
    };
    // Queues OK only when newsticker1.swf already exists in the current work folder, then clears
    // the calls so each count starts at zero.
    const auto openTicker = [&] {
        if (fs::exists(main->getWorkFolder() + "newsticker1.swf")) dialogs.answer(true);  // overwrite it
        main->openNewFile("newsticker");
        dialogs.calls.clear();
    };
    for (const way& w : ways) {
        openTicker();
        w.open();  // a project as it was opened goes without a question
        EXPECT_EQ(dialogs.count(Kind::OkCancel), 0) << w.name;
        openTicker();

        // The euro sign checks that non-Latin-1 text survives a cancelled replace.
        qobject_cast<QLineEdit*>(editor->controlOf("title"))->setText("Changed €");
        w.open();  // Cancel keeps the form and its edits
        ASSERT_EQ(dialogs.count(Kind::OkCancel), 1) << w.name;
        const ScriptedDialogs::Call& asked = dialogs.calls.back();
        EXPECT_EQ(asked.title, "Unsaved changes");
        EXPECT_EQ(asked.text,
                  "The effect you are editing has changes that are not in its file yet (Create Applet writes "
                  "them). Open another effect without them?");
        EXPECT_EQ(qobject_cast<QLineEdit*>(editor->controlOf("title"))->text(), "Changed €") << w.name;
        EXPECT_EQ(editor->getAppletFileName(), "newsticker1.swf") << w.name;
        EXPECT_EQ(title(), "Advanced Velumo : Editing Flash Applet newsticker1.swf") << w.name;

        // With OK the new form replaces the edited one.
        dialogs.answer(true);
        w.open();
        EXPECT_FALSE(editor->hasUnsavedEdits()) << w.name;
        const QLineEdit* field = qobject_cast<QLineEdit*>(editor->controlOf("title"));
        // The new effect may have no title field; either way the edited text must be gone.
        EXPECT_TRUE(!field || field->text() != "Changed €") << w.name;
    }
}

TEST_F(velumoProjectsTest, saveAsRefusesWhatItCannotCopy) {
    main->openNewFile("newsticker");
    // An empty folder and an empty file name are both refused before anything is read.
    main->saveFileAs("", "x.swf");
    EXPECT_EQ(dialogs.lastError(), "Error! You must select a file!");
    const std::string target = latin1(elsewhere.path()) + "/";
    main->saveFileAs(target, "");
    EXPECT_EQ(dialogs.lastError(), "Error! You must select a file!");

    // A file name that leads out of the work folder is not read.
    kvutil::saveFile(systemfolder + "secret.swf", "<APPLETINFO>\r\n</APPLETINFO>\r\n<GENERATED>\r\n</GENERATED>");
    // The project's file name now points one level up, at secret.swf in the system folder.
    editor->setAppletFileName("../secret.swf");
    main->saveFileAs(target, "stolen.swf");
    EXPECT_NE(dialogs.lastError().indexOf("could not be read"), -1);
    // Nothing is written and the work folder and title stay as they were.
    EXPECT_FALSE(fs::exists(target + "stolen.swf"));
    EXPECT_EQ(main->getWorkFolder(), projects());
    EXPECT_EQ(title(), "Advanced Velumo : Editing Flash Applet newsticker1.swf");
}

}  // namespace

// The shipped effects: each one the catalogue lists opens in the editor from its sample, and the
// sample's effect data is what the editor writes for the sample's values.
TEST(velumoShippedEffects, eachShippedEffectOpensFromTheCatalogue) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Each run gets its own copy of the system folder, so generated files never touch the build or
    // source trees.
    const std::string systemfolder = latin1(folder.path()) + "/";
    // What the build makes (the system font movie among it), then what is shipped as it is.
    for (const fs::path& from : {fs::path(VELUMO_BUILD_DIR) / "system", fs::path(VELUMO_SOURCE_DIR) / "system"})
        if (fs::exists(from))
            fs::copy(from, systemfolder, fs::copy_options::recursive | fs::copy_options::skip_existing);
    ScriptedDialogs dialogs;
    velumo main(systemfolder);
    main.open();
    // Cleared so that only dialogs raised by the effects below are seen.
    dialogs.calls.clear();
    auto* editor = main.getShell()->findChild<kvvelumoconfiguration2*>("conf");
    // The editor's clock is pinned to zero, so the effect data compared below does not depend on
    // when the test runs.
    editor->clock = [] { return int64_t{0}; };
    int effects = 0;
    for (const auto& entry : fs::directory_iterator(systemfolder + "templates")) {
        // Only definitions files count as effects; each one's stem must also be in the catalogue.
        if (entry.path().extension() != ".peq") continue;
        const std::string name = entry.path().stem().string();
        ++effects;
        ASSERT_NE(main.getAppletDefinitions().get(name), nullptr) << name << " is not in the catalogue";
        main.openNewFile(name);
        EXPECT_TRUE(dialogs.calls.empty()) << name << ": " << dialogs.lastError().toStdString();
        dialogs.calls.clear();
        // The plan gives the sample's extension and the applet type; the sample is named, for
        // example, "newsticker" + "1" + ".swf".
        const kvprojectfiles::newproject plan = kvprojectfiles::planNewProject(systemfolder + "templates/", name);
        const std::optional<std::string> sample =
            kvutil::readFileLocal(main.getWorkFolder() + name + "1" + plan.sampleextension);
        ASSERT_TRUE(sample) << name;
        // The block ended by the type's end marker in the sample must equal the same block in what
        // the editor collects from the values it loaded.
        EXPECT_EQ(kveffectdata::embeddedBlock(*sample, kvprojectfiles::endMarker(plan.applettype)),
                  kveffectdata::embeddedBlock(editor->collectEffectData(), kvprojectfiles::endMarker(plan.applettype)))
            << name;
        kvgenerate generator;
        const std::string out = systemfolder + "generated/";
        fs::create_directories(out);
        // A movie sample carries its effect data inside: the editor hands the generator that block.
        const std::string data =
            kveffectdata::embeddedBlock(*sample, kvprojectfiles::endMarker(plan.applettype)).value_or(*sample);
        // The sample's media lie beside it in the templates folder (as for the demo maker).
        generator.initGenerator(systemfolder, systemfolder + "templates/", out, out, systemfolder + "templates/", data,
                                "");
        const std::string file = generator.generateFile();
        const std::optional<std::string> generated = kvutil::readFileLocal(out + file);
        ASSERT_TRUE(generated) << name << "\n" << generator.log;
        // A script's output must equal its sample exactly, so the movie checks below do not apply
        // to it.
        if (plan.applettype == "JAVASCRIPT") {
            // A script sample is what the generator writes for its own effect data.
            EXPECT_EQ(generated, sample) << name << "\n" << generator.log;
            continue;
        }
        // A movie that an independent parser reads, carrying the values and its effect data.
        const SwfCheck::Result checked =
            SwfCheck::checkMovie(std::span(reinterpret_cast<const uint8_t*>(generated->data()), generated->size()));
        EXPECT_TRUE(checked.ok) << name << ": " << checked.error;
        // value() throws if the sample has no block ending in "</GENERATED>", which fails the test
        // for that effect.
        EXPECT_NE(generated->find(kveffectdata::embeddedBlock(*sample, "</GENERATED>").value()), std::string::npos)
            << name;
        // No placeholder may be left in the output unfilled.
        EXPECT_EQ(generated->find("{parameterstorage}"), std::string::npos) << name;
        EXPECT_EQ(generator.log.find("Exception"), std::string::npos) << name << "\n" << generator.log;
    }
    // Keeps an empty or missing templates folder from passing with no effects checked.
    EXPECT_GT(effects, 0);
}
