#include "shell/model/kvprojectfiles.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "generator/kveffectdata.h"
#include "generator/kvutil.h"

namespace {

namespace fs = std::filesystem;

std::string fixtureTemplates() { return std::string(VELUMO_TEST_DATA_DIR) + "/shell/system/templates/"; }

kveffectdata withValues(const std::string& script, const std::string& generated) {
    return kvprojectfiles::load("<APPLETINFO>\r\nappletname=x\r\n</APPLETINFO>\r\n<ACTIONSCRIPT>\r\n" + script +
                                "</ACTIONSCRIPT>\r\n<GENERATED>\r\n" + generated + "</GENERATED>\r\n");
}

TEST(kvprojectfiles, mediaScanTakesEachNamedFileOnce) {
    struct row {
        const char* script;
        const char* generated;
        std::vector<std::string> expected;
    };
    const row rows[] = {
        // Two pictures joined by "|", one extension in capitals: both, in their own case.
        {"pictures=pic.gif|PHOTO.JPG\r\n", "", {"pic.gif", "PHOTO.JPG"}},
        // The same name in two parameters, and the generated values after the script values.
        {"a=b.jpeg\r\n", "logo=a.gif\r\nback=b.jpeg\r\n", {"b.jpeg", "a.gif"}},
        // Separators of every kind; backslashes and points stay inside a token.
        {"m={[f('img\\deep.gif'),x=font.fft;y:t.txt]}\r\n", "", {"img\\deep.gif", "font.fft", "t.txt"}},
        // A token climbing out is not taken; one that merely holds two points is.
        {"a=..\\up.gif ok..gif sub\\..\\x.jpg\r\n", "", {"ok..gif"}},
        // Names are not looked at; values without a media extension are not split.
        {"logo.gif=plain text\r\n", "", {}},
        // The extension may stand anywhere in the token.
        {"a=x.gif.bak\r\n", "", {"x.gif.bak"}},
        // Every kind the generator loads: PNG pictures and MP3 sounds too.
        {"slides=Holiday.PNG|b.png\r\n", "tick=sounds\\tick.mp3\r\n", {"Holiday.PNG", "b.png", "sounds\\tick.mp3"}},
    };
    for (const row& r : rows)
        EXPECT_EQ(kvprojectfiles::mediaFiles(withValues(r.script, r.generated)), r.expected) << r.script;
}

TEST(kvprojectfiles, aBadScriptLineKeepsTheValuesBeforeIt) {
    const kveffectdata data = withValues("a=one.gif\r\nb]x[=two.gif\r\nc=three.gif\r\n", "");
    EXPECT_EQ(kvprojectfiles::mediaFiles(data), (std::vector<std::string>{"one.gif"}));
}

// Project files find their effect data with the generator's own block finder.
TEST(kvprojectfiles, effectDataBlockEndsAtAMarkerThatBeginsALine) {
    const std::string head = "junk<APPLETINFO>\r\nappletname=a\r\n</APPLETINFO>\r\n";
    struct row {
        std::string text;
        std::string_view marker;
        std::optional<std::string> block;
    };
    const row rows[] = {
        {head + "<GENERATED>\r\n</GENERATED>\r\ntail", kvprojectfiles::flashendmarker,
         head.substr(4) + "<GENERATED>\r\n</GENERATED>"},
        {head + "<GENERATED>\r\nx=</GENERATED>\r\n</GENERATED>", kvprojectfiles::flashendmarker,
         head.substr(4) + "<GENERATED>\r\nx=</GENERATED>\r\n</GENERATED>"},
        {head + "<HTMLGENERATOR>\r\n</HTMLGENERATOR>\r\n", kvprojectfiles::flashendmarker, std::nullopt},
        {"</GENERATED>\r\n<APPLETINFO>\r\n", kvprojectfiles::flashendmarker, std::nullopt},
        {"<APPLETINFO\r\n</GENERATED>", kvprojectfiles::flashendmarker, std::nullopt},
    };
    for (const row& r : rows) EXPECT_EQ(kveffectdata::embeddedBlock(r.text, r.marker), r.block) << r.text;
}

TEST(kvprojectfiles, effectFilesTellTheirNameTypeAndFileName) {
    const std::string info = "<APPLETINFO>\r\nappletname=clock\r\nappletfilename=my clock.swf\r\n";
    struct row {
        std::string text;
        std::string error;
        std::string type;
    };
    const row rows[] = {
        {info + "applettype=FLASH\r\n</APPLETINFO>\r\n<GENERATED>\r\n</GENERATED>\r\n", "", "FLASH"},
        // A script file holds only the script end marker.
        {info + "applettype=JAVASCRIPT\r\n</APPLETINFO>\r\n<HTMLGENERATOR>\r\n</HTMLGENERATOR>", "", "JAVASCRIPT"},
        // A missing or empty type is a movie.
        {info + "applettype=\r\n</APPLETINFO>\r\n<GENERATED>\r\n</GENERATED>", "", "FLASH"},
        {info + "</APPLETINFO>\r\n<HTMLGENERATOR>\r\n</HTMLGENERATOR>", "", "FLASH"},
        {info + "</APPLETINFO>\r\n", "Error! This is not a valid Flash or JavaScript file.", ""},
        {"appletname=clock\r\n</GENERATED>\r\n", "Error! This is not a valid Flash or JavaScript file.", ""},
    };
    for (const row& r : rows) {
        const kvprojectfiles::effectfile file = kvprojectfiles::readEffectFile(r.text);
        EXPECT_EQ(file.error, r.error) << r.text;
        if (!r.error.empty()) continue;
        EXPECT_EQ(file.applettype, r.type) << r.text;
        EXPECT_EQ(file.appletname, "clock");
        EXPECT_EQ(file.appletfilename, "my clock.swf");
        EXPECT_TRUE(r.text.starts_with(file.block) && file.block.ends_with(">")) << file.block;
    }
}

TEST(kvprojectfiles, saveNamesGetTheTypesExtension) {
    struct row {
        std::optional<std::string> current;
        const char* type;
        const char* filter;
        const char* proposed;
    };
    const row rows[] = {
        {"clock", "FLASH", "*.swf", "clock.swf"},
        {"clock.swf", "FLASH", "*.swf", "clock.swf"},
        {"CLOCKSWF", "FLASH", "*.swf", "CLOCKSWF"},
        {"fader.js", "JAVASCRIPT", "*.js", "fader.js"},
        {"fader.swf", "JAVASCRIPT", "*.js", "fader.swf.js"},
        {std::nullopt, "FLASH", "*.swf", "*.swf"},
        {"", "JAVASCRIPT", "*.js", "*.js"},
    };
    for (const row& r : rows) {
        const kvprojectfiles::savename name = kvprojectfiles::proposeSaveName(r.current, r.type);
        EXPECT_EQ(name.filter, r.filter);
        EXPECT_EQ(name.filename, r.proposed) << r.current.value_or("(none)");
    }
    EXPECT_EQ(kvprojectfiles::withExtension("clock", "FLASH"), "clock.swf");
    EXPECT_EQ(kvprojectfiles::withExtension("fader", "JAVASCRIPT"), "fader.js");
    EXPECT_EQ(kvprojectfiles::withExtension("a.prm", "FLASH"), "a.prm");
    EXPECT_EQ(kvprojectfiles::folderOf("/a/b\\c.swf"), "/a/b\\");
    EXPECT_EQ(kvprojectfiles::folderOf("c.swf"), "");
    EXPECT_EQ(kvprojectfiles::windowTitle("Advanced Velumo", "FLASH", "a1.swf"),
              "Advanced Velumo : Editing Flash Applet a1.swf");
    EXPECT_EQ(kvprojectfiles::windowTitle("Advanced Velumo", "JAVASCRIPT", "a1.js"),
              "Advanced Velumo : Editing JavaScript a1.js");
}

TEST(kvprojectfiles, newProjectsTakeTheTypeFromTheTemplateMovie) {
    struct row {
        const char* effect;
        const char* type;
        const char* extension;
        const char* sample;
    };
    const row rows[] = {
        {"newsticker", "FLASH", ".swf", ".swf"},
        {"analogclock", "FLASH", ".swf", ".prm"},
        {"pagefader", "JAVASCRIPT", ".js", ".js"},
        {"nosuch", "JAVASCRIPT", ".js", ".prm"},
    };
    for (const row& r : rows) {
        const kvprojectfiles::newproject plan = kvprojectfiles::planNewProject(fixtureTemplates(), r.effect);
        EXPECT_EQ(plan.applettype, r.type) << r.effect;
        EXPECT_EQ(plan.extension, r.extension) << r.effect;
        EXPECT_EQ(plan.sampleextension, r.sample) << r.effect;
    }
}

TEST(kvprojectfiles, mediaFilesAreCopiedIntoTheSameSubfolders) {
    const fs::path target = fs::path(testing::TempDir()) / "kvprojectfiles_copy";
    fs::remove_all(target);
    fs::create_directories(target);
    const std::string to = target.string() + "/";
    const std::vector<std::string> copied = kvprojectfiles::copyMediaFiles(
        fixtureTemplates(), to, {"pic.gif", "PHOTO.JPG", "img\\deep.gif", "notthere.gif", "nosub\\x.gif"});
    EXPECT_EQ(copied, (std::vector<std::string>{"pic.gif", "PHOTO.JPG", "img\\deep.gif"}));
    EXPECT_EQ(kvutil::readFileLocal(to + "img/deep.gif"), kvutil::readFileLocal(fixtureTemplates() + "img/deep.gif"));
    EXPECT_TRUE(fs::exists(target / "PHOTO.JPG"));
    EXPECT_FALSE(fs::exists(target / "nosub"));
    fs::remove_all(target);
}

}  // namespace

