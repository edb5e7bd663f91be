// saverstub: reads the package appended to its own file, then runs as uninstaller, installer,
// screen saver, About dialog or settings preview as its command line and file name say.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>

#include "flash/util/ProcessHeap.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "saverstub/model/Common.h"
#include "saverstub/model/MovieSummary.h"
#include "saverstub/SaverProgram.h"
#include "saverstub/SaverSystem.h"
#include "saverstub/SimpleShockwaveFlash.h"

using namespace saverstub;

namespace {

int terminationPipe[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(terminationPipe[1], &c, 1);
}

// A saver that the system ends (log-out, shut-down) still removes its temporary movie: the
// signal only wakes the event loop, which then ends the program the normal way.
void endOnTermination(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminationPipe) != 0) return;
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::exit(0); });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

// What the program read, for the tests that run it: written to the file that
// SAVERSTUB_REPORT names, one "name=value" line each.
void report(const Package& p, const std::vector<std::string>& args, const std::string& program) {
    const QByteArray path = qgetenv("SAVERSTUB_REPORT");
    if (path.isEmpty()) return;
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    static const char* modes[] = {"uninstall", "install", "saver", "config", "preview", "nothing"};
    out << "mode=" << modes[static_cast<int>(chooseMode(args, program))] << "\n";
    out << "SaverName=" << p.SaverName << "\n";
    for (int i = 0; i < CaptionCount; ++i) out << "caption" << i << "=" << p.captions[static_cast<size_t>(i)] << "\n";
    out << "WatermarkLeft=" << p.WatermarkLeft << "\nWatermarkTop=" << p.WatermarkTop << "\n";
    out << "ReadMeText=" << oneLine(p.ReadMeText) << "\nAboutText=" << oneLine(p.AboutText) << "\n";
    out << "picture="
        << (p.pictureKind == PictureKind::Bitmap ? "bmp"
            : p.pictureKind == PictureKind::Jpeg ? "jpeg"
                                                 : "none")
        << "\n";
    out << "MovieFileName=" << p.MovieFileName << "\n";
    QFile movie(qpath(p.MovieFileName));
    const QByteArray bytes = movie.open(QIODevice::ReadOnly) ? movie.readAll() : QByteArray();
    out << "movieSize=" << bytes.size() << "\n";
    const MovieSummary m = readMovieSummary(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    char background[8];
    std::snprintf(background, sizeof background, "%06X", static_cast<unsigned>(m.background));
    out << "movie=" << (m.valid ? "swf" : "none") << " " << m.width << "x" << m.height << " frames " << m.frameCount
        << " background " << background << "\n";
    out << "damage=" << p.damage << "\n";
}

// The program's own path as the file system spells it: the link the system keeps to the running
// program holds its bytes, whatever they are; Qt's path is text made from them.
std::string programPath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !self.empty()) return self.string();
    return localpath(QCoreApplication::applicationFilePath());
}

}  // namespace

int main(int argc, char** argv) {
    flash::keepHeapBetweenMovies();
    preparePlayer();
    QApplication app(argc, argv);
    endOnTermination(app);
    const std::string program = programPath();
    DesktopSaverSystem system;
    Package package = LoadPackage(program, system.tempFolder());
    if (!package.damage.empty()) std::cerr << package.damage << std::endl;

    std::vector<std::string> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(latin1(arguments[i]));
    report(package, args, program);

    const int code = runSaverProgram(args, program, package, system);
    FreePackage(package);
    return code;
}
