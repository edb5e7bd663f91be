#include "generator/kvutil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <random>
#include <type_traits>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why this thread's last file read or write failed, in the system's words.
thread_local std::string lastfileerror;

template <typename T>
T failWith(T result, const std::string& why) {
    lastfileerror = why;
    return result;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void take(FileDescriptor& other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    // Closing reports the last deferred write error, so a writer must look at it.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}

// Only regular files are read: a folder, a pipe or a device is "cannot be read", and opening
// without blocking keeps a named pipe from stalling the program before it is looked at.
// Invalid, with the reason kept, when the file cannot be read.
FileDescriptor openRegular(const std::string& path, struct stat& st) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return failWith(FileDescriptor(-1), std::strerror(errno));
    if (::fstat(file.get(), &st) != 0) return failWith(FileDescriptor(-1), std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return failWith(FileDescriptor(-1), "Not a regular file");
    return file;
}

std::optional<std::string> readWhole(const std::string& path) {
    struct stat st {};
    const FileDescriptor file = openRegular(path, st);
    if (!file.valid()) return std::nullopt;
    // Texts are indexed with 32-bit positions elsewhere; a larger file is no effect data.
    if (st.st_size < 0 || st.st_size > INT32_MAX)
        return failWith<std::optional<std::string>>(std::nullopt, "File too large");

    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(file.get(), data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failWith<std::optional<std::string>>(std::nullopt, std::strerror(errno));
        }
        if (n == 0) break;  // the file shrank since its size was taken
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    return data;
}

// The error of the call that failed (0 when all was written), taken before anything else can
// change errno.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr std::string_view kTempPrefix = ".kvsave-";
constexpr std::size_t kTempTokenDigits = 16;

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that made a temporary file of replaceFile (".kvsave-<pid>-<serial>-<token>", the
// token 16 lower-case hexadecimal digits drawn at random), or 0 for any other name. The token
// keeps a file that merely looks alike, such as a user's own or one an older version left, from
// being taken for ours.
pid_t tempOwner(std::string_view name) {
    if (!name.starts_with(kTempPrefix)) return 0;
    name.remove_prefix(kTempPrefix.size());
    const auto dash = name.find('-');
    const auto second = dash == std::string_view::npos ? dash : name.find('-', dash + 1);
    if (second == std::string_view::npos) return 0;
    const std::string_view pid = name.substr(0, dash), serial = name.substr(dash + 1, second - dash - 1),
                           token = name.substr(second + 1);
    if (!allDigits(pid) || !allDigits(serial) || token.size() != kTempTokenDigits ||
        !std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return 0;
    long long value = 0;
    for (char c : pid) {
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return 0;
    }
    return static_cast<pid_t>(value);
}

std::string randomToken() {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        std::random_device device;
        bits = std::uint64_t{device()} << 32 | device();
    }
    static const char digits[] = "0123456789abcdef";
    std::string token(kTempTokenDigits, '0');
    for (std::size_t i = 0; i < kTempTokenDigits; ++i) token[i] = digits[(bits >> (4 * i)) & 0xF];
    return token;
}

// Removes the temporary files that saves of processes no longer running left in the folder
// (killed half way, they never renamed or removed theirs). A process that still runs, or that
// belongs to someone else (kill gives EPERM), keeps its files, and so does every file that is
// not named as ours are.
void removeStaleTemps(int folder) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t owner = tempOwner(entry->d_name);
        if (owner <= 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(listing);
}

// Hands a save its content, piece by piece, to the writer it is given.
using Fill = std::function<bool(const kvutil::PieceWriter&)>;

// Writes the bytes into a fresh file beside the target and renames it over the target, so the
// target is either the old file or the complete new one, never a torn mix.
//
// The new file has the old one's permissions from its creation on, before any byte is in it, so
// a private file is never readable by others on its way. A symbolic link is not replaced: its
// file would keep the old content while the save reported success, and following it would let a
// link in a received project's folder send a save anywhere. A file with other names (hard links)
// gets a new file under the saved name; its other names keep the old content.
//
// The target is the entry `name` of the open folder `folder`, so a caller that walked to the
// folder without following links knows where the file lands.
bool replaceFileAt(int folder, const std::string& name, const Fill& fill) {
    struct stat old {};
    const bool exists = ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(old.st_mode)) return failWith(false, "Is a symbolic link, which a save does not replace");
    // A folder, pipe or device under the target's name is not ours to replace, and a file the
    // user made read-only stays as it is, as it would with a write in place.
    if (exists && !S_ISREG(old.st_mode)) return failWith(false, "Not a regular file");
    if (exists && ::faccessat(folder, name.c_str(), W_OK, 0) != 0) return failWith(false, std::strerror(errno));

    static std::atomic<unsigned> serial{0};
    removeStaleTemps(folder);
    const mode_t mode = exists ? (old.st_mode & 0777) : 0666;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" +
               randomToken();
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return failWith(false, std::strerror(errno));
    }
    if (fd < 0) return failWith(false, std::strerror(EEXIST));
    FileDescriptor file(fd);

    // The first failure is the one that says why (a full disk shows at a write, the sync or the
    // close), each error taken where it happens.
    int error = 0;
    const auto step = [&](bool done) {
        if (!done && error == 0) error = errno != 0 ? errno : EIO;
        return done;
    };
    // The creation mode passed the process's umask; the exact bits, set-id ones included, come
    // before the first byte.
    bool ok = !exists || step(::fchmod(file.get(), old.st_mode & 07777) == 0);
    if (ok) {
        int writeError = 0;
        bool filled = false;
        try {
            filled = fill([&](std::string_view piece) {
                if (writeError == 0) writeError = writeAll(file.get(), piece);
                return writeError == 0;
            });
        } catch (...) {
            file.close();
            ::unlinkat(folder, temp.c_str(), 0);
            throw;
        }
        if (writeError != 0) error = writeError;
        ok = step(filled && writeError == 0);
    }
    ok = ok && step(::fsync(file.get()) == 0);
    ok = step(file.close()) && ok;
    ok = ok && step(::renameat(folder, temp.c_str(), folder, name.c_str()) == 0);
    if (!ok) {
        ::unlinkat(folder, temp.c_str(), 0);
        lastfileerror = std::strerror(error);
    }
    return ok;
}

bool replaceFile(const std::string& target, const Fill& fill) {
    const auto slash = target.find_last_of('/');
    const FileDescriptor folder(::open(folderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return failWith(false, std::strerror(errno));
    return replaceFileAt(folder.get(), slash == std::string::npos ? target : target.substr(slash + 1), fill);
}

bool replaceFile(const std::string& target, std::string_view bytes) {
    return replaceFile(target, [&](const kvutil::PieceWriter& write) { return write(bytes); });
}

// Writes the open file's bytes through `save` a bounded piece at a time, so that a file of any
// size costs one buffer, not its size. A read that fails gives the reason, as a write does.
bool copyFrom(int source, const std::function<bool(const Fill&)>& save) {
    std::vector<char> buffer(64 * 1024);
    int readError = 0;
    const bool saved = save([&](const kvutil::PieceWriter& write) {
        for (;;) {
            const ssize_t n = ::read(source, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) readError = errno;
            if (n <= 0) return n == 0;
            if (!write(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
        }
    });
    if (readError != 0) lastfileerror = std::strerror(readError);
    return saved;
}

int digitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

template <class T>
T parseStrict(const std::optional<std::string>& text, int radix) {
    if (!text || radix < 2 || radix > 36) return 0;
    using U = std::make_unsigned_t<T>;
    std::string_view s = *text;
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty()) return 0;
    // The magnitude of the most negative value is one more than the largest positive one.
    const U limit = static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1u : 0u);
    U value = 0;
    for (unsigned char c : s) {
        const int d = digitValue(c);
        if (d < 0 || d >= radix) return 0;
        if (value > (limit - static_cast<U>(d)) / static_cast<U>(radix)) return 0;
        value = value * static_cast<U>(radix) + static_cast<U>(d);
    }
    return static_cast<T>(negative ? U(0) - value : value);
}

}  // namespace

std::string kvutil::localPath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::optional<std::string> kvutil::readFileLocal(const std::string& path) {
    const std::string local = localPath(path);
    std::optional<std::string> text = readWhole(local);
    if (text)
        std::cout << "loaded file : " << absolutePath(local) << '\n';
    else
        std::cout << "Error loading file!" << absolutePath(local) << '\n';
    return text;
}

bool kvutil::saveFile(const std::string& path, std::string_view text) { return replaceFile(localPath(path), text); }

bool kvutil::saveFile(const std::string& path, const std::function<bool(const PieceWriter&)>& fill) {
    return replaceFile(localPath(path), fill);
}

std::string kvutil::lastFileError() { return lastfileerror; }

bool kvutil::isSaveTemporary(std::string_view name) { return tempOwner(name) > 0; }

bool kvutil::copyFile(const std::string& source, const std::string& target) {
    struct stat st {};
    const FileDescriptor from = openRegular(localPath(source), st);
    return from.valid() && copyFrom(from.get(), [&](const Fill& fill) { return replaceFile(localPath(target), fill); });
}

bool kvutil::copyFileBelow(const std::string& source, const std::string& folder, std::string_view name) {
    const std::vector<std::string> segments = tokenize(name, "/\\");
    if (segments.empty()) return failWith(false, "No file name");
    for (const std::string& segment : segments)
        if (segment == "." || segment == "..") return failWith(false, "Leads out of the folder");
    struct stat st {};
    const FileDescriptor from = openRegular(localPath(source), st);
    if (!from.valid()) return false;

    const std::string start = folder.empty() ? std::string(".") : localPath(folder);
    FileDescriptor at(::open(start.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at.valid()) return failWith(false, std::strerror(errno));
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        const char* segment = segments[i].c_str();
        if (::mkdirat(at.get(), segment, 0777) != 0 && errno != EEXIST) return failWith(false, std::strerror(errno));
        // O_PATH with O_NOFOLLOW opens a link itself rather than failing: the type says which.
        FileDescriptor next(::openat(at.get(), segment, O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (!next.valid() || ::fstat(next.get(), &info) != 0) return failWith(false, std::strerror(errno));
        if (S_ISLNK(info.st_mode)) return failWith(false, "Is a symbolic link, which a save does not pass through");
        if (!S_ISDIR(info.st_mode)) return failWith(false, std::strerror(ENOTDIR));
        at.take(next);
    }
    return copyFrom(from.get(), [&](const Fill& fill) { return replaceFileAt(at.get(), segments.back(), fill); });
}

bool kvutil::isBareFileName(std::string_view name) {
    if (name.find_first_of("/\\:") != std::string_view::npos) return false;
    if (!name.empty() && name.find_first_not_of('.') == std::string_view::npos) return false;
    for (unsigned char c : name)
        if (isControlChar(c)) return false;
    return true;
}

std::int32_t kvutil::getChecksum(std::string_view text) {
    std::uint32_t h = 0;
    for (unsigned char c : text) h = (h + static_cast<std::uint32_t>(c) * c + c) & 0x7FFFFFFFu;
    return static_cast<std::int32_t>(h);
}

std::int32_t kvutil::getInteger(const std::optional<std::string>& text, int radix) {
    return parseStrict<std::int32_t>(text, radix);
}

std::int64_t kvutil::getLong(const std::optional<std::string>& text) { return parseStrict<std::int64_t>(text, 10); }

std::vector<std::string> kvutil::tokenize(std::string_view text, std::string_view delimiters) {
    std::vector<std::string> pieces;
    std::size_t pos = text.find_first_not_of(delimiters);
    while (pos != std::string_view::npos) {
        const std::size_t end = text.find_first_of(delimiters, pos);
        pieces.emplace_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) break;
        pos = text.find_first_not_of(delimiters, end);
    }
    return pieces;
}

bool kvutil::isControlChar(unsigned char c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
