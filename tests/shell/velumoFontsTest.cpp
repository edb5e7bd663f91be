/*
 * Tests the Convert TTF Font dialog end to end. The fixture starts the program past start-up and
 * opens the dialog from its menu action. Each test either chooses a TrueType file through the
 * field's browse button, which copies it into the system folder, or types a path, then clicks
 * Convert. It then checks the converter's call, what lands under fonts/, what is left in the
 * system folder, and the question recorded by ScriptedDialogs. A ScriptedConverter stands in for
 * the converter while it lives, except in the two tests that copy the built converter program into
 * the system folder.
 */
#include "BuildDir.h"
#include "shell/velumo.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "editor/kvfilefield.h"
#include "generator/kvutil.h"
#include "platform/FontConverter.h"
#include "qtconvert/Latin1.h"
#include "shell/ProgramFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/SwfCheck.h"

namespace {

// Writes the files it is told to into the converter's folder and answers as told; it checks
// what the folder holds when it runs.
class ScriptedConverter : public platform::FontConverter {
public:
    // Registration lasts exactly as long as the object, so each test or loop pass declares its
    // converter on the stack, and the destructor clears it so that no dangling pointer is left
    // behind.
    ScriptedConverter() { platform::setFontConverter(this); }
    ~ScriptedConverter() override { platform::setFontConverter(nullptr); }

    // Records the call, notes whether the font copy exists at that moment, runs the `during` hook
    // while the program is waiting on it, and lists the folder before writing the scripted
    // outputs. That ordering keeps `seen` free of this converter's own files.
    Outcome convert(const std::string& program, const std::string& font, const std::string& folder) override {
        calls.push_back({program, font, folder});
        fontExisted = QFileInfo::exists(qtext(font));
        if (during) during();
        seen = QDir(qtext(folder)).entryList(QDir::Files, QDir::Name);
        for (const auto& [name, content] : writes) kvutil::saveFile(folder + name, content);
        return outcome;
    }

    // The defaulted comparison lets a test check a whole call in one expectation.
    struct Call {
        std::string program, font, folder;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    std::vector<std::pair<std::string, std::string>> writes;
    // The same triple the "no output" failure case uses, so a converter left at this default but
    // writing nothing is still reported as a failed conversion.
    Outcome outcome{true, true, {}};
    bool fontExisted = false;
    QStringList seen;
    std::function<void()> during;
};

// SetUp leaves the dialog open, so every test begins with it visible.
class velumoFontsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(elsewhere.isValid());
        startPastStartUp();
        find<QAction>("convertfontsitem")->trigger();
    }
    QWidget* dialog() const { return find<QWidget>("ConvertFontDialog"); }
    kvfilefield* field() const { return find<kvfilefield>("convertfontfilefield"); }

    // Chooses a TrueType file through the field's "..." button: it lands in the system folder.
    void choose(const QString& ttf) {
        dialogs.answerFile(ttf);
        QTest::mouseClick(field()->browseButton(), Qt::LeftButton);
    }
    // A TrueType file outside the system folder.
    QString someFont(const char* name = "Some Font.ttf") {
        const QString path = elsewhere.path() + "/" + name;
        EXPECT_TRUE(kvutil::saveFile(latin1(path), "not really a font"));
        return path;
    }
    void convert() { QTest::mouseClick(find<QPushButton>("convertbutton"), Qt::LeftButton); }
    bool inSystemFolder(const char* name) const { return QFileInfo::exists(folder.path() + "/" + name); }
    // Empty when the font is not installed, which is what EXPECT_FALSE(font(...)) checks.
    std::optional<std::string> font(const char* name) const {
        return kvutil::readFileLocal(systemfolder + "fonts/" + name);
    }

    QTemporaryDir elsewhere;
};

