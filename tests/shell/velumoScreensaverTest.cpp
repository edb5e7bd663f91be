/*
 * Tests the screensaver dialog and screen saver creation through a fixture that installs a builder
 * factory for each test. The factory logs each creation request with its program id and keeps the
 * host widget it was given. It then either throws or returns a RecordingBuilder that appends to
 * that same log, so a test reads one ordered list of creation, properties and invoked methods.
 * Dialog cases act on controls found by object name and on scripted file and error boxes. The
 * PackageBuilder cases run the real builder in a temporary folder and compare its output with the
 * stub's bytes followed by the written package.
 */
#include <iostream>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "generator/kvutil.h"
#include "qtconvert/Latin1.h"
#include "platform/ScreensaverBuilder.h"
#include "saverstub/model/PackageData.h"
#include "shell/ProgramFixture.h"
#include "shell/model/kvsettings.h"
#include "shell/velumo.h"
#include "support/ScriptedDialogs.h"

namespace {

// A builder that records what it is given, in order.
struct RecordingBuilder : platform::ScreensaverBuilder {
    // Holds a reference to the fixture's log, so the log must outlive every builder made from it;
    // properties are logged as "name=value" and methods as "name()".
    explicit RecordingBuilder(std::vector<std::string>& log) : log(log) {}
    void setProperty(const std::string& name, const std::string& value) override { log.push_back(name + "=" + value); }
    void invoke(const std::string& name) override { log.push_back(name + "()"); }
    std::vector<std::string>& log;
};

// What the code under test writes to standard output while `action` runs.
template <typename F>
std::string standardOutput(F action) {
    // Flushing first keeps anything buffered before the capture out of the result; flushing after
    // the action moves what it buffered into the capture before it is read.
    std::cout.flush();
    ::testing::internal::CaptureStdout();
    action();
    std::cout.flush();
    return ::testing::internal::GetCapturedStdout();
}

class velumoScreensaverTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The lambda captures this, so it is valid only while the fixture lives. Each call records
        // the host and a "create <progId>" entry before deciding whether to fail, so even a failed
        // creation shows in the log.
        platform::setScreensaverBuilderFactory([this](QWidget* host, const std::string& progId) {
            hosts.push_back(host);
            log.push_back("create " + progId);
            // Lets a test make creation fail with an exception, so no builder is returned and
            // nothing further is logged.
            if (!registered) throw platform::BuilderError("class not registered");
            return std::make_unique<RecordingBuilder>(log);
        });
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        // An empty factory replaces the one holding this fixture's pointer, so nothing run after
        // the test can call into a destroyed fixture.
        platform::setScreensaverBuilderFactory({});
    }
    // A missing file reads as the empty string, so any find on it gives npos.
    std::string settings() const { return kvutil::readFileLocal(systemfolder + "settings.dat").value_or(""); }

    std::vector<std::string> log;
    std::vector<QWidget*> hosts;
    // True by default; builderFailuresGoToStandardOutputOnly clears it to make the factory throw.
    bool registered = true;
};

// Builds a settings text with CRLF endings and fixed readme and about paths; for example, (true,
// "exe") gives "createscreensaver=true" and then "screensaverextension=exe".
std::string saverSettings(bool on, const std::string& extension) {
    return std::string("createscreensaver=") + (on ? "true" : "false") + "\r\nscreensaverextension=" + extension +
           "\r\nscreensaverreadmepath=/r/readme.txt\r\nscreensaveraboutpath=/r/about.rtf\r\n";
}

}  // namespace

