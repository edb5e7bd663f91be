// "Create Applet" through the program: the shell's editor generates in-process, writes the page,
// has the browser open it and the screen saver built, and shows the answer and the log.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include "BuildDir.h"
#include "editor/kvbutton.h"
#include "editor/kvgenerationdriver.h"
#include "editor/kvvelumoconfiguration.h"
#include "editor/kvvelumogeneratorlogdialog.h"
#include "editor/model/kvhtmlpage.h"
#include "generator/Program2.h"
#include "generator/kveffectdata.h"
#include "qtconvert/Latin1.h"
#include "shell/model/kvprojectfiles.h"
#include "shell/velumo.h"
#include "support/MovieBuilder.h"
#include "support/MoviePlayer.h"
#include "support/ScriptedDialogs.h"
#include "support/SmallFileSystem.h"
#include "support/SwfCheck.h"

namespace {

using velumo_test::Bytes;
using velumo_test::TagList;

// The main object with the browser and the screen-saver builder recorded instead of started.
class recordingvelumo : public velumo {
public:
    using velumo::velumo;
    std::vector<std::string> opened, screensavers;
    void runAppletBrowser(const std::string& path) override { opened.push_back(path); }
    void createScreenSaver(const std::string& name) override { screensavers.push_back(name); }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A template movie: the movie area and variable holder clips, a frame script that keeps the
// embedded effect data (and traces `traced` when given), and a command of the whole timeline that
// sets the frame rate.
Bytes effectTemplate(const std::string& traced = "") {
    TagList clip;
    clip.showFrame().end();
    Program2 keep;
    keep.push("storage");
    keep.push("{parameterstorage}");
    Bytes script(keep.bytes().begin(), keep.bytes().end());
    script.push_back(0x1D);  // SetVariable
    if (!traced.empty()) {
        Program2 trace;
        trace.push(traced);
        script.insert(script.end(), trace.bytes().begin(), trace.bytes().end());
        script.push_back(0x26);  // Trace
    }
    script.push_back(0x00);
    return TagList()
        .templateMarker()
        .command(0x08, "com.macromedia.generator.commands.MovieSetCommand rate=30")
        .sprite(1, 1, clip)
        .sprite(2, 1, clip)
        .place2(1, 1, "moviearea")
        .place2(2, 2, "variableholder")
        .tag(12, script)
        .showFrame()
        .end()
        .movie(1, 5);
}

class velumoGenerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        systemfolder = latin1(folder.path()) + "/";
        std::filesystem::create_directories(systemfolder + "templates");
        std::filesystem::copy_file(std::string(VELUMO_BUILD_DIR) + "/system/templates/fontfile.swt",
                                   systemfolder + "templates/fontfile.swt");
        std::filesystem::create_directories(systemfolder + "bin");
        std::filesystem::copy_file(std::string(VELUMO_SOURCE_DIR) + "/system/bin/messages.txt",
                                   systemfolder + "bin/messages.txt");
        main.open();
        editor = main.getShell()->findChild<kvvelumoconfiguration2*>("conf");
        ASSERT_NE(editor, nullptr);
        editor->clock = [] { return std::int64_t{1000}; };
    }

    void write(const std::string& relative, const std::string& bytes) const {
        std::ofstream(systemfolder + relative, std::ios::binary) << bytes;
    }
    bool open(const std::string& peq, const std::string& data, const std::string& type) {
        return editor->setProject({}, peq, data, type, main.getAppletTypes(), main.getSystemFolder(),
                                  main.getWorkFolder(), main.getSystemFolder() + "templates/");
    }
    // An effect with a template and one text, and a shipped player of that many bytes.
    bool openWithPlayer(std::size_t playerBytes);
    void createApplet() { QTest::mousePress(editor->createButton(), Qt::LeftButton); }
    std::string status() const { return latin1(editor->statusLine()->text()); }
    std::string work() const { return main.getWorkFolder(); }
    // Every wait window the shell showed is hidden again.
    bool waitWindowsHidden() const {
        const QList<QLabel*> labels = main.getShell()->findChildren<QLabel*>("messagelabel");
        for (QLabel* l : labels)
            if (l->window()->isVisible()) return false;
        return !labels.empty();
    }