// Checks the fixed, non-modal layout, and that both Cancel and a close request only hide the
// dialog so the menu action can show it again.
TEST_F(velumoFontsTest, dialogOpensWithItsControls) {
    ASSERT_TRUE(dialog()->isVisible());
    EXPECT_EQ(dialog()->windowTitle(), "Advanced Velumo - Convert TTF Font");
    EXPECT_EQ(dialog()->size(), QSize(400, 180));
    EXPECT_EQ(dialog()->minimumSize(), dialog()->maximumSize());
    EXPECT_FALSE(dialog()->isModal());
    EXPECT_EQ(field()->geometry(), QRect(180, 80, 150, 18));
    EXPECT_EQ(field()->getWorkFolder(), systemfolder);
    const std::pair<const char*, QRect> buttons[] = {{"convertbutton", {50, 110, 78, 26}},
                                                     {"convertfontcancelbutton", {170, 110, 73, 26}},
                                                     {"convertfonthelpbutton", {320, 110, 59, 26}}};
    for (const auto& [name, place] : buttons) EXPECT_EQ(find<QPushButton>(name)->geometry(), place) << name;
    QTest::mouseClick(find<QPushButton>("convertfontcancelbutton"), Qt::LeftButton);
    EXPECT_FALSE(dialog()->isVisible());
    // A close request only hides it too.
    find<QAction>("convertfontsitem")->trigger();
    dialog()->close();
    EXPECT_FALSE(dialog()->isVisible());
    find<QAction>("convertfontsitem")->trigger();
    EXPECT_TRUE(dialog()->isVisible());
}

// An installed font of the same name and an uppercase .FFT leftover in the system folder set up
// the replace and clean-up checks; the queued true answers the final question with OK.
TEST_F(velumoFontsTest, convertedFontReplacesTheOldOneAndJoinsTheFontList) {
    ScriptedConverter converter;
    converter.writes = {{"Some Font.fft", "new font"}};
    ASSERT_TRUE(kvutil::saveFile(systemfolder + "fonts/Some Font.fft", "old font"));
    ASSERT_TRUE(kvutil::saveFile(systemfolder + "leftover.FFT", "from an earlier run"));
    choose(someFont());
    ASSERT_EQ(field()->getText(), "Some Font.ttf");
    EXPECT_EQ(dialogs.calls[0].parent, dialog());
    ASSERT_TRUE(inSystemFolder("Some Font.ttf"));
    dialogs.answer(true);  // convert another
    // The wait window stands while the converter runs, and goes when it is done.
    QPointer<QWidget> wait;
    // The hook runs inside convert(), so it sees the wait window only if it is up during
    // conversion; QPointer turns null if that window is deleted, which ASSERT_TRUE(wait) would
    // catch.
    converter.during = [&] {
        for (QLabel* label : main->getShell()->findChildren<QLabel*>("messagelabel"))
            if (label->isVisible() && label->text() == "Converting...") wait = label->window();
    };
    convert();
    ASSERT_TRUE(wait);
    EXPECT_FALSE(wait->isVisible());

    ASSERT_EQ(converter.calls.size(), 1u);
    // The program path in the system folder, the copied font there, and the system folder itself
    // as the output folder.
    EXPECT_EQ(converter.calls[0], (ScriptedConverter::Call{systemfolder + platform::FontConverter::programName(),
                                                           systemfolder + "Some Font.ttf", systemfolder}));
    EXPECT_TRUE(converter.fontExisted);
    // The earlier run's file was gone before the converter started, and did not become a font.
    EXPECT_FALSE(converter.seen.contains("leftover.FFT"));
    EXPECT_FALSE(font("leftover.FFT"));
    EXPECT_EQ(font("Some Font.fft"), "new font");
    // Both the converter's output and the TrueType copy are removed once the font is installed.
    EXPECT_FALSE(inSystemFolder("Some Font.fft"));
    EXPECT_FALSE(inSystemFolder("Some Font.ttf"));
    const std::vector<std::string>& list = main->getFontList();
    EXPECT_NE(std::find(list.begin(), list.end(), "Some Font.fft"), list.end());

    // The open dialog, then the question: the old font is replaced without one.
    ASSERT_EQ(dialogs.calls.size(), 2u);
    // calls[0] is the file dialog from choose(), calls[1] the closing question.
    EXPECT_EQ(dialogs.calls[1].kind, ScriptedDialogs::Kind::OkCancel);
    EXPECT_EQ(dialogs.calls[1].title, "Convert another file?");
    EXPECT_EQ(dialogs.calls[1].text,
              "The file Some Font.ttf was converted successfully and it was copied to your font folder under the "
              "name : Some Font.fft. Do you want to convert another?");
    // OK: ready for the next file.
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(field()->getText(), "");
}