TEST_F(velumoScreensaverTest, dialogShowsEditsAndWritesTheSettings) {
    velumo& v = start(saverSettings(false, "scr"));
    v.screensaveritemActionPerformed();
    auto* dialog = find<QWidget>("ScreensaverDialog");
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Advanced Velumo Screensaver Settings");
    EXPECT_EQ(dialog->size(), QSize(375, 195));
    auto* check = find<QCheckBox>("createscreensavercheckbox");
    auto* combo = find<QComboBox>("screensaverextensioncombo");
    auto* about = find<QLineEdit>("screensaveraboutfilefield");
    auto* readme = find<QLineEdit>("screensaverreadmefilefield");
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(check->text(), "Create Screensaver each time an applet is generated.");
    EXPECT_EQ(combo->geometry(), QRect(160, 35, 150, 18));
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "exe");
    // The list holds two choices, the first being "exe", yet the combo shows "scr", so the current
    // text comes from the settings and not from the list.
    EXPECT_EQ(combo->currentText(), "scr");
    EXPECT_EQ(about->text(), "/r/about.rtf");
    EXPECT_EQ(readme->text(), "/r/readme.txt");

    // Cancel leaves the settings as they were, also on the next opening.
    check->setChecked(true);
    combo->setEditText("exe");
    find<QPushButton>("screensavercancelbutton")->click();
    EXPECT_FALSE(dialog->isVisible());
    // Reopening reloads the controls from the kept settings, which overwrites the edits that
    // Cancel left in them.
    v.screensaveritemActionPerformed();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(combo->currentText(), "scr");

    // "..." offers text and RTF files from the work folder; a cancelled choice changes nothing.
    dialogs.answerFile("/chosen/readme.rtf");
    // Only one answer is scripted. The readme chooser takes it, and the about chooser finds none
    // and acts as cancelled, so the request checked below is the about one and its field keeps its
    // text.
    find<QPushButton>("screensaverreadmebutton")->click();
    find<QPushButton>("screensaveraboutbutton")->click();
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::OpenFile), 2);
    const platform::FileRequest& request = dialogs.calls.back().request;
    EXPECT_EQ(request.title, "Open File...");
    EXPECT_EQ(request.patterns, QStringList({"*.txt", "*.rtf"}));
    EXPECT_TRUE(request.names.isEmpty());
    EXPECT_EQ(request.folder, qtext(v.getWorkFolder()));
    EXPECT_EQ(readme->text(), "/chosen/readme.rtf");
    EXPECT_EQ(about->text(), "/r/about.rtf");

    // An extension that would put the saver in another folder, or cut its name or its line in
    // the settings file, is refused: the dialog stays, nothing is kept.
    check->setChecked(true);
    for (const char* typed : {"./../outside/evil", "scr/", "a\\b", "s\tr", "x\ny", "x\x7F"}) {
        // Cleared each round so that the count of one error box belongs to this attempt alone.
        dialogs.calls.clear();
        combo->setEditText(typed);
        find<QPushButton>("screensaverokbutton")->click();
        EXPECT_TRUE(dialog->isVisible()) << typed;
        ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 1) << typed;
        // The file started with createscreensaver=false, so finding true here would mean the
        // refused dialog had still saved.
        EXPECT_EQ(settings().find("createscreensaver=true"), std::string::npos) << typed;
    }
    combo->setEditText("EXE2");
    about->clear();
    // The cleared about field is saved as an empty value, and the readme path chosen earlier is
    // written with it.
    find<QPushButton>("screensaverokbutton")->click();
    EXPECT_FALSE(dialog->isVisible());
    const std::string written = settings();
    for (const char* line : {"createscreensaver=true\r\n", "screensaverextension=EXE2\r\n",
                             "screensaverreadmepath=/chosen/readme.rtf\r\n", "screensaveraboutpath=\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << written;
}

// Any other extension is used as typed: kept, written and read back, and it ends the saver's name
// (a leading point gives two points in it). Its characters are the file system's bytes.
TEST_F(velumoScreensaverTest, anExtensionIsUsedAsTyped) {
    struct Case {
        QString typed;
        std::string bytes;
    } cases[] = {
        {".exe", ".exe"}, {"s r", "s r"}, {"", ""}, {"..", ".."}, {"s\u00E7r\u20AC", "s\xC3\xA7r\xE2\x82\xAC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Each case starts a new program, so settings and log entries from the previous case
        // cannot carry over.
        main.reset();
        log.clear();
        velumo& v = start(saverSettings(false, "scr"));
        v.screensaveritemActionPerformed();
        find<QCheckBox>("createscreensavercheckbox")->setChecked(true);
        find<QComboBox>("screensaverextensioncombo")->setEditText(c.typed);
        find<QPushButton>("screensaverokbutton")->click();
        EXPECT_FALSE(find<QWidget>("ScreensaverDialog")->isVisible());
        EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 0);
        EXPECT_NE(settings().find("\r\nscreensaverextension=" + c.bytes + "\r\n"), std::string::npos) << settings();
        EXPECT_EQ(standardOutput([&] { v.createScreenSaver("Scroller1.swf"); }), "");
        // The six entries are create, ScreenSaver, ReadMe, About, Movie and Build(). A typed ""
        // gives "Scroller." here, while an empty value read from the file gives the default "scr",
        // so only reading the file treats empty as none.
        ASSERT_EQ(log.size(), 6u);
        // The saver name is the movie name less its last five characters, then "." and the bytes;
        // for example, ".exe" gives "Scroller..exe".
        EXPECT_EQ(log[1], "ScreenSaver=" + v.getWorkFolder() + "Scroller." + c.bytes);
        v.screensaveritemActionPerformed();
        // After a reopening the combo shows the typed QString again, so it survived the save in
        // the file's byte form.
        EXPECT_EQ(find<QComboBox>("screensaverextensioncombo")->currentText(), c.typed);
    }
}

// A text setting that is none (its line ends right after the "=") leaves its control as it was.
TEST_F(velumoScreensaverTest, aSettingThatIsNoneLeavesItsFieldAsItWas) {
    // Every text setting is present but empty, which the program reads as none.
    velumo& v = start(
        "createscreensaver=true\r\nscreensaverextension=\r\nscreensaverreadmepath=\r\n"
        "screensaveraboutpath=\r\n");
    v.screensaveritemActionPerformed();
    auto* combo = find<QComboBox>("screensaverextensioncombo");
    auto* about = find<QLineEdit>("screensaveraboutfilefield");
    auto* readme = find<QLineEdit>("screensaverreadmefilefield");
    EXPECT_EQ(readme->text(), "");
    combo->setEditText("typed");
    readme->setText("/typed/readme.txt");
    about->setText("/typed/about.rtf");
    find<QPushButton>("screensavercancelbutton")->click();
    v.screensaveritemActionPerformed();
    // Because each setting is none, reopening after Cancel does not reset the controls, and the
    // typed texts stay.
    EXPECT_EQ(combo->currentText(), "typed");
    EXPECT_EQ(readme->text(), "/typed/readme.txt");
    EXPECT_EQ(about->text(), "/typed/about.rtf");
}

TEST_F(velumoScreensaverTest, everyGeneratedMovieIsHandedToTheBuilder) {
    struct Case {
        bool on;
        const char* extension;
        const char* file;
        const char* saver;  // nullptr: no builder is created
    } cases[] = {
        {true, "scr", "Scroller1.swf", "Scroller.scr"},
        {true, "exe", "Scroller1.swf", "Scroller.exe"},
        {true, ".scr", "Scroller1.swf", "Scroller..scr"},
        // A settings file naming another folder or holding a control character makes no screen saver.
        {true, "./../outside/evil", "Scroller1.swf", nullptr},
        {true, "..\\x", "Scroller1.swf", nullptr},
        {true, "s\tr", "Scroller1.swf", nullptr},
        {true, "", "Scroller1.swf", "Scroller.scr"},  // no setting: the default
        {true, "scr", "Clock.swf", "Cloc.scr"},
        {true, "scr", "a.b.swf", "a..scr"},
        {false, "scr", "Scroller1.swf", nullptr},
        {true, "scr", "Scroller1.js", nullptr},
        {true, "scr", "", nullptr},
    };
    for (const Case& c : cases) {
        main.reset();
        log.clear();
        velumo& v = start(saverSettings(c.on, c.extension));
        const std::string out = standardOutput([&] { v.createScreenSaver(c.file); });
        // When the name is refused, creation is off, or the file is empty or not a .swf, the
        // factory is never called, so not even a create entry is logged.
        if (!c.saver) {
            EXPECT_TRUE(log.empty()) << c.file;
            continue;
        }
        const std::string work = v.getWorkFolder();
        // The order is fixed: creation, the saver path in the work folder, both texts, the movie
        // path, then Build. Worked example: "Clock.swf" with "scr" loses "k.swf" and gains ".scr",
        // giving Cloc.scr, and "a.b.swf" gives "a..scr".
        const std::vector<std::string> expected = {"create Orvella.OrvellaX", "ScreenSaver=" + work + c.saver,
                                                   "ReadMe=/r/readme.txt",    "About=/r/about.rtf",
                                                   "Movie=" + work + c.file,  "Build()"};
        EXPECT_EQ(log, expected);
        // Each builder is hosted by the main window's screensaverframe widget.
        EXPECT_EQ(hosts.back(), find<QWidget>("screensaverframe"));
        EXPECT_EQ(out, "");
    }
}

TEST_F(velumoScreensaverTest, builderFailuresGoToStandardOutputOnly) {
    velumo& v = start(saverSettings(true, "scr"));
    registered = false;
    // The factory's exception text is printed after "Error! : ", and the count below shows that no
    // error box is used.
    EXPECT_EQ(standardOutput([&] { v.createScreenSaver("Scroller1.swf"); }), "Error! : class not registered\n");
    // A name that would leave the work folder never reaches a builder.
    registered = true;
    log.clear();
    const std::string out = standardOutput([&] { v.createScreenSaver("../../Scroller1.swf"); });
    EXPECT_TRUE(log.empty());
    // rfind from position 0 checks only for the prefix, since the message after it is not fixed.
    EXPECT_EQ(out.rfind("Error! : ", 0), 0u) << out;
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 0);
}