    // The page around the tags that embed the generated file (shown once as they are, once escaped).
    std::string page(const std::string& name, const std::string& tags, const std::string& escapedtags) const {
        return "<HTML><HEAD>" + kvhtmlpage::charsetDeclaration(kvhtmlpage::pagecharset) + "<TITLE>Applet : " + name +
               "</TITLE>" + kvhtmlpage::playerScripts() +
               "</HEAD><BODY>\r\n"
               "<P align=\"CENTER\"><BR>\r\n" +
               tags +
               "</P><BR><BR><BR>\r\n"
               "<table width=\"600\" border=\"0\" align=\"center\"><tr><td>"
               "<P align>Please copy and paste the HTML tags below to your HTML editor or to your web page. It is "
               "important that you copy it completely without leaving out any HTML code.</P>\r\n"
               "<P align><form name=\"form1\" method=\"post\" action=\"\">\r\n"
               "<textarea name=\"textarea\" cols=\"60\" rows=\"7\">" +
               escapedtags +
               "</textarea>\r\n"
               "</form></p>\r\n"
               "<P align>Don't forget to copy include the file " +
               name +
               " in your web server so that the effect works properly. It should be placed in the exact same location "
               "as the HTML file in which you paste these HTML tags.</P>\r\n"
               "<P align>This HTML page is saved into your working folder " +
               work() +
               ", but you don't need to include it in your server. You can always open it to get the tags "
               "again.</P>\r\n"
               "</td></tr></table>\r\n"
               "</BODY></HTML>\r\n";
    }

    QTemporaryDir folder;
    std::string systemfolder;
    ScriptedDialogs dialogs;
    recordingvelumo main{latin1(folder.path()) + "/"};
    kvvelumoconfiguration2* editor = nullptr;
};

const std::string kFlashData =
    "<APPLETINFO>\r\nappletname=effect\r\napplettype=FLASH\r\nappletfilename=effect1.swf\r\n</APPLETINFO>\r\n"
    "<ACTIONSCRIPT>\r\nwidth=320\r\nheight=200\r\nquality=Medium\r\nmode=transparent\r\ntitle=It's <b>\r\n"
    "backgroundcolor=3368601\r\n</ACTIONSCRIPT>\r\n<HTML>\r\n</HTML>\r\n<GENERATED>\r\n</GENERATED>\r\n";

bool velumoGenerationTest::openWithPlayer(std::size_t playerBytes) {
    const Bytes swt = effectTemplate();
    write("templates/effect.swt", std::string(swt.begin(), swt.end()));
    std::filesystem::create_directories(systemfolder + "player");
    write("player/package.json", "{\"version\": \"1.0.0\"}");
    write("player/player.wasm", std::string(playerBytes, 'w'));
    return open("{sections,General}\r\n{text,title,General,Title,The title.,0,0;-}\r\n", kFlashData, "FLASH");
}

