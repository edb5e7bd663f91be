/*
 * Reads the running program's own file, takes the package of texts, picture and movie stored past
 * its program part, and writes the movie to a temporary file that FreePackage removes again.
 * LoadPackage names the movie file after the saver's name from saverNameOf, so the same file is
 * found again when the package is freed.
 */
#include "saverstub/Common.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace saverstub {

namespace {

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable, missing or empty file gives an empty text, which LoadPackage treats as having
    // no package.
    if (!in) return {};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    // A read that stops short keeps only the bytes it got.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Creates or truncates the file without following a link someone may have planted under the
// predictable name in a shared temporary folder. Failures leave the movie missing or short.
void writeMovie(const std::string& path, std::string_view movie) {
#ifdef O_NOFOLLOW
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    while (!movie.empty()) {
        const ssize_t n = ::write(fd, movie.data(), movie.size());
        if (n <= 0) break;
        movie.remove_prefix(static_cast<size_t>(n));
    }
    ::close(fd);
#else
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(movie.data(), static_cast<std::streamsize>(movie.size()));
#endif
}

}  // namespace

std::string saverNameOf(const std::string& programPath) {
    std::error_code ec;
    std::filesystem::path path(programPath);
    // The folder's own listing gives the long name even when the program was started by another.
    if (std::filesystem::exists(path, ec)) path = std::filesystem::canonical(path, ec);
    std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "/savers/My.Saver.scr" gives "My.Saver", and a name without a
    // dot stays whole.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

Package LoadPackage(const std::string& programPath, const std::string& tempFolder, bool wait) {
    if (wait) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Package p;
    p.SaverName = saverNameOf(programPath);
    const std::string file = readWholeFile(programPath);
    const std::uint64_t end = GetExeSize(file);
    // No bytes past the program part: the package holds only the saver's name.
    if (file.size() <= end) return p;

    PackageContents c = readPackage(file, end);
    p.captions = std::move(c.captions);
    p.WatermarkLeft = c.WatermarkLeft;
    p.WatermarkTop = c.WatermarkTop;
    p.ReadMeText = std::move(c.ReadMeText);
    p.AboutText = std::move(c.AboutText);
    p.pictureKind = c.pictureKind;
    p.WatermarkPicture = std::move(c.pictureBytes);
    p.damage = std::move(c.damage);
    if (c.movieFieldReached) {
        // The name is set whenever the movie's field was reached, also for an empty movie that
        // writes no file, so FreePackage still tries to remove it.
        p.MovieFileName = tempFolder + p.SaverName + ".tmp";
        if (!c.movie.empty()) writeMovie(p.MovieFileName, c.movie);
    }
    return p;
}

void FreePackage(Package& package) {
    package.WatermarkPicture.clear();
    package.pictureKind = PictureKind::None;
    if (!package.MovieFileName.empty()) {
        std::error_code ec;
        std::filesystem::remove(package.MovieFileName, ec);
    }
}

}  // namespace saverstub