TEST(PackageBuilderTest, appendsThePackageToACopyOfTheProgram) {
    QTemporaryDir folder;
    // latin1 turns the Qt path into the byte string that the builder and kvutil take.
    const std::string root = latin1(folder.path()) + "/";
    kvutil::saveFile(root + "stub", "STUB");
    kvutil::saveFile(root + "movie.swf", "FWS movie");
    kvutil::saveFile(root + "about.txt", "About it");

    platform::PackageBuilder builder(root + "stub");
    builder.setProperty("ScreenSaver", root + "Out.scr");
    builder.setProperty("About", root + "about.txt");
    builder.setProperty("ReadMe", root + "missing.txt");            // unreadable: an empty text
    // Build without a movie throws and must leave no output file behind.
    EXPECT_THROW(builder.invoke("Build"), platform::BuilderError);  // no movie yet
    EXPECT_FALSE(kvutil::readFileLocal(root + "Out.scr"));
    builder.setProperty("Movie", root + "movie.swf");
    builder.invoke("Build");
    saverstub::PackageFields expected;
    expected.AboutText = "About it";
    expected.movie = "FWS movie";
    // The saver is the stub program's bytes followed by the package; the unreadable readme leaves
    // that field at its default.
    EXPECT_EQ(kvutil::readFileLocal(root + "Out.scr"), "STUB" + saverstub::writePackage(expected));

    // Unknown property and method names throw rather than being ignored.
    EXPECT_THROW(builder.setProperty("Picture", "x"), platform::BuilderError);
    EXPECT_THROW(builder.invoke("Run"), platform::BuilderError);
    platform::PackageBuilder noProgram(root + "nothing");
    // Fields are set directly here, so Build can fail only because the stub program is missing.
    noProgram.Movie = root + "movie.swf";
    noProgram.ScreenSaver = root + "Other.scr";
    EXPECT_THROW(noProgram.Build(), platform::BuilderError);
}

