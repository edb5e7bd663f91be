// Builds real screen savers (a copy of the saverstub program with a package) from a movie our
// SWF writer generated, runs them, and checks what they read from their own file.
#include <filesystem>
#include <fstream>
#include <map>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BuildDir.h"
#include "flash/api/Color.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Rect.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/util/FlashOutput.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "platform/ScreensaverBuilder.h"
#include "saverstub/model/ReadMeText.h"

namespace {

// Opens at the end to learn the size. A missing file makes tellg return -1, which is clamped to 0,
// so the result is an empty string rather than an error. The polling loops below rely on this
// while a file does not exist yet.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Each test gets a fresh temporary root holding the movie, the read-me and the about text, plus
// tmp and run folders that the saver is pointed at through its environment.
class SaverProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        root = latin1(folder.path());
        // Separate tmp and run folders keep every temporary movie the savers write inside the test
        // root.
        std::filesystem::create_directories(root + "/tmp");
        std::filesystem::create_directories(root + "/run");
        // The private folder the saver is expected to make under XDG_RUNTIME_DIR, named with the
        // user id. Reported movie paths are compared against it.
        movieFolder = root + "/run/velumo-saverstub-" + std::to_string(::getuid());
        // A movie of 320 by 240 pixels, two frames, a blue-grey background.
        auto movie = std::make_shared<flash::FlashFile>();
        // Frame sizes are in twentieths of a pixel, so 320 * 20 by 240 * 20 is 320 by 240 pixels.
        movie->setFrameSize(flash::Rect(0, 0, 320 * 20, 240 * 20));
        // The rate is 8.8 fixed point: 15 << 8 = 3840 means 15 frames a second.
        movie->setFrameRate(15 << 8);
        auto script = std::make_shared<flash::Script>(2);
        script->setBackgroundColor(std::make_shared<flash::SetBackgroundColor>(flash::Color(0x336699)));
        script->newFrame();
        script->newFrame();
        movie->setMainScript(script);
        // The bytes are kept so the tests can compare the saver's temporary movie, and its
        // reported size, with exactly what was packaged.
        const std::vector<uint8_t> bytes = movie->generate()->toBytes();
        movieBytes.assign(bytes.begin(), bytes.end());
        std::ofstream(root + "/Stars1.swf", std::ios::binary) << movieBytes;
        // The CR LF pair in the read-me shows up escaped as \r\n in the report.
        std::ofstream(root + "/readme.txt", std::ios::binary) << "Read me at www.example.com\r\nThanks";
        std::ofstream(root + "/about.rtf", std::ios::binary) << R"({\rtf1 About Stars})";
    }

    // Runs the package builder on the stub with the fixture's texts and the given movie, and
    // returns the saver's path. A refused build surfaces as platform::BuilderError.
    std::string build(const std::string& name, const std::string& movie = "Stars1.swf") {
        platform::PackageBuilder builder(stub);
        builder.setProperty("ScreenSaver", root + "/" + name);
        builder.setProperty("ReadMe", root + "/readme.txt");
        builder.setProperty("About", root + "/about.rtf");
        builder.setProperty("Movie", root + "/" + movie);
        builder.invoke("Build");
        return root + "/" + name;
    }

    // The offscreen platform lets the saver run without a display. The folder variables keep its
    // files inside the test root, and SAVERSTUB_REPORT names the file where it writes its
    // name=value report.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", qtext(root + "/tmp"));
        env.insert("XDG_RUNTIME_DIR", qtext(root + "/run"));
        env.insert("XDG_DATA_HOME", qtext(root + "/data"));
        env.insert("SAVERSTUB_REPORT", qtext(root + "/report.txt"));
        return env;
    }

    // Runs a mode that ends by itself; answers the report as name -> value.
    std::map<std::string, std::string> run(const std::string& program, const QStringList& args,
                                           std::string* errors = nullptr) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(qpath(program), args);
        // Up to 60 s; only modes that end by themselves are run through here.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        if (errors) *errors = p.readAllStandardError().toStdString();
        std::map<std::string, std::string> report;
        std::istringstream lines(readFile(root + "/report.txt"));
        // Lines without '=' are skipped. A value keeps everything after the first '=', so values
        // may themselves contain '='.
        for (std::string line; std::getline(lines, line);) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return report;
    }

    QTemporaryDir folder;
    std::string root;
    std::string movieBytes;
    std::string movieFolder;  // this user's private folder for temporary movies
    const std::string stub = VELUMO_BUILD_DIR "/saverstub/saverstub";
};

}  // namespace

