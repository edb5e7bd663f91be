// The program in a folder named beyond ASCII, with a project named so too: every path from a
// dialog, the settings or the effect data is a name in the file system's bytes (UTF-8 here).
#include <filesystem>
#include <iostream>
#include <sstream>

#include <QAction>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "editor/kvvelumoconfiguration.h"
#include "generator/kvutil.h"
#include "qtconvert/FileNameBytes.h"
#include "shell/ProgramFixture.h"
#include "shell/velumo.h"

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
        startPastStartUp();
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

    kvvelumoconfiguration2* editor = nullptr;
};

TEST_F(velumoFileNamesTest, projectsAreMadeOpenedAndCopiedInAFolderNamedBeyondAscii) {
    const std::string projects = systemfolder + "projects/";
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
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
         projects + kCopies + kProject, projects + kCopies},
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