// Both outputs are installed; the message names only one, and the test accepts either since their
// order is not fixed.
TEST_F(velumoFontsTest, twoConvertedFilesAreBothInstalled) {
    ScriptedConverter converter;
    converter.writes = {{"a.fft", "A"}, {"b.fft", "B"}};
    choose(someFont());
    convert();
    EXPECT_EQ(font("a.fft"), "A");
    EXPECT_EQ(font("b.fft"), "B");
    const QString text = dialogs.calls.back().text;
    EXPECT_TRUE(text.endsWith("under the name : a.fft. Do you want to convert another?") ||
                text.endsWith("under the name : b.fft. Do you want to convert another?"))
        << text.toStdString();
    // Cancel closes the dialog.
    EXPECT_FALSE(dialog()->isVisible());
}

// Each case gets its own converter and cleared dialog log, and reopens the dialog because the
// previous case's question closed it.
TEST_F(velumoFontsTest, failedConversionsAreReportedAsFailedAndInstallNothing) {
    struct Case {
        const char* what;
        platform::FontConverter::Outcome outcome;
        std::vector<std::pair<std::string, std::string>> writes;
    };
    const Case cases[] = {
        {"no output", {true, true, {}}, {}},
        {"a converter that failed leaves a partial file", {true, false, "exit code 1"}, {{"Some Font.fft", "half"}}},
        {"a converter that cannot start", {false, false, "The font converter could not be started."}, {}},
    };
    // Case one reports success but writes nothing; case two leaves a partial .fft that must not be
    // installed; case three never starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConverter converter;
        converter.outcome = c.outcome;
        converter.writes = c.writes;
        dialogs.calls.clear();
        find<QAction>("convertfontsitem")->trigger();
        choose(someFont());
        convert();
        EXPECT_FALSE(font("Some Font.fft"));
        EXPECT_FALSE(inSystemFolder("Some Font.fft"));
        // The TrueType copy goes whatever the outcome.
        EXPECT_FALSE(inSystemFolder("Some Font.ttf"));
        // The question is all that is shown after the file was chosen.
        ASSERT_EQ(dialogs.calls.size(), 2u);
        ASSERT_EQ(dialogs.calls.back().kind, ScriptedDialogs::Kind::OkCancel);
        EXPECT_EQ(dialogs.calls.back().title, "Error!");
        EXPECT_EQ(dialogs.calls.back().text,
                  "The file Some Font.ttf could not be converted. Do you want to convert another file?");
        EXPECT_FALSE(dialog()->isVisible());
    }
}

// A typed path converts like a chosen file, through a copy in the system folder: the file
// itself stays where it is, wherever that is.
TEST_F(velumoFontsTest, aTypedPathIsConvertedFromACopy) {
    // Both the absolute path and the form reached through ".." must be converted from the copy
    // systemfolder/victim.ttf, leaving the original in place.
    const QString victim = someFont("victim.ttf");
    for (const std::string& typed :
         {latin1(victim), "../" + latin1(QFileInfo(elsewhere.path()).fileName()) + "/victim.ttf"}) {
        SCOPED_TRACE(typed);
        ScriptedConverter converter;
        converter.writes = {{"victim.fft", "font"}};
        // Removes the previous pass's installed font so the check reads only this pass's output.
        QFile::remove(qtext(systemfolder + "fonts/victim.fft"));
        find<QAction>("convertfontsitem")->trigger();
        field()->setText(typed);
        convert();
        ASSERT_EQ(converter.calls.size(), 1u);
        EXPECT_EQ(converter.calls[0].font, systemfolder + "victim.ttf");
        EXPECT_TRUE(converter.fontExisted);
        EXPECT_EQ(font("victim.fft"), "font");
        EXPECT_TRUE(QFileInfo::exists(victim));
        EXPECT_FALSE(inSystemFolder("victim.ttf"));
        EXPECT_EQ(dialogs.calls.back().title, "Convert another file?");
    }
    // What is no TrueType file, or not there, is not converted, and nothing is deleted.
    const QString other = elsewhere.path() + "/notes.txt";
    ASSERT_TRUE(kvutil::saveFile(latin1(other), "text"));
    // A text file and a missing .ttf never reach the converter and end in an Error question; the
    // text file must survive.
    for (const QString& typed : {other, elsewhere.path() + "/missing.ttf"}) {
        ScriptedConverter converter;
        field()->setText(latin1(typed));
        convert();
        EXPECT_TRUE(converter.calls.empty());
        EXPECT_EQ(dialogs.calls.back().title, "Error!");
    }
    EXPECT_TRUE(QFileInfo::exists(other));
}