TEST_F(SaverProgram, builtSaverReadsItsPackageAndRemovesItsMovie) {
    const std::string saver = build("Stars.scr");
    // The saver starts with the stub's exact bytes; the package follows after them.
    EXPECT_EQ(readFile(saver).substr(0, readFile(stub).size()), readFile(stub));

    auto report = run(saver, {"/a"});
    EXPECT_EQ(report["mode"], "nothing");
    EXPECT_EQ(report["SaverName"], "Stars");
    EXPECT_EQ(report["caption0"], "Installation");
    EXPECT_EQ(report["caption6"], "Are you sure you want to uninstall this screen saver?");
    EXPECT_EQ(report["caption8"], "OK");
    // The read-me's line break arrives escaped, so each report entry stays on one line.
    EXPECT_EQ(report["ReadMeText"], "Read me at www.example.com\\r\\nThanks");
    EXPECT_EQ(report["AboutText"], R"({\rtf1 About Stars})");
    EXPECT_EQ(report["picture"], "none");
    // The temporary movie takes the saver's name with .tmp, inside the private folder.
    EXPECT_EQ(report["MovieFileName"], movieFolder + "/Stars.tmp");
    EXPECT_EQ(report["movieSize"], std::to_string(movieBytes.size()));
    EXPECT_EQ(report["movie"], "swf 320x240 frames 2 background 336699");
    EXPECT_EQ(report["damage"], "");
    // By the time a self-ending mode exits, its temporary movie has been removed.
    EXPECT_FALSE(std::filesystem::exists(movieFolder + "/Stars.tmp"));

    // The same file named ".exe" is the installer whatever its arguments.
    std::filesystem::copy_file(saver, root + "/Stars.EXE");
    EXPECT_EQ(chmod((root + "/Stars.EXE").c_str(), 0755), 0);
    std::filesystem::remove(root + "/report.txt");
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(qtext(root + "/Stars.EXE"), {"/S"});
    ASSERT_TRUE(p.waitForStarted());
    // Polls for up to 600 * 50 ms = 30 s until the report shows its damage= line. The installer
    // does not end by itself, hence the terminate below.
    for (int i = 0; i < 600 && readFile(root + "/report.txt").find("damage=") == std::string::npos; ++i)
        QThread::msleep(50);
    // The first 13 bytes are exactly "mode=install" and its newline, even though /S was passed.
    EXPECT_EQ(readFile(root + "/report.txt").substr(0, 13), "mode=install\n");
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(30000));
}

TEST_F(SaverProgram, runningSaverKeepsItsMovieUntilItEnds) {
    const std::string saver = build("Stars.scr");
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(qtext(saver), {"/s"});
    ASSERT_TRUE(p.waitForStarted());
    const std::string temp = movieFolder + "/Stars.tmp";
    // Polls for up to 30 s until the temporary movie is at least as long as the packaged one.
    // readFile gives an empty string until the file exists.
    for (int i = 0; i < 600 && readFile(temp).size() < movieBytes.size(); ++i) QThread::msleep(50);
    EXPECT_EQ(readFile(temp), movieBytes);
    // Ended by the system, it still cleans up.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(SaverProgram, damagedOrMissingPackage) {
    const std::string saver = build("Stars.scr");
    // Cutting 3 bytes off the end leaves the last field, the movie, short.
    std::filesystem::resize_file(saver, std::filesystem::file_size(saver) - 3);
    std::string errors;
    auto report = run(saver, {"/A"}, &errors);
    EXPECT_NE(errors.find("The screen saver is damaged: its movie runs past the end of the file."), std::string::npos)
        << errors;
    // Fields that come before the movie are still read.
    EXPECT_EQ(report["ReadMeText"], "Read me at www.example.com\\r\\nThanks");
    // A movie that runs past the end is neither counted nor written.
    EXPECT_EQ(report["movieSize"], "0");
    EXPECT_FALSE(std::filesystem::exists(movieFolder + "/Stars.tmp"));

    // The delivered program carries no package: nothing is read and nothing is written.
    report = run(stub, {"/A"});
    // With no package, the name still comes from the program file's own name, and every caption
    // stays empty.
    EXPECT_EQ(report["SaverName"], "saverstub");
    EXPECT_EQ(report["caption0"], "");
    EXPECT_EQ(report["MovieFileName"], "");
    EXPECT_EQ(report["damage"], "");
    EXPECT_FALSE(std::filesystem::exists(movieFolder + "/saverstub.tmp"));
}