// Movie and saver names are the file system's bytes: a name in UTF-8 as a file chooser gives it,
// and one in the effect data's own 8-bit text as the generator writes it, are read and written.
TEST(PackageBuilderTest, namesAreTheFileSystemsBytes) {
    QTemporaryDir folder;
    const std::string root = latin1(folder.path()) + "/";
    kvutil::saveFile(root + "stub", "STUB");
    // Each name serves for both the movie and the saver, and a new builder each round keeps the
    // two cases apart.
    for (const std::string name : {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"}) {
        SCOPED_TRACE(name);
        kvutil::saveFile(root + name + "1.swf", "FWS " + name);
        platform::PackageBuilder builder(root + "stub");
        builder.setProperty("ScreenSaver", root + name + ".scr");
        builder.setProperty("Movie", root + name + "1.swf");
        builder.invoke("Build");
        saverstub::PackageFields expected;
        expected.movie = "FWS " + name;
        EXPECT_EQ(kvutil::readFileLocal(root + name + ".scr"), "STUB" + saverstub::writePackage(expected));
    }
}

// A first run points the builder at these two texts; without them a screen saver's wizard and
// About dialog would come out blank.
TEST(PackageBuilderTest, theDefaultTextsShipInTheSystemFolder) {
    // The defaults come from the source tree's system folder, so the check covers the texts that
    // ship there.
    const kvsettings defaults = kvsettings::defaults(std::string(VELUMO_SOURCE_DIR) + "/system/");
    for (const std::optional<std::string>& path : {defaults.screensaverreadmepath, defaults.screensaveraboutpath}) {
        // Each path must be set, readable and non-empty.
        ASSERT_TRUE(path);
        const std::optional<std::string> text = kvutil::readFileLocal(*path);
        ASSERT_TRUE(text) << *path;
        EXPECT_FALSE(text->empty()) << *path;
    }
}
