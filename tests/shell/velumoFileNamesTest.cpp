// The program in a folder named beyond ASCII, with a project named so too: every path from a
// dialog, the settings or the effect data is a name in the file system's bytes (UTF-8 here).
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <gtest/gtest.h>

#include "BuildDir.h"
#include "editor/kvfilefield.h"
#include "editor/kvvelumoconfiguration.h"
#include "generator/kvutil.h"
#include "platform/FontConverter.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "shell/ProgramFixture.h"
#include "shell/model/MailServer.h"
#include "shell/model/kvappletcatalog.h"
#include "shell/velumo.h"
#include "support/RawHttp.h"
#include "support/ScriptedLauncher.h"

namespace {

namespace fs = std::filesystem;
using Kind = ScriptedDialogs::Kind;

const std::string kFolder =
    "Donn\xC3\xA9"
    "es/\xC3\xA9t\xC3\xA9/";
const std::string kProject =
    "\xC3\xBC"
    "berall.swf";
const std::string kCopies = "Copi\xC3\xA9/";
// A TrueType font whose name goes beyond ASCII, and the converted font that comes of it.
const std::string kFont = "D\xC3\xA9j\xC3\xA0 Vu";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Where a page the server wrote sends the browser on ("location.replace(...)"), or "".
std::string leadsTo(const std::string& text) {
    std::smatch m;
    return std::regex_search(text, m, std::regex("location\\.replace\\(\"([^\"]*)\"\\)")) ? m[1].str() : "";
}

// A page of the program's own server, as a browser reaches it: the browser is handed a file only
// the user can read, which leads to an address with a ticket; the ticket is traded for the
// server's cookie (kept in `cookie` for what the page loads next), and the page is then asked for
// where the server leads. `address` becomes that address.
std::string fetch(std::string& address, std::string& cookie) {
    if (address.rfind("file://", 0) == 0) {
        const QString file = QUrl::fromEncoded(QByteArray::fromStdString(address)).toLocalFile();
        address = leadsTo(kvutil::readFileLocal(localpath(file)).value_or(""));
    }
    const size_t colon = address.find(':', 7), path = address.find('/', 7);
    if (colon == std::string::npos || path == std::string::npos) return {};
    const auto port = static_cast<unsigned short>(std::stoi(address.substr(colon + 1, path - colon - 1)));
    std::string target = address.substr(path);
    const auto get = [&] {
        return velumo_test::exchange("127.0.0.1", port,
                                     "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                         (cookie.empty() ? "" : "\r\nCookie: " + cookie) +
                                         "\r\nConnection: close\r\n\r\n");
    };
    std::string answer = get();
    const size_t set = answer.find("\r\nSet-Cookie: ");
    if (cookie.empty() && set != std::string::npos) {
        cookie = answer.substr(set + 14, answer.find(';', set) - set - 14);
        target = leadsTo(velumo_test::httpBody(answer));
        if (target.rfind("http", 0) == 0) target = target.substr(target.find('/', 7));
        address = address.substr(0, path) + target;
        answer = get();
    }
    return answer;
}

class velumoFileNamesTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        systemfolder += kFolder;
        fs::create_directories(systemfolder);
        fs::copy(fs::path(VELUMO_TEST_DATA_DIR) / "shell" / "system", systemfolder, fs::copy_options::recursive);
        // Save As generates; the library reads its messages once per program, and later tests
        // need them whole.
        fs::create_directories(systemfolder + "bin");
        fs::copy_file(fs::path(VELUMO_SOURCE_DIR) / "system/bin/messages.txt", systemfolder + "bin/messages.txt");
        fs::copy_file(fs::path(VELUMO_BUILD_DIR) / "tools/ttf2fft/ttf2fft",
                      systemfolder + platform::FontConverter::programName());
        ASSERT_FALSE(mail.address().empty()) << "the test SMTP server (python3-aiosmtpd) did not start";
        startPastStartUp("usedefaultbrowser=true\r\ncreatescreensaver=true\r\nsmtpserver=" + mail.address() + "\r\n");
        editor = main->getShell()->findChild<kvvelumoconfiguration2*>("conf");
        ASSERT_NE(editor, nullptr);
    }
    void trigger(const char* item) { main->getShell()->findChild<QAction*>(item)->trigger(); }
    // Error boxes apart from the one every copy in this fixture gives (its templates cannot be
    // generated, so a copy keeps the effect as last created).
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const ScriptedDialogs::Call& c : dialogs.calls)
            if (c.kind == Kind::Error && !c.text.contains("holds the effect as it was last created"))
                out.push_back(c.text.toStdString());
        return out;
    }

    // The catalogue's entry of an effect, by its system name.
    QTreeWidgetItem* effectItem(const std::string& systemname) const {
        for (QTreeWidgetItemIterator it(main->getShell()->findChild<QTreeWidget*>("applettree")); *it; ++it) {
            const kvappletinfo* info =
                kvappletcatalog::findByDisplayName(main->getAppletDefinitions(), latin1((*it)->text(0)));
            if (info && info->systemappletname == systemname) return *it;
        }
        return nullptr;
    }
    // Runs a program the way the user's system would, with its report of what it read.
    std::map<std::string, std::string> runSaver(const std::string& program) {
        const std::string root = latin1(folder.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", qpath(systemfolder));
        env.insert("XDG_RUNTIME_DIR", qtext(root));
        env.insert("XDG_DATA_HOME", qtext(root + "/data"));
        env.insert("SAVERSTUB_REPORT", qtext(root + "/report.txt"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(qpath(program), {"/a"});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        std::map<std::string, std::string> report;
        std::istringstream lines(kvutil::readFileLocal(root + "/report.txt").value_or(""));
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                report[line.substr(0, eq)] = line.substr(eq + 1);
        return report;
    }

    MailServer mail;
    ScriptedLauncher launcher;
    kvvelumoconfiguration2* editor = nullptr;
};

TEST_F(velumoFileNamesTest, projectsAreMadeOpenedAndCopiedInAFolderNamedBeyondAscii) {
    const std::string projects = systemfolder + "projects/";
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    const std::string copies = projects + kCopies;
    struct Step {
        const char* what;
        std::function<void()> run;
        std::string file;  // what must exist afterwards
        std::string workfolder;
    } steps[] = {
        {"New Project", [&] { main->openNewFile("newsticker"); }, projects + "newsticker1.swf", projects},
        {"Open",
         [&] {
             fs::copy_file(projects + "newsticker1.swf", projects + kProject);
             dialogs.answerFile(qpath(projects + kProject));
             trigger("openexistingfileitem");
         },
         projects + kProject, projects},
        {"Save As into a new folder",
         [&] {
             fs::create_directories(projects + kCopies);
             dialogs.answerFile(qpath(projects + kCopies + kProject));
             trigger("saveasitem");
         },
         copies + kProject, copies},
        {"Preview",
         [&] {
             QTreeWidgetItem* item = effectItem("newsticker");
             ASSERT_TRUE(item);
             main->previewAppletActionPerformed(item);
             ASSERT_EQ(launcher.started.size(), 1u);
             std::string page = launcher.started[0].back(), cookie;
             const std::string answer = fetch(page, cookie);
             EXPECT_EQ(velumo_test::httpStatus(answer), 200) << page << "\n" << answer;
             EXPECT_EQ(velumo_test::httpBody(answer), kvutil::readFileLocal(systemfolder + "templates/preview.html"));
             // The demo the page names, beside it.
             EXPECT_NE(velumo_test::httpBody(answer).find("\"newsticker.swf\""), std::string::npos);
             std::string beside = page.substr(0, page.rfind('/') + 1) + "newsticker.swf";
             const std::string demo = fetch(beside, cookie);
             EXPECT_EQ(velumo_test::httpBody(demo), kvutil::readFileLocal(systemfolder + "templates/newsticker.swf"));
         },
         systemfolder + "templates/preview.html", copies},
        {"E-mail",
         [&] {
             main->emailflashitemActionPerformed();
             find<QLineEdit>("emailflashfilefield")->setText(qpath(copies + kProject));
             find<QLineEdit>("senderemailfield")->setText("a@example.org");
             find<QLineEdit>("recipientsfield")->setText("b@example.org");
             find<QPushButton>("sendemailbutton")->click();
             const std::vector<Json>& received = mail.finish();
             ASSERT_EQ(received.size(), 1u);
             ASSERT_EQ(received[0]["parts"].size(), 2u);
             const Json& movie = received[0]["parts"][0];
             // The parser's characters below 256 come back as one byte each.
             EXPECT_EQ(movie["filename"].str(),
                       "\xFC"
                       "berall.swf");
             EXPECT_EQ(fromBase64(movie["payload"].str()), kvutil::readFileLocal(copies + kProject));
         },
         copies + kProject, copies},
        {"Convert Font",
         [&] {
             ASSERT_TRUE(fs::exists(kDejaVu)) << "fonts-dejavu-core is not installed";
             fs::copy_file(kDejaVu, projects + kFont + ".ttf");
             trigger("convertfontsitem");
             find<kvfilefield>("convertfontfilefield")->setText(projects + kFont + ".ttf");
             dialogs.answer(false);  // convert no other
             QTest::mouseClick(find<QPushButton>("convertbutton"), Qt::LeftButton);
             ASSERT_FALSE(dialogs.calls.empty());
             EXPECT_EQ(dialogs.calls.back().text,
                       QString::fromUtf8("The file " + kFont +
                                         ".ttf was converted successfully and it was copied to your font folder "
                                         "under the name : " +
                                         kFont + ".fft. Do you want to convert another?"));
             const std::vector<std::string>& fonts = main->getFontList();
             EXPECT_NE(std::find(fonts.begin(), fonts.end(), kFont + ".fft"), fonts.end());
             // The copy the converter worked on is gone; the user's own file stays.
             EXPECT_FALSE(fs::exists(systemfolder + kFont + ".ttf"));
             EXPECT_TRUE(fs::exists(projects + kFont + ".ttf"));
         },
         systemfolder + "fonts/" + kFont + ".fft", copies},
        {"Screen saver",
         [&] {
             // The saver's name drops the character before ".swf", as for "Scroller1.swf".
             main->createScreenSaver(kProject);
             const std::string saver = copies +
                                       "\xC3\xBC"
                                       "beral.scr";
             ASSERT_TRUE(fs::exists(saver));
             std::map<std::string, std::string> report = runSaver(saver);
             EXPECT_EQ(report["SaverName"],
                       "\xC3\xBC"
                       "beral");
             EXPECT_EQ(report["movieSize"], std::to_string(fs::file_size(copies + kProject)));
             EXPECT_EQ(report["movie"].substr(0, 4), "swf ") << report["movie"];
             EXPECT_EQ(report["damage"], "");
         },
         copies + "\xC3\xBC"
                  "beral.scr",
         copies},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        dialogs.calls.clear();
        s.run();
        EXPECT_EQ(errors(), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(s.file));
        EXPECT_EQ(main->getWorkFolder(), s.workfolder);
        // Pictures the project names come along.
        EXPECT_TRUE(fs::exists(s.workfolder + "pic.gif"));
    }
    std::cout.rdbuf(old);
    // The project keeps its name in the form and in the title as the file system shows it.
    EXPECT_EQ(editor->getAppletFileName(), kProject);
    EXPECT_TRUE(
        main->getShell()->windowTitle().endsWith(QString::fromUtf8("\xC3\xBC"
                                                                   "berall.swf")))
        << main->getShell()->windowTitle().toStdString();
}

}  // namespace
