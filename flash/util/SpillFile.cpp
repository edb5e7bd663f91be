/*
 * Backs each scratch file with one descriptor, which its pieces keep open through their shared
 * pointer to the file. put claims a range at the end with an atomic add and fills it with
 * positioned writes. Piece::read reads back with positioned reads, so no shared file position
 * exists and concurrent puts write disjoint ranges.
 */
#include "flash/util/SpillFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "flash/util/IOException.h"

namespace flash {

namespace {

[[noreturn]] void fail(const char* what, int error) {
    throw IOException(std::string(what) + ": " + std::strerror(error));
}

int openScratch(const std::string& folder) {
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    // File systems without unnamed files: a named one, removed at once.
    std::string name = folder + "/.velumo-spill-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0) fail("Cannot make a scratch file", errno);
    ::unlink(name.c_str());
    return named;
}

}  // namespace

std::shared_ptr<SpillFile> SpillFile::create() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) folder = "/tmp";
    return std::shared_ptr<SpillFile>(new SpillFile(openScratch(folder.string())));
}

SpillFile::~SpillFile() { ::close(fd); }

SpillFile::Piece SpillFile::put(std::span<const uint8_t> bytes) {
    // The range is claimed before writing, so two puts never overlap even when their writes
    // interleave.
    const uint64_t at = end.fetch_add(bytes.size());
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes is reported as a full disk.
        if (n <= 0) fail("Cannot write a scratch file", n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
    return Piece{shared_from_this(), at, bytes.size()};
}

void SpillFile::Piece::read(size_t at, std::span<uint8_t> into) const {
    // Compared as into.size() > size - at only after at <= size holds, so nothing wraps: with size
    // 10 and at 4, 6 bytes pass and 7 throw.
    if (at > size || into.size() > size - at) throw IOException("Read past the end of a scratch piece");
    size_t done = 0;
    while (done < into.size()) {
        const ssize_t n =
            ::pread(file->fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + at + done));
        if (n < 0 && errno == EINTR) continue;
        // Reaching the end of the file before the piece is read is reported as an I/O error.
        if (n <= 0) fail("Cannot read a scratch file", n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
}

}  // namespace flash