TEST_F(velumoGenerationTest, createAppletWritesTheMovieAndItsPageAndOpensThePage) {
    const Bytes swt = effectTemplate();
    write("templates/effect.swt", std::string(swt.begin(), swt.end()));
    ASSERT_TRUE(
        open("{sections,General}\r\n{text,title,General,Title,The title.,0,0;-}\r\n"
             "{color,backgroundcolor,General,Background,The background.,255,0;-}\r\n",
             kFlashData, "FLASH"));
    createApplet();

    EXPECT_EQ(status(), "Applet was generated correctly...");
    EXPECT_TRUE(waitWindowsHidden());
    EXPECT_EQ(main.opened, std::vector<std::string>{work() + "effect1.html"});
    EXPECT_EQ(main.screensavers, std::vector<std::string>{"effect1.swf"});
    const std::string log = editor->logWindow()->getLog();
    EXPECT_EQ(log.rfind(": Parsing template file...", 0), std::string::npos) << log;

    const std::string movie = readFile(work() + "effect1.swf");
    auto checked = SwfCheck::checkMovie(Bytes(movie.begin(), movie.end()));
    ASSERT_TRUE(checked.ok) << checked.error;
    const Json& header = checked.movie()["header"];
    EXPECT_EQ(header["frameRate"]["epsilons"].integer(), 30 << 8) << checked.json;
    EXPECT_EQ(header["frameSize"]["xMax"].integer(), 320 * 20);
    EXPECT_EQ(header["frameSize"]["yMax"].integer(), 200 * 20);

    EXPECT_EQ(
        readFile(work() + "effect1.html"),
        page("effect1.swf",
             "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" "
             "codebase=\"https://download.velumo.example/pub/shockwave/cabs/flash/swflash.cab#version=5,0,0,0\"\r\n"
             "WIDTH=\"320\" HEIGHT=\"200\">\r\n"
             "<PARAM NAME=movie VALUE=\"effect1.swf\"> \r\n"
             "<PARAM NAME=quality VALUE=\"Medium\"> \r\n"
             "<PARAM NAME=wmode VALUE=\"transparent\"> \r\n"
             "<PARAM NAME=bgcolor VALUE=\"#336699\">\r\n"
             "<EMBED src=\"effect1.swf\" quality=\"Medium\" wmode=\"transparent\" bgcolor=\"#336699\"\r\n"
             "WIDTH=\"320\" \r\n"
             "HEIGHT=\"200\" \r\n"
             "TYPE=\"application/x-shockwave-flash\" \r\n"
             "PLUGINSPAGE=\"https://www.velumo.example/shockwave/download/"
             "index.cgi?P1_Prod_Version=ShockwaveFlash\">\r\n"
             "</EMBED>\r\n"
             "</OBJECT>\r\n",
             "&lt;OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" "
             "codebase=\"https://download.velumo.example/pub/shockwave/cabs/flash/swflash.cab#version=5,0,0,0\"\r\n"
             "WIDTH=\"320\" HEIGHT=\"200\"&gt;\r\n"
             "&lt;PARAM NAME=movie VALUE=\"effect1.swf\"&gt; \r\n"
             "&lt;PARAM NAME=quality VALUE=\"Medium\"&gt; \r\n"
             "&lt;PARAM NAME=wmode VALUE=\"transparent\"&gt; \r\n"
             "&lt;PARAM NAME=bgcolor VALUE=\"#336699\"&gt;\r\n"
             "&lt;EMBED src=\"effect1.swf\" quality=\"Medium\" wmode=\"transparent\" bgcolor=\"#336699\"\r\n"
             "WIDTH=\"320\" \r\n"
             "HEIGHT=\"200\" \r\n"
             "TYPE=\"application/x-shockwave-flash\" \r\n"
             "PLUGINSPAGE=\"https://www.velumo.example/shockwave/download/"
             "index.cgi?P1_Prod_Version=ShockwaveFlash\"&gt;\r\n"
             "&lt;/EMBED&gt;\r\n"
             "&lt;/OBJECT&gt;\r\n"));
}

// Movies of version 5 carry their texts in the Windows-1252 code page: the euro sign, typographic
// quotes and dashes reach the movie as their bytes there, as an independent parser finds them, and
// the player shows them as typed.
TEST_F(velumoGenerationTest, typedTextReachesTheMovieInItsCodePage) {
    const Bytes swt = effectTemplate("{title}");
    write("templates/effect.swt", std::string(swt.begin(), swt.end()));
    ASSERT_TRUE(open("{sections,General}\r\n{text,title,General,Title,The title.,0,0;-}\r\n", kFlashData, "FLASH"));
    auto* title = qobject_cast<QLineEdit*>(editor->controlOf("title"));
    ASSERT_NE(title, nullptr);
    const QString typed = QString::fromUtf8("Caf\u00e9 \u20ac5 \u2013 \u201cok\u201d \u2026");
    title->setText(typed);
    createApplet();
    ASSERT_EQ(status(), "Applet was generated correctly...");

    const std::string movie = readFile(work() + "effect1.swf");
    const auto checked = SwfCheck::checkMovie(Bytes(movie.begin(), movie.end()));
    ASSERT_TRUE(checked.ok) << checked.error;
    std::string scripts;
    for (const Json& tag : checked.tags().items())
        if (tag["type"].str() == "DoAction") scripts += tag["actions"].str();
    const std::string expected =
        "Caf\xe9 \x80"
        "5 \x96 \x93ok\x94 \x85";
    std::string hex;
    for (unsigned char c : expected) hex += QString::asprintf("%02x", c).toStdString();
    EXPECT_NE(scripts.find(hex), std::string::npos) << scripts;
    // And back: the project read from the movie shows what was typed.
    EXPECT_EQ(qtext(expected), typed);
    const auto played = MoviePlayer::instance().play(Bytes(movie.begin(), movie.end()), {PlayStep::wait(300)});
    std::string shown;  // as the harness hands texts over: Latin-1 characters as a byte, others as UTF-8
    for (QChar c : typed)
        shown += c.unicode() < 0x100 ? std::string(1, static_cast<char>(c.unicode())) : QString(c).toStdString();
    EXPECT_EQ(played.trace, std::vector<std::string>{shown}) << played.describe();
    EXPECT_TRUE(played.errors.empty()) << played.describe();

    // A character the code page lacks is named, with its parameter, and nothing is generated.
    main.opened.clear();
    std::filesystem::remove(work() + "effect1.swf");
    title->setText(QString::fromUtf8("Done \u2713"));
    createApplet();
    const QString said = editor->statusLine()->text();
    EXPECT_TRUE(said.contains(QString::fromUtf8("\u2713")) && said.contains("Title") && said.contains("U+2713"))
        << said.toStdString();
    EXPECT_EQ(main.opened, std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(work() + "effect1.swf"));
}