// The real converter road: a converter missing from the system folder, and one that refuses a
// file that is no font.
TEST_F(velumoFontsTest, realConverterFailuresInstallNothing) {
    // No converter program has been copied yet, so this first run fails through the real road,
    // with the question but no separate error box.
    const std::string program = platform::FontConverter::programName();
    choose(someFont());
    convert();
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 0) << dialogs.lastError().toStdString();
    EXPECT_EQ(dialogs.calls.back().title, "Error!");
    EXPECT_EQ(dialogs.calls.back().text,
              "The file Some Font.ttf could not be converted. Do you want to convert another file?");

    // The built converter in place, fed the fake font file, must refuse it without installing
    // anything or leaving the copy behind.
    ASSERT_TRUE(QFile::copy(QString(VELUMO_BUILD_DIR "/system/") + qtext(program), qtext(systemfolder + program)));
    dialogs.calls.clear();
    find<QAction>("convertfontsitem")->trigger();
    choose(someFont());
    convert();
    EXPECT_TRUE(dialogs.lastError().isEmpty());
    EXPECT_EQ(dialogs.calls.back().title, "Error!");
    EXPECT_FALSE(font("Some Font.fft"));
    EXPECT_FALSE(inSystemFolder("Some Font.ttf"));
}

// The real converter (tools/ttf2fft) in the system folder, on a Debian font; the independent
// parser reads the installed file.
TEST_F(velumoFontsTest, realConverterInstallsAFontTheIndependentParserReads) {
    // Skipped when the system has no DejaVu fonts.
    const QString ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!QFileInfo::exists(ttf)) GTEST_SKIP() << "no DejaVu fonts installed";
    const std::string program = platform::FontConverter::programName();
    ASSERT_TRUE(QFile::copy(QString(VELUMO_BUILD_DIR "/system/") + qtext(program), qtext(systemfolder + program)));
    choose(ttf);
    ASSERT_EQ(field()->getText(), "DejaVuSansMono.ttf");
    convert();
    ASSERT_EQ(dialogs.calls.back().title, "Convert another file?") << dialogs.calls.back().text.toStdString();
    const std::optional<std::string> fft = font("DejaVuSansMono.fft");
    ASSERT_TRUE(fft);
    EXPECT_FALSE(inSystemFolder("DejaVuSansMono.ttf"));
    // The installed .fft is parsed as a movie; it must hold a DefineFont tag with the font's name
    // and more than 90 glyphs.
    const std::vector<uint8_t> bytes(fft->begin(), fft->end());
    const SwfCheck::Result checked = SwfCheck::checkMovie(bytes);
    ASSERT_TRUE(checked.ok) << checked.error;
    bool found = false;
    for (const Json& tag : checked.tags().items())
        if (tag["type"].str() == "DefineFont") {
            found = true;
            EXPECT_EQ(tag["fontName"].str(), "DejaVu Sans Mono");
            EXPECT_GT(tag["glyphs"].items().size(), 90u);
        }
    EXPECT_TRUE(found) << checked.json.substr(0, 400);
}

}  // namespace
