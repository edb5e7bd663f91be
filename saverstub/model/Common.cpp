/*
 * Reads the running program's file, finds the package stored after the program image, and moves
 * its texts, picture and damage report into a Package. The movie is written into the temporary
 * folder that privateTempFolder provides, under a name that fileNameOf makes from the saver name;
 * saverNameOf gives that name from the program's path. FreePackage at the end deletes the written
 * movie.
 */
#include "saverstub/model/Common.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace saverstub {

namespace {

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A file that is empty or cannot be sized (tellg gives -1) reads as no bytes.
    if (size <= 0) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    // After a short read the text holds only the bytes actually read.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Writes the movie to a new file in the folder: created exclusively, so nothing already there
// (a file of an earlier run, a link, a pipe) is followed, opened or waited on; a taken name gives
// way to a numbered one. Answers the path written, or no text when nothing could be written.
std::string writeMovie(const std::string& folder, const std::string& saverName, std::string_view movie) {
    // The names tried are Name.tmp, Name-1.tmp up to Name-99.tmp; after that, no path.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path =
            folder + saverName + (attempt == 0 ? std::string() : "-" + std::to_string(attempt)) + ".tmp";
        // O_CREAT with O_EXCL fails on any existing entry, a link included; the file is readable
        // by its owner only.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name moves on to the next number; any other open error gives up.
            if (errno == EEXIST) continue;
            return {};
        }
        std::string_view rest = movie;
        while (!rest.empty()) {
            const ssize_t n = ::write(fd, rest.data(), rest.size());
            // A write error or a zero-byte write stops the loop with bytes left, which removes the
            // file below.
            if (n <= 0) break;
            rest.remove_prefix(static_cast<size_t>(n));
        }
        const bool closed = ::close(fd) == 0;
        if (!rest.empty() || !closed) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

bool isPrivateFolder(const std::string& folder) {
    struct stat st {};
    // lstat does not follow links, so a link to a folder fails; the folder must belong to this
    // user and grant no group or other rights.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

std::string fileNameOf(const std::string& saverName) {
    std::string out;
    for (std::size_t i = 0; i < saverName.size();) {
        const auto c = static_cast<unsigned char>(saverName[i]);
        // The sequence length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3,
        // 11110xxx 4; a continuation byte or 0xF8 and above gives 0.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Lead bytes 0xC0 and 0xC1 are refused, as is a sequence running past the end:
        // "A\xC3\xA9\xFF" gives "Aé_".
        bool valid = length > 0 && i + length <= saverName.size() && !(length > 1 && c < 0xC2);
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(saverName[i + k]) & 0xC0) == 0x80;
        if (valid) {
            out.append(saverName, i, length);
            i += length;
        } else {
            out += '_';
            // Only one byte is consumed, so each byte of a broken sequence turns into its own "_":
            // "\xC3A" gives "_A".
            ++i;
        }
    }
    return out;
}

std::string saverNameOf(const std::string& programPath) {
    std::error_code ec;
    std::filesystem::path path(programPath);
    // The folder's own listing gives the long name even when the program was started by another.
    if (std::filesystem::exists(path, ec)) path = std::filesystem::canonical(path, ec);
    std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "Saver.v2.exe" gives "Saver.v2".
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string privateTempFolder(const std::string& base) {
    if (base.empty()) return {};
    const std::string parent = base.back() == '/' ? base : base + "/";
    const std::string own = parent + "velumo-saverstub-" + std::to_string(::getuid());
    // Whether mkdir made the folder or found the name taken, the entry under that name is checked
    // before use.
    if ((::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && isPrivateFolder(own)) return own + "/";
    // The name is taken by something that is not this user's private folder: a fresh one.
    std::string fresh = parent + "velumo-saverstub-XXXXXX";
    // mkdtemp fills in the X's and makes the folder with mode 0700.
    if (::mkdtemp(fresh.data()) == nullptr) return {};
    return fresh + "/";
}

Package LoadPackage(const std::string& programPath, const std::string& tempFolder, bool wait) {
    if (wait) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Package p;
    p.SaverName = saverNameOf(programPath);
    const std::string file = readWholeFile(programPath);
    const std::uint64_t end = GetExeSize(file);
    // When nothing follows the program image, the package holds only SaverName.
    if (file.size() <= end) return p;

    PackageContents c = readPackage(file, end);
    // The text fields are moved over as a whole base part, so new texts in PackageTexts come along
    // without further code here.
    static_cast<PackageTexts&>(p) = std::move(static_cast<PackageTexts&>(c));
    p.pictureKind = c.pictureKind;
    p.WatermarkPicture = std::move(c.pictureBytes);
    p.damage = std::move(c.damage);
    // MovieFileName is set once the movie field was reached; with an empty movie it keeps the
    // plain name and no file is written.
    if (c.movieFieldReached && !tempFolder.empty()) {
        const std::string name = fileNameOf(p.SaverName);
        p.MovieFileName = tempFolder + name + ".tmp";
        // A movie that could not be written leaves MovieFileName empty.
        if (!c.movie.empty()) p.MovieFileName = writeMovie(tempFolder, name, c.movie);
    }
    return p;
}

void FreePackage(Package& package) {
    package.WatermarkPicture.clear();
    package.pictureKind = PictureKind::None;
    if (!package.MovieFileName.empty()) {
        std::error_code ec;
        // The error code swallows a missing file or any other removal error.
        std::filesystem::remove(package.MovieFileName, ec);
    }
}

}  // namespace saverstub