// Save As copies the project file as the last Create Applet made it, under its old name inside:
// it generates nothing, so the copy gets no page and no player, and edits made since stay
// edits that are in no file.
TEST_F(velumoGenerationTest, saveAsCopiesTheProjectFileUnchanged) {
    const Bytes swt = effectTemplate();
    write("templates/effect.swt", std::string(swt.begin(), swt.end()));
    ASSERT_TRUE(open("{sections,General}\r\n{text,title,General,Title,The title.,0,0;-}\r\n", kFlashData, "FLASH"));
    main.getShell()->findChild<QWidget*>("conf")->show();
    createApplet();
    ASSERT_EQ(status(), "Applet was generated correctly...");
    main.opened.clear();
    main.screensavers.clear();
    const std::string created = readFile(work() + "effect1.swf");

    qobject_cast<QLineEdit*>(editor->controlOf("title"))->setText("Edited after creating");
    // Broken for the generator: a copy made from the form could not be made at all.
    qobject_cast<QLineEdit*>(editor->controlOf("width"))->setText("wide");
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    const std::string folder = latin1(target.path()) + "/";
    main.saveFileAs(folder, "copy.swf");
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 0) << dialogs.lastError().toStdString();

    EXPECT_EQ(readFile(folder + "copy.swf"), created);
    const std::optional<std::string> block = kveffectdata::embeddedBlock(created, "</GENERATED>");
    ASSERT_TRUE(block);
    EXPECT_EQ(kvprojectfiles::load(*block).getStringParameter("appletfilename"), "effect1.swf");
    EXPECT_EQ(editor->getAppletFileName(), "copy.swf");
    EXPECT_EQ(QDir(qtext(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"copy.swf"});
    EXPECT_EQ(main.opened, std::vector<std::string>{});
    EXPECT_EQ(main.screensavers, std::vector<std::string>{});
    EXPECT_TRUE(editor->hasUnsavedEdits());
}

// The wait window stands while the generator reads the effect data and its template, and goes
// before the movie is made.
TEST_F(velumoGenerationTest, theWaitWindowGoesOnceTheGeneratorIsSetUp) {
    const Bytes swt = effectTemplate();
    write("templates/effect.swt", std::string(swt.begin(), swt.end()));
    ASSERT_TRUE(open("{sections,General}\r\n", kFlashData, "FLASH"));
    struct hidewatch : QObject {
        std::string movie;
        bool shown = false;
        std::vector<bool> movieThere;  // at each hiding of the shown wait window
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched->objectName() != "JBriefMessageShell") return false;
            if (event->type() == QEvent::Show) shown = true;
            if (event->type() == QEvent::Hide && shown) movieThere.push_back(std::filesystem::exists(movie));
            return false;
        }
    } watch;
    watch.movie = work() + "effect1.swf";
    qApp->installEventFilter(&watch);
    createApplet();
    qApp->removeEventFilter(&watch);

    EXPECT_EQ(status(), "Applet was generated correctly...");
    EXPECT_TRUE(std::filesystem::exists(watch.movie));
    EXPECT_EQ(watch.movieThere, std::vector<bool>{false});
    EXPECT_TRUE(waitWindowsHidden());
}