// A saver and its movie named with letters beyond ASCII (as the file system spells them): the
// builder reads the movie and the saver finds its own package. Pipes planted under the movie's
// name, in the shared temporary folder and in the private one, hold nothing up.
TEST_F(SaverProgram, namesBeyondAsciiAndPlantedPipes) {
    const std::string name = "\xC3\xA9t\xC3\xA9";
    std::filesystem::copy_file(root + "/Stars1.swf", root + "/" + name + "1.swf");
    const std::string saver = build(name + ".scr", name + "1.swf");
    // A pipe under the movie's plain name in the shared tmp folder; opening it for writing would
    // block.
    ASSERT_EQ(::mkfifo((root + "/tmp/" + name + ".tmp").c_str(), 0666), 0);
    // The private folder is made in advance with mode 0700 so the second pipe can be planted in
    // it. The saver must still accept the folder as its own.
    ASSERT_EQ(::mkdir(movieFolder.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((movieFolder + "/" + name + ".tmp").c_str(), 0600), 0);

    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(qpath(saver), {"/s"});
    ASSERT_TRUE(p.waitForStarted());
    // With the plain name taken by a pipe, the movie is expected under the name with -1 added.
    const std::string movie = movieFolder + "/" + name + "-1.tmp";
    for (int i = 0; i < 600 && readFile(movie).size() < movieBytes.size(); ++i) QThread::msleep(50);
    EXPECT_EQ(readFile(movie), movieBytes);
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_FALSE(std::filesystem::exists(movie));

    auto report = run(saver, {"/a"});
    EXPECT_EQ(report["SaverName"], name);
    EXPECT_EQ(report["movieSize"], std::to_string(movieBytes.size()));
    EXPECT_EQ(report["movie"], "swf 320x240 frames 2 background 336699");

    // A name in 8-bit text, which is no UTF-8 at all (started here through a link of a plain name).
    const std::string latin = "\xE9t\xE9";
    const std::string other = build(latin + ".scr");
    // The saver is started through a link with a plain name, yet the report shows the name of the
    // file the link points to.
    std::filesystem::create_symlink(other, root + "/plain.scr");
    report = run(root + "/plain.scr", {"/a"});
    EXPECT_EQ(report["SaverName"], latin);
    // The name's bytes that are not ASCII each become '_' in the movie's file name, while the 't'
    // is kept.
    EXPECT_EQ(report["MovieFileName"], movieFolder + "/_t_.tmp");
    EXPECT_EQ(report["movieSize"], std::to_string(movieBytes.size()));
}

// The saver shows no text beyond 1 MB: the builder says so instead of building one.
TEST_F(SaverProgram, builderRefusesATextTheSaverWouldNotShow) {
    // One byte over the limit.
    std::ofstream(root + "/readme.txt", std::ios::binary | std::ios::trunc)
        << std::string(saverstub::kMaxPackageTextBytes + 1, 'a');
    try {
        // build must throw; reaching the next line counts as a failure.
        build("Big.scr");
        ADD_FAILURE() << "built";
    } catch (const platform::BuilderError& e) {
        EXPECT_EQ(std::string(e.what()), "the read-me file " + root +
                                             "/readme.txt is larger than 1 MB (1048576 bytes), the most a screen "
                                             "saver's text may hold");
    }
    // A refused build leaves no saver file behind.
    EXPECT_FALSE(std::filesystem::exists(root + "/Big.scr"));
    // Exactly at the limit the build succeeds, so the limit includes its own size.
    std::filesystem::resize_file(root + "/readme.txt", saverstub::kMaxPackageTextBytes);
    EXPECT_NO_THROW(build("Fits.scr"));
}
