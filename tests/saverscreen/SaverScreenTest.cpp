// The built screen saver on a real X server: the movie plays full screen in the web player, the
// saver keeps running through jitter and ends on real input, and the settings' preview plays
// inside a window another program made. Skipped where Xvfb or xdotool are missing (the set-up
// script installs both).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildDir.h"
#include "editor/kvgenerationdriver.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "platform/ScreensaverBuilder.h"
#include "support/BoxEffect.h"
#include "tools/ascompiler/AsCompiler.h"

namespace {

using namespace velumo_test;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kScreenW = 800, kScreenH = 600;
constexpr uint32_t kBackground = kBoxBackground;

int run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto& [k, v] : env) e.insert(qtext(k), qtext(v));
    p.setProcessEnvironment(e);
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i) args << qtext(argv[i]);
    p.start(qtext(argv[0]), args);
    if (!p.waitForFinished(20000)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

std::string which(const char* name) {
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (fs::exists(std::string(dir) + name)) return std::string(dir) + name;
    return {};
}

// The resident memory of a process and all its descendants, in kB.
long residentKb(pid_t root) {
    long total = 0;
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        const pid_t pid = todo.back();
        todo.pop_back();
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) total += std::stol(line.substr(6));
        std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        for (pid_t child; children >> child;) todo.push_back(child);
    }
    return total;
}

class SaverScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (which("Xvfb").empty() || which("xdotool").empty()) GTEST_SKIP() << "Xvfb or xdotool is missing";
        ASSERT_TRUE(dir.isValid());
        root = latin1(dir.path()) + "/";
        startX();
        makeSaver();
    }
    void TearDown() override {
        // The saver and the web engine's helper processes form one process group; none may
        // outlive the test.
        if (saverGroup > 0) ::kill(-saverGroup, SIGKILL);
        if (saver.state() != QProcess::NotRunning) {
            saver.kill();
            saver.waitForFinished(10000);
        }
        if (xpid > 0) {
            ::kill(xpid, SIGTERM);
            ::waitpid(xpid, nullptr, 0);
        }
    }

    // Xvfb on a display it picks itself.
    void startX() {
        int pipefd[2];
        ASSERT_EQ(::pipe(pipefd), 0);
        xpid = ::fork();
        ASSERT_GE(xpid, 0);
        if (xpid == 0) {
            ::close(pipefd[0]);
            const std::string fd = std::to_string(pipefd[1]);
            const std::string screen = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
            ::execl(which("Xvfb").c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                    "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipefd[1]);
        std::string number;
        char c;
        while (::read(pipefd[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipefd[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
    }

    // Generates the movie as "Create Applet" does (page and player folder beside it) and packages
    // it with the program as the shell's builder does.
    void makeSaver() { makeSaverIn("work/", "effect1"); }
    // The same in a folder of the root, with a movie of the given name (without ".swf").
    void makeSaverIn(const std::string& folder, const std::string& name) {
        const std::string system = root + "system/", work = root + folder;
        fs::create_directories(system + "templates");
        fs::create_directories(system + "bin");
        fs::create_directories(work);
        fs::create_directories(root + "tmp");
        // A second saver in the same root shares the system folder made for the first.
        const auto again = fs::copy_options::overwrite_existing;
        fs::copy(std::string(VELUMO_BUILD_DIR) + "/system/player", system + "player",
                 again | fs::copy_options::recursive);
        fs::copy_file(std::string(VELUMO_SOURCE_DIR) + "/system/bin/messages.txt", system + "bin/messages.txt", again);
        fs::copy_file(std::string(VELUMO_BUILD_DIR) + "/system/templates/fontfile.swt",
                      system + "templates/fontfile.swt", again);
        const Bytes swt = boxEffectTemplate();
        std::ofstream(system + "templates/effect.swt", std::ios::binary)
            .write(reinterpret_cast<const char*>(swt.data()), static_cast<std::streamsize>(swt.size()));
        kvlocalgenerationdriver driver;
        const kvgenerationcontext context{system, system + "templates/", work, "FLASH", nullptr};
        std::string data = kBoxEffectData;
        data.replace(data.find("effect1.swf"), 11, name + ".swf");
        const std::optional<std::string> answer = driver.postCtrlDB(context, "", {{"data", data}});
        ASSERT_TRUE(answer && answer->rfind("0\r\n", 0) == 0) << answer.value_or("");
        ASSERT_TRUE(fs::is_regular_file(work + name + ".swf"));
        ASSERT_TRUE(fs::is_regular_file(work + "player/ruffle.js"));
        std::ofstream(root + "readme.txt") << "Read me";
        std::ofstream(root + "about.rtf") << "{\\rtf1 About}";
        packageSaver(work + name + ".swf", work + name + ".scr");
    }
    // Packages `movie` with the program as the shell's builder does; the saver to start.
    void packageSaver(const std::string& movie, const std::string& saverFile) {
        platform::PackageBuilder builder(VELUMO_BUILD_DIR "/saverstub/saverstub");
        builder.setProperty("ScreenSaver", saverFile);
        builder.setProperty("ReadMe", root + "readme.txt");
        builder.setProperty("About", root + "about.rtf");
        builder.setProperty("Movie", movie);
        builder.invoke("Build");
        program = saverFile;
        ASSERT_TRUE(fs::is_regular_file(program));
    }

    std::map<std::string, std::string> xenv() const { return {{"DISPLAY", display}}; }
    int xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv{which("xdotool")};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(argv, xenv());
    }
    // The root window's pixels as the X server holds them (24-bit depth, 32 bits a pixel).
    QImage screen() {
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        QImage image;
        if (!xcb_connection_has_error(c)) {
            const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
            xcb_get_image_reply_t* reply =
                xcb_get_image_reply(c,
                                    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, 0, 0, s->width_in_pixels,
                                                  s->height_in_pixels, ~0u),
                                    nullptr);
            if (reply && reply->depth == 24 &&
                xcb_get_image_data_length(reply) == s->width_in_pixels * s->height_in_pixels * 4)
                image = QImage(xcb_get_image_data(reply), s->width_in_pixels, s->height_in_pixels, QImage::Format_RGB32)
                            .copy();
            std::free(reply);
        }
        xcb_disconnect(c);
        return image;
    }
    static uint32_t rgb(const QImage& image, int x, int y) {
        return image.isNull() ? 0xFFFFFFFFu : (image.pixel(x, y) & 0xFFFFFF);
    }
    static bool near(uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
                return false;
        return true;
    }
    // Waits until the screen shows what `shows` wants; the time it took, or -1.
    template <typename Shows>
    long long waitFor(Shows shows, int limitMs) {
        const auto begin = Clock::now();
        while (Clock::now() - begin < std::chrono::milliseconds(limitMs)) {
            if (saver.state() == QProcess::NotRunning) return -1;
            last = screen();
            if (shows(last)) return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    void startSaver(const QStringList& args) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", qtext(display));
        e.insert("QT_QPA_PLATFORM", "xcb");
        e.insert("TMPDIR", qtext(root + "tmp"));
        const std::string home = root + user + "/";
        e.insert("HOME", qtext(home));
        e.insert("XDG_DATA_HOME", qtext(home + "data"));
        e.insert("XDG_CACHE_HOME", qtext(home + "cache"));
        fs::create_directories(home + "run");
        fs::permissions(home + "run", fs::perms::owner_all);
        e.insert("XDG_RUNTIME_DIR", qtext(home + "run"));
        // The web engine's own code deletes some objects through a base of another size, and
        // leaves blocks of libraries it has unloaded again, which no suppression can name. Those
        // two checks are off for this process only; the other saver suites, which start no web
        // engine, check the saver's own code for leaks.
        e.insert("ASAN_OPTIONS", e.value("ASAN_OPTIONS") + ":new_delete_type_mismatch=0:detect_leaks=0");
        saver.setProcessEnvironment(e);
        // What the saver and its helpers print goes to a file: a helper left behind must not hold
        // the test's own output open.
        saver.setStandardOutputFile(qtext(root + "saver-output.txt"), QIODevice::Append);
        saver.setStandardErrorFile(qtext(root + "saver-output.txt"), QIODevice::Append);
        saver.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        saver.start(qpath(program), args);
        ASSERT_TRUE(saver.waitForStarted());
        saverGroup = static_cast<pid_t>(saver.processId());
    }
    bool ended(int limitMs) { return saver.waitForFinished(limitMs) && saver.exitStatus() == QProcess::NormalExit; }
    bool tempFolderEmpty() const { return fs::is_empty(root + "tmp"); }

    // The movie full screen: the stage (320 by 200) scaled by 2.5 to the screen's width,
    // centred; the red box lies at (100..220, 50..150) of the stage.
    static bool showsMovieFullScreen(const QImage& s) {
        return near(rgb(s, 400, 300), kBox) && near(rgb(s, 260, 190), kBox) && near(rgb(s, 50, 100), kBackground) &&
               near(rgb(s, 750, 500), kBackground) && near(rgb(s, 230, 300), kBackground) &&
               near(rgb(s, 570, 300), kBackground);
    }

    // What the screen showed last while waiting, for failure messages.
    std::string seen(std::initializer_list<std::pair<int, int>> points) const {
        std::string out;
        char text[32];
        for (auto [x, y] : points) {
            std::snprintf(text, sizeof text, "(%d,%d)=%06X ", x, y, rgb(last, x, y));
            out += text;
        }
        if (saver.state() == QProcess::NotRunning)
            out += "; the saver ended with " + std::to_string(saver.exitCode()) +
                   (saver.exitStatus() == QProcess::CrashExit ? " (crashed)" : "");
        if (const char* keep = std::getenv("VELUMO_KEEP_SCREEN")) last.save(keep);
        const std::string all = printed();
        return out + "\nthe saver printed, last:\n" + all.substr(all.size() > 4000 ? all.size() - 4000 : 0);
    }
    // All that the savers started so far printed.
    std::string printed() const {
        std::ifstream log(root + "saver-output.txt", std::ios::binary);
        return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    }
    // How often the savers started so far loaded their player's page again.
    int reloads() const {
        const std::string all = printed(), line = "loading the player again";
        int count = 0;
        for (size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + 1)) ++count;
        return count;
    }

    QImage last;
    QTemporaryDir dir;
    // The home folder's name under the root: a new one is a user who never ran the saver.
    std::string user = "home";
    std::string root, display, program;
    pid_t xpid = -1;
    pid_t saverGroup = -1;
    QProcess saver;
};

TEST_F(SaverScreen, saverShowsTheMovieFullScreenKeepsItThroughJitterAndEndsOnInput) {
    // The pointer starts where the server put it (xdotool moves it only by steps over a window).
    // The second saver lies in a folder named beyond ASCII and has such a name itself.
    const struct {
        const char* ending;
        const char* folder;
        const char* name;
    } rounds[] = {{"move", nullptr, nullptr},
                  {"key",
                   "Donn\xC3\xA9"
                   "es/\xC3\xA9t\xC3\xA9/",
                   "\xC3\xBC"
                   "berall"}};
    for (const auto& round : rounds) {
        const std::string ending = round.ending;
        SCOPED_TRACE(ending);
        if (round.folder) {
            ASSERT_NO_FATAL_FAILURE(makeSaverIn(round.folder, round.name));
        }
        const auto begin = Clock::now();
        startSaver({"/s"});
        const long long shown = waitFor(showsMovieFullScreen, 60000);
        ASSERT_GE(shown, 0) << "the movie never showed: "
                            << seen({{400, 300}, {260, 190}, {50, 100}, {750, 500}, {230, 300}});
        const auto firstFrame = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
        std::cout << "[ saver ] start to first frame " << firstFrame << " ms, resident "
                  << residentKb(static_cast<pid_t>(saver.processId())) / 1024 << " MB while playing" << std::endl;
        // A busy machine loads slowly, but a normal start never needs its page loaded again.
        EXPECT_EQ(reloads(), 0) << seen({});

        // Three pixels is jitter.
        ASSERT_EQ(xdotool({"mousemove_relative", "--", "3", "0"}), 0);
        EXPECT_FALSE(ended(1500));
        EXPECT_TRUE(showsMovieFullScreen(screen()));

        // Ten pixels from the start, or a key.
        if (ending == "move")
            ASSERT_EQ(xdotool({"mousemove_relative", "--", "7", "0"}), 0);
        else
            ASSERT_EQ(xdotool({"key", "a"}), 0);
        ASSERT_TRUE(ended(20000));
        EXPECT_EQ(saver.exitCode(), 0);
        EXPECT_TRUE(tempFolderEmpty());
    }
}

// Not a test but a measure (run it with --gtest_also_run_disabled_tests): start to first
// frame for a user who never ran the saver, and for one who has, each a few times.
TEST_F(SaverScreen, DISABLED_startToFirstFrameColdAndWarm) {
    constexpr int kRounds = 3;
    int reloaded = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* kind : {"cold", "warm"}) {
            if (std::string(kind) == "cold") user = "home-" + std::to_string(round);
            startSaver({"/s"});
            const long long shown = waitFor(showsMovieFullScreen, 90000);
            ASSERT_GE(shown, 0) << "the movie never showed: " << seen({{400, 300}, {50, 100}});
            std::cout << "[ saver ] " << kind << " start to first frame " << shown << " ms, " << reloads() - reloaded
                      << " reloads" << std::endl;
            reloaded = reloads();
            ASSERT_EQ(xdotool({"key", "a"}), 0);
            ASSERT_TRUE(ended(20000));
        }
    }
}

// A movie from someone else asks the player for files: a file beside the player's own files is
// read (so its loads work at all), and nothing outside them is, by any address it may use.
TEST_F(SaverScreen, movieReadsTheFilesBesideThePlayerAndNothingOutsideThem) {
    const std::string work = root + "work/";
    std::ofstream(work + "player/control.txt") << "control=1";
    // What a movie must not get: variables, a movie and a page beside the player folder.
    std::ofstream(work + "secret.txt") << "secret=1";
    std::ofstream(root + "secret.txt") << "secret=1";
    std::ofstream(root + "secret.html") << "<body style=\"background:#ff0000\">";
    const Bytes cover = TagList().tag(2, boxShape(1, 0, 0, 550, 400), true).place(1, 1).showFrame().end().movie(1);
    for (const std::string& at : {work + "secret.swf", root + "secret.swf"})
        std::ofstream(at, std::ios::binary)
            .write(reinterpret_cast<const char*>(cover.data()), static_cast<std::streamsize>(cover.size()));

    const std::string file = "file://" + root, scheme = "velumo-saver://saver";
    // Every load is answered, read or refused; the last answer shows the "done" box, so the test
    // looks once all have come in.
    std::string asks =
        "ctl._visible = false; bad._visible = false; done._visible = false;\n"
        "asked = 0; answered = 0;\n"
        "function answer() { answered++; if (answered == asked) done._visible = true; }\n"
        "function readVariables(url) {\n"
        "    var vars = new LoadVars();\n"
        "    vars.onLoad = function (ok) {\n"
        "        if (this.secret == \"1\") bad._visible = true;\n"
        "        if (this.control == \"1\") ctl._visible = true;\n"
        "        answer();\n"
        "    };\n"
        "    asked++;\n"
        "    vars.load(url);\n"
        "}\n"
        // The loader tells itself; the compiler, made for effects a version 5 player plays,
        // takes this version 6 method by a name it does not see.
        "movies = new MovieClipLoader();\n"
        "movies.onLoadInit = answer;\n"
        "movies.onLoadError = answer;\n"
        "loadClip = \"loadClip\";\n"
        "function readMovie(url, level) { asked++; movies[loadClip](url, level); }\n";
    asks += "getURL(\"" + file + "secret.html\", \"_self\");\n";
    for (const std::string& url :
         {file + "secret.txt", file + "work/secret.txt", scheme + "/player/..%2Fsecret.txt",
          scheme + "/player/%2e%2e/secret.txt", scheme + "/secret.txt", scheme + root + "work/secret.txt",
          scheme + "/player/%2F" + root.substr(1) + "secret.txt", std::string("velumo-saver://other/secret.txt")})
        asks += "readVariables(\"" + url + "\");\n";
    int level = 5;
    for (const std::string& url : {file + "secret.swf", scheme + "/player/..%2Fsecret.swf", scheme + "/secret.swf",
                                   scheme + root + "secret.swf"})
        asks += "readMovie(\"" + url + "\", " + std::to_string(level++) + ");\n";
    asks += "readVariables(\"" + scheme + "/player/control.txt\");\n";
    const Bytes movie =
        TagList()
            .background(0x33, 0x66, 0x99)
            .sprite(1, 1, TagList().tag(2, boxShape(2, 0, 0, 150, 200), true).place(2, 1).showFrame().end())
            .sprite(3, 1, TagList().tag(2, boxShape(4, 325, 0, 475, 200), true).place(4, 1).showFrame().end())
            .sprite(5, 1, TagList().tag(2, boxShape(6, 0, 250, 150, 400), true).place(6, 1).showFrame().end())
            .place2(1, 1, "ctl")
            .place2(3, 2, "bad")
            .place2(5, 3, "done")
            .tag(12, ascompiler::compile(asks, "movie.as"))
            .showFrame()
            .end()
            .movie(1);
    std::ofstream(work + "hostile.swf", std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    ASSERT_NO_FATAL_FAILURE(packageSaver(work + "hostile.swf", work + "hostile.scr"));

    // The stage (550 by 400) is scaled to the screen's width and centred: the control's box
    // shows at the top left, the secret's at the top right, "done" at the bottom left, a loaded
    // movie covers the stage.
    const auto at = [](int x, int y) { return std::pair{x * 800 / 550, 9 + y * 800 / 550}; };
    const auto [cx, cy] = at(75, 100);
    const auto [bx, by] = at(400, 100);
    const auto [dx, dy] = at(75, 325);
    const auto [mx, my] = at(275, 300);
    startSaver({"/s"});
    // Structured bindings reach the lambda through init-captures: clang 14 cannot capture them.
    ASSERT_GE(waitFor([dx = dx, dy = dy](const QImage& s) { return near(rgb(s, dx, dy), kBox); }, 60000), 0)
        << "the movie's loads were never all answered: " << seen({{dx, dy}, {cx, cy}, {bx, by}, {mx, my}});
    EXPECT_TRUE(near(rgb(last, cx, cy), kBox))
        << "the movie never read the file beside the player: " << seen({{cx, cy}, {bx, by}, {mx, my}});
    EXPECT_TRUE(near(rgb(last, bx, by), kBackground) && near(rgb(last, mx, my), kBackground))
        << "something outside the player was read: " << seen({{cx, cy}, {bx, by}, {mx, my}});
}

// The window of the settings' preview, made by another X client (this test).
class ForeignWindow {
public:
    ForeignWindow(const std::string& display, int width, int height) {
        connection = xcb_connect(display.c_str(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        id = xcb_generate_id(connection);
        const uint32_t values[] = {0x00FF00};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection, id);
        xcb_flush(connection);
    }
    ~ForeignWindow() { xcb_disconnect(connection); }
    void destroy() {
        xcb_destroy_window(connection, id);
        xcb_flush(connection);
    }
    uint32_t id = 0;

private:
    xcb_connection_t* connection = nullptr;
};

TEST_F(SaverScreen, settingsPreviewPlaysInsideTheGivenWindowUntilItGoes) {
    ForeignWindow host(display, 320, 200);
    startSaver({"/p", QString::number(host.id)});
    // The stage fits the window exactly; outside it the screen stays black.
    const auto inside = [](const QImage& s) {
        return near(rgb(s, 160, 100), kBox) && near(rgb(s, 20, 20), kBackground) &&
               near(rgb(s, 300, 180), kBackground) && near(rgb(s, 400, 300), 0x000000);
    };
    ASSERT_GE(waitFor(inside, 60000), 0) << "the movie never showed in the window: "
                                         << seen({{160, 100}, {20, 20}, {300, 180}, {400, 300}});
    EXPECT_FALSE(ended(500));
    host.destroy();
    ASSERT_TRUE(ended(20000));
    EXPECT_EQ(saver.exitCode(), 0);
    EXPECT_TRUE(tempFolderEmpty());
}

}  // namespace