TEST_F(velumoGenerationTest, scriptEffectsGetTheirScriptAndAPageThatLoadsIt) {
    write("templates/scroller.jst", "<HTML>\r\n</HTML>\r\n<SCRIPT>\r\nvar title = \"{title}\";\r\n</SCRIPT>\r\n");
    ASSERT_TRUE(open("{sections,General}\r\n{text,title,General,Title,The title.,3,0;-}\r\n",
                     "<APPLETINFO>\r\nappletname=scroller\r\napplettype=JAVASCRIPT\r\nappletfilename=scroller1.js\r\n"
                     "</APPLETINFO>\r\n<JAVASCRIPT>\r\ntitle=Hi\r\n</JAVASCRIPT>\r\n<HTMLGENERATOR>\r\n"
                     "</HTMLGENERATOR>\r\n",
                     "JAVASCRIPT"));
    createApplet();

    EXPECT_EQ(status(), "Applet was generated correctly...");
    EXPECT_EQ(main.opened, std::vector<std::string>{work() + "scroller1.html"});
    EXPECT_EQ(main.screensavers, std::vector<std::string>{"scroller1.js"});
    const std::string script = readFile(work() + "scroller1.js");
    EXPECT_EQ(script.rfind("\r\n\r\nvar title = \"Hi\";\r\n\r\n\r\n//DO NOT MODIFY\r\n/*\r\n<APPLETINFO>\r\n", 0), 0u)
        << script;
    EXPECT_TRUE(script.ends_with("\r\n</HTMLGENERATOR>\r\n*/")) << script;
    EXPECT_EQ(readFile(work() + "scroller1.html"),
              page("scroller1.js", "<SCRIPT language=\"JavaScript\" src=\"scroller1.js\">\r\n</SCRIPT>",
                   "&lt;SCRIPT language=\"JavaScript\" src=\"scroller1.js\"&gt;\r\n&lt;/SCRIPT&gt;"));
}

// A picture or sound that cannot be loaded leaves its object empty and the movie is still made,
// but the answer (the status line) names each missing file once instead of claiming success.
TEST_F(velumoGenerationTest, mediaThatCannotBeLoadedAreNamedInTheAnswer) {
    const Bytes swt = effectTemplate();
    write("templates/effect.swt", std::string(swt.begin(), swt.end()));
    std::filesystem::copy_file(std::filesystem::path(VELUMO_BUILD_DIR) / "system/templates/blindsshow1.jpg",
                               work() + "here.jpg");
    kvlocalgenerationdriver driver;
    const kvgenerationcontext context{systemfolder, systemfolder + "templates/", work(), "FLASH", nullptr};
    struct row {
        const char* generated;
        const char* message;
    };
    const row rows[] = {
        {"", "Applet was generated correctly..."},
        {"photo=Donn\xe9"
         "es \x80.jpg\r\nphoto_GS=7;q\r\nslide_GS=1;q\r\nslide0=here.jpg\r\nslide1=gone.gif\r\n"
         "slide2=Donn\xe9"
         "es \x80.jpg\r\ntune=silence.mp3\r\ntune_GS=21\r\n",
         "Applet was generated without gone.gif, Donn\xe9"
         "es \x80.jpg, silence.mp3 (could not be loaded)..."},
        {"slide_GS=1;q\r\nslide0=gone.jpg\r\n", "Applet was generated without gone.jpg (could not be loaded)..."},
        {"slide_GS=1;q\r\nslide0=\xc3\xa9t\xc3\xa9.jpg\r\n",
         "Applet was generated without \xe9t\xe9.jpg (could not be loaded)..."},  // a text of the code page
    };
    for (const row& r : rows) {
        const std::string data =
            "<APPLETINFO>\r\nappletname=effect\r\napplettype=FLASH\r\nappletfilename=effect1.swf\r\n</APPLETINFO>\r\n"
            "<ACTIONSCRIPT>\r\nwidth=320\r\nheight=200\r\n</ACTIONSCRIPT>\r\n<HTML>\r\n</HTML>\r\n<GENERATED>\r\n" +
            std::string(r.generated) + "</GENERATED>\r\n";
        const std::optional<std::string> answer = driver.postCtrlDB(context, "", {{"data", data}});
        ASSERT_TRUE(answer);
        const std::optional<kvgenerationanswer> read = kvgenerationanswer::read(*answer);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->ok) << *answer;
        EXPECT_EQ(read->message, r.message) << *answer;
        EXPECT_TRUE(std::filesystem::exists(work() + "effect1.swf"));
    }
}

