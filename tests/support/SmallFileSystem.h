#pragma once
// A small file system of its own (a tmpfs) mounted on a fresh temporary folder, or over a given
// one (hiding what it holds until the object goes), which a test can fill up to a few bytes: a
// disk that is really full, with the system's own reason for it.
// Mounting needs root (or the right to mount); where it is refused, `mounted()` is false and
// the test skips.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>

#include "support/TempFolder.h"

namespace velumo_test {

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes, std::string over = {}) : at(over.empty() ? folder.path() : over) {
        while (at.size() > 1 && at.back() == '/') at.pop_back();
        if (at.empty()) return;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            ismounted = true;
        else
            why = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (ismounted) ::umount2(at.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return ismounted; }
    // Why it could not be mounted.
    const std::string& reason() const { return why; }
    // The mount point, without a trailing separator.
    const std::string& path() const { return at; }

    // Fills the file system with a file of its own until about `room` bytes (whole pages) are
    // left free.
    bool fill(std::size_t room) {
        const std::string reserve = path() + "/.reserve", filler = path() + "/.filler";
        return write(reserve, room) == 0 && write(filler, std::size_t(-1)) == ENOSPC && ::unlink(reserve.c_str()) == 0;
    }

private:
    // Writes `size` bytes, or as many as fit: 0 when all were written, else the error that ended it.
    static int write(const std::string& path, std::size_t size) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return errno;
        static const std::string block(64 * 1024, 'x');
        int error = 0;
        for (std::size_t done = 0; done < size && error == 0;) {
            const ssize_t n = ::write(fd, block.data(), std::min(block.size(), size - done));
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else
                error = n < 0 ? errno : EIO;
        }
        ::close(fd);
        return error;
    }

    TempFolder folder;
    std::string at;
    bool ismounted = false;
    std::string why;
};

}  // namespace velumo_test