namespace {

// Links to a single file are copied as regular files holding what they point to; a name reached
// through a linked folder, a pipe and a broken link are left out and named, and nothing blocks.
TEST(kvprojectfiles, linkedFilesAreCopiedAsFilesAndWhatIsLeftOutIsNamed) {
    const fs::path root = fs::path(testing::TempDir()) / "kvprojectfiles_links";
    fs::remove_all(root);
    fs::create_directories(root / "work" / "img");
    fs::create_directories(root / "elsewhere");
    fs::create_directories(root / "target");
    std::ofstream(root / "elsewhere" / "shared.gif") << "shared";
    std::ofstream(root / "work" / "own.gif") << "own";
    std::ofstream(root / "work" / "img" / "deep.gif") << "deep";
    fs::create_symlink(root / "elsewhere" / "shared.gif", root / "work" / "link.gif");
    fs::create_symlink(root / "elsewhere" / "gone.gif", root / "work" / "broken.gif");
    fs::create_directory_symlink(root / "elsewhere", root / "work" / "linked");
    ASSERT_EQ(::mkfifo((root / "work" / "pipe.gif").c_str(), 0600), 0);
    std::vector<std::string> leftout;
    const std::vector<std::string> copied = kvprojectfiles::copyMediaFiles(
        (root / "work").string() + "/", (root / "target").string() + "/",
        {"own.gif", "img\\deep.gif", "link.gif", "linked\\shared.gif", "pipe.gif", "broken.gif", "notthere.gif"},
        &leftout);
    EXPECT_EQ(copied, (std::vector<std::string>{"own.gif", "img\\deep.gif", "link.gif"}));
    EXPECT_EQ(leftout, (std::vector<std::string>{"linked\\shared.gif", "pipe.gif", "broken.gif"}));
    EXPECT_FALSE(fs::is_symlink(root / "target" / "link.gif"));
    EXPECT_EQ(kvutil::readFileLocal((root / "target" / "link.gif").string()), "shared");
    EXPECT_FALSE(fs::exists(root / "target" / "linked"));
    EXPECT_FALSE(fs::exists(root / "target" / "pipe.gif"));
    EXPECT_FALSE(fs::exists(root / "target" / "broken.gif"));
    fs::remove_all(root);
}

}  // namespace