// A disk that fills up while the player is copied beside the page (here: a limit on the size of
// a file this process may write): the status line still shows the reason, and the log the file.
TEST_F(velumoGenerationTest, aPlayerThatCannotBeCopiedShowsItsReasonOnTheStatusLine) {
    ASSERT_TRUE(openWithPlayer(256 * 1024));

    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 128 * 1024;  // the movie and its page fit, the player does not
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    createApplet();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);

    const QLabel* line = editor->statusLine();
    // The system's words for it (a short copy, or no room for it).
    const std::string said = "Applet was generated, but its page lacks the player: ";
    ASSERT_EQ(status().rfind(said, 0), 0u) << status();
    ASSERT_TRUE(status().ends_with("...")) << status();
    const std::string reason = status().substr(said.size(), status().size() - said.size() - 3);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find("player.wasm"), std::string::npos) << reason;
    EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(line->text()), line->contentsRect().width());
    const std::string log = editor->logWindow()->getLog();
    EXPECT_NE(log.find(": The player could not be copied : " + work() + "player/player.wasm: " + reason + "\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(std::filesystem::exists(work() + "effect1.swf"));
}

// A full disk: a movie or page that cannot be written is a failure, whose log tells the system's
// reason, and no page is opened; a player that cannot be copied beside a written page is told on
// the status line, by that reason too.
TEST_F(velumoGenerationTest, aFullDiskIsTold) {
    ASSERT_TRUE(openWithPlayer(512 * 1024));
    // What a generation writes, on a disk with room.
    createApplet();
    ASSERT_EQ(status(), "Applet was generated correctly...");
    const auto pages = [](const std::string& path) {
        const std::uintmax_t page = static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
        return static_cast<std::size_t>((std::filesystem::file_size(path) + page - 1) / page * page);
    };
    const std::size_t movie = pages(work() + "effect1.swf"), html = pages(work() + "effect1.html");
    main.opened.clear();

    velumo_test::SmallFileSystem disk(4 * 1024 * 1024, work());
    if (!disk.mounted()) GTEST_SKIP() << "no file system of its own could be mounted: " << disk.reason();
    const struct {
        std::size_t room;
        bool movieWritten, pageWritten;
        const char* said;
    } rows[] = {
        {0, false, false, "Server error : Error when generating..."},
        {movie, true, false, "Server error : Error when generating..."},
        {movie + html + 64 * 1024, true, true,
         "Applet was generated, but its page lacks the player: No space left on device..."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.room);
        for (const auto& entry : std::filesystem::directory_iterator(disk.path())) std::filesystem::remove_all(entry);
        ASSERT_TRUE(disk.fill(r.room));
        createApplet();
        EXPECT_EQ(status(), r.said);
        ASSERT_EQ(std::filesystem::exists(work() + "effect1.swf"), r.movieWritten);
        ASSERT_EQ(std::filesystem::exists(work() + "effect1.html"), r.pageWritten);
        EXPECT_EQ(main.opened,
                  r.pageWritten ? std::vector<std::string>{work() + "effect1.html"} : std::vector<std::string>{});
        main.opened.clear();
        const std::string log = editor->logWindow()->getLog();
        EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    }
}

TEST_F(velumoGenerationTest, aFailedGenerationShowsTheServerErrorAndItsCauseInTheLog) {
    // No template movie for the effect.
    ASSERT_TRUE(open("{sections,General}\r\n", kFlashData, "FLASH"));
    createApplet();

    EXPECT_EQ(status(), "Server error : Error when generating...");
    EXPECT_TRUE(waitWindowsHidden());
    EXPECT_EQ(main.opened, std::vector<std::string>{});
    EXPECT_EQ(main.screensavers, std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(work() + "effect1.html"));
    // The generator's own lines, then the cause, each without its "log" (the window shows LF alone).
    const std::string missing = "File not found: " + main.getSystemFolder() + "templates/effect.swt";
    const std::string log = editor->logWindow()->getLog();
    EXPECT_EQ(log.rfind(": Parsing line : <APPLETINFO>\n", 0), 0u) << log;
    EXPECT_TRUE(log.ends_with(": Parsing template file...\n: Had an exception while parsing template file : " +
                              missing + "\n: Exception : " + missing + "\n"))
        << log;
}

}  // namespace