namespace {

// File fields take any name: a value names its file whole, beside the tokens the scan splits it
// into, when the project's folder holds that file (itself, or in a real subfolder), and so does
// each item of a list value.
TEST(kvprojectfiles, valuesNamingAFileOfTheFolderAreTakenWhole) {
    const fs::path root = fs::path(testing::TempDir()) / "kvprojectfiles_whole";
    fs::remove_all(root);
    const fs::path work = root / "work";
    fs::create_directories(work / "sub");
    fs::create_directories(root / "elsewhere");
    fs::create_directories(work / "Ordner (2).jpg");
    for (const char* name : {"Caf\xC3\xA9 Stern.png", "Urlaub am Meer.jpg", "Sommer Melodie.mp3", "Foto (1).jpg",
                             "a b.png", "sub/c d.gif", "Brief (1).doc", "Foto (1).jpg.bak"})
        std::ofstream(work / name) << name;
    std::ofstream(root / "elsewhere" / "c d.gif") << "elsewhere";
    std::ofstream(root / "out side.jpg") << "outside";
    fs::create_directory_symlink(root / "elsewhere", work / "linked");
    fs::create_symlink(work / "a b.png", work / "Link (3).png");

    struct row {
        const char* value;
        std::vector<std::string> expected;
    };
    const row rows[] = {
        {"Caf\xC3\xA9 Stern.png", {"Stern.png", "Caf\xC3\xA9 Stern.png"}},
        {"Urlaub am Meer.jpg", {"Meer.jpg", "Urlaub am Meer.jpg"}},
        {"Sommer Melodie.mp3", {"Melodie.mp3", "Sommer Melodie.mp3"}},
        {"Foto (1).jpg", {".jpg", "Foto (1).jpg"}},
        // The items of a list, each whole.
        {"a b.png|Foto (1).jpg|", {"b.png", ".jpg", "a b.png", "Foto (1).jpg"}},
        {"{Foto (1).jpg}{a b.png}", {".jpg", "b.png", "Foto (1).jpg", "a b.png"}},
        // A real subfolder, with either separator; a linked one is refused.
        {"sub\\c d.gif", {"d.gif", "sub\\c d.gif"}},
        {"sub/c d.gif", {"d.gif", "sub/c d.gif"}},
        {"linked\\c d.gif", {"d.gif"}},
        // A user's link to a single file is the file.
        {"Link (3).png", {".png", "Link (3).png"}},
        // Nothing that climbs out, nothing the folder lacks, no folder, nothing that does not
        // end in a media extension.
        {"..\\out side.jpg", {"side.jpg"}},
        {"Nichts da.jpg", {"da.jpg"}},
        {"Ordner (2).jpg", {".jpg"}},
        {"Brief (1).doc", {}},
        {"Foto (1).jpg.bak", {".jpg.bak"}},
    };
    const std::string folder = work.string() + "/";
    for (const row& r : rows)
        EXPECT_EQ(kvprojectfiles::mediaFiles(withValues(std::string("v=") + r.value + "\r\n", ""), folder), r.expected)
            << r.value;
    // Script values first, then generated values, each name once.
    EXPECT_EQ(kvprojectfiles::mediaFiles(withValues("a=a b.png\r\n", "b=Foto (1).jpg\r\nc=a b.png\r\n"), folder),
              (std::vector<std::string>{"b.png", "a b.png", ".jpg", "Foto (1).jpg"}));
    fs::remove_all(root);
}

// A received project's names decide where the copy writes: only names that end in a media
// extension, only into the chosen folder or a visible subfolder of it, never through a link
// that stands there. What stands in the project's folder and does not go along is named.
TEST(kvprojectfiles, theCopyWritesOnlyMediaFilesBelowTheChosenFolder) {
    const fs::path root = fs::path(testing::TempDir()) / "kvprojectfiles_hostile";
    fs::remove_all(root);
    const fs::path work = root / "work", target = root / "target", outside = root / "outside";
    for (const fs::path& p :
         {work / ".config" / "autostart", work / "sub" / ".git", work / "linked", work / "ok", target / "ok", outside})
        fs::create_directories(p);
    for (const char* name :
         {".config/autostart/news.txt.desktop", "news.txt.desktop", "x.jpg.sh", ".hidden.png", "sub/.git/hook.gif",
          "linked/over.gif", "leaf.gif", "ok/deep (1).gif", "fine.PNG", "ok/link.gif"})
        std::ofstream(work / name) << "new " << name;
    std::ofstream(outside / "over.gif") << "victim";
    std::ofstream(outside / "leaf.gif") << "victim";
    // In the chosen folder: a linked subfolder and a link in place of a file, both leading out.
    fs::create_directory_symlink(outside, target / "linked");
    fs::create_symlink(outside / "leaf.gif", target / "leaf.gif");
    fs::create_directory_symlink(outside, target / "ok" / "link.gif");

    struct row {
        std::string name;
        bool copied;
    };
    const row rows[] = {
        {".config\\autostart\\news.txt.desktop", false},
        {".config/autostart/news.txt.desktop", false},
        {"news.txt.desktop", false},
        {"x.jpg.sh", false},
        {".hidden.png", false},
        {"sub\\.git\\hook.gif", false},
        {"linked\\over.gif", false},
        {"leaf.gif", false},
        {"ok\\link.gif", false},
        {"ok\\deep (1).gif", true},
        {"fine.PNG", true},
    };
    std::vector<std::string> names, expectedcopied, expectedleftout;
    for (const row& r : rows) {
        names.push_back(r.name);
        (r.copied ? expectedcopied : expectedleftout).push_back(r.name);
    }
    std::vector<std::string> leftout;
    EXPECT_EQ(kvprojectfiles::copyMediaFiles(work.string() + "/", target.string() + "/", names, &leftout),
              expectedcopied);
    EXPECT_EQ(leftout, expectedleftout);
    EXPECT_EQ(kvutil::readFileLocal((target / "ok" / "deep (1).gif").string()), "new ok/deep (1).gif");
    EXPECT_EQ(kvutil::readFileLocal((target / "fine.PNG").string()), "new fine.PNG");
    // Nothing hidden was made, and nothing outside changed.
    for (const auto& e : fs::recursive_directory_iterator(target))
        EXPECT_FALSE(e.path().filename().string().starts_with('.')) << e.path();
    std::set<std::string> outsidefiles;
    for (const auto& e : fs::recursive_directory_iterator(outside)) outsidefiles.insert(e.path().filename().string());
    EXPECT_EQ(outsidefiles, (std::set<std::string>{"over.gif", "leaf.gif"}));
    EXPECT_EQ(kvutil::readFileLocal((outside / "over.gif").string()), "victim");
    EXPECT_EQ(kvutil::readFileLocal((outside / "leaf.gif").string()), "victim");
    EXPECT_TRUE(fs::is_symlink(target / "leaf.gif"));
    fs::remove_all(root);
}

}  // namespace
