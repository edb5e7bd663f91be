/*
 * Writes time-stamped log lines to a file, either directly under the lock in commit mode or
 * through a queue that a writer thread drains in batches. Each write opens the file, adding the
 * header line when the file is new, then appends every non-empty line of the message and closes
 * the file again. The destructor sets stopping_ and wakes the writer, which exits only once the
 * queue is empty, so queued messages are written before the join.
 */
#include "flash/log/FileLogger.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "flash/log/Log.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

std::system_error ioError(int code, const std::string& what) {
    // errno may be 0 after a failed call; EIO is used then, so the error never reads as success.
    return std::system_error(code ? code : EIO, std::generic_category(), what);
}

void twoDigits(std::string& out, int v) {
    // Only the last two digits are written; formatDate splits the year into century and rest, so
    // 2024 gives 20 then 24.
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

FileLogger::FileLogger(std::string_view fileName, bool commit)
    : fileName_(std::filesystem::absolute(Util::getSysFile(fileName)).string()), commit_(commit) {
    if (!commit_) {
        // Only queued mode has a writer thread; in commit mode daemon_ stays empty and the
        // destructor skips the join.
        daemon_ = std::thread([this] { LogDaemon(*this).run(); });
    }
}

FileLogger::~FileLogger() {
    {
        std::lock_guard g(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (daemon_.joinable()) daemon_.join();
}

void FileLogger::log(const std::string& text) {
    std::lock_guard g(lock_);
    // In commit mode the file is opened and closed for each message while lock_ is held, so
    // concurrent calls write one after another.
    if (commit_) {
        if (std::FILE* f = open()) {
            writeToLog(f, text, currentTimeMillis());
            close(f);
        }
    } else {
        entries_.push_back(LogEntry{text, currentTimeMillis()});
    }
}

void FileLogger::LogDaemon::run() {
    FileLogger& l = logger_;
    for (;;) {
        std::vector<LogEntry> batch;
        {
            std::unique_lock lk(l.lock_);
            if (l.entries_.empty()) {
                if (l.stopping_) return;
                // The queue is looked at once a second; stopping ends the wait early.
                l.wake_.wait_for(lk, std::chrono::milliseconds(1000), [&l] { return l.stopping_; });
                continue;
            }
            // Swapping out the whole queue lets log() keep queueing while this batch is written.
            batch.swap(l.entries_);
        }
        // The file is written outside the lock so that callers never wait for the disk.
        if (std::FILE* f = l.open()) {
            for (const LogEntry& e : batch) l.writeToLog(f, e.message, e.timestamp);
            l.close(f);
        }
    }
}

std::FILE* FileLogger::open() {
    std::error_code ec;
    // A file that does not exist yet is created and gets the header line before any entry.
    if (!std::filesystem::exists(fileName_, ec)) {
        std::FILE* f = std::fopen(fileName_.c_str(), "wb");
        if (!f) {
            Log::err("Cannot create log file", ioError(errno, fileName_));
            return nullptr;
        }
        std::string first = header() + Util::lineSeparator();
        if (std::fwrite(first.data(), 1, first.size(), f) != first.size()) {
            Log::err(first, ioError(errno, fileName_));
        }
        return f;
    }
    std::FILE* f = std::fopen(fileName_.c_str(), "ab");
    if (!f) Log::err(ioError(errno, fileName_));
    return f;
}

void FileLogger::writeToLog(std::FILE* file, const std::string& text, std::int64_t millis) {
    if (text.empty()) return;
    const std::string stamp = formatDate(millis);
    const std::string separator = Util::lineSeparator();
    std::size_t pos = 0;
    while (pos < text.size()) {
        // \r and \n both end a line and empty lines are skipped, so a\r\nb gives two lines, stamp
        // : a and stamp : b, each ending with the platform separator.
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) {
            std::string line = stamp + " : " + text.substr(pos, end - pos) + separator;
            if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) {
                Log::err(line, ioError(errno, fileName_));
            }
        }
        pos = end + 1;
    }
}

void FileLogger::close(std::FILE* file) {
    if (std::fclose(file) != 0) Log::err(ioError(errno, fileName_));
}

std::string FileLogger::formatDate(std::int64_t millis) {
    // Seconds are rounded down for negative times too: -1 ms gives -1 s rather than 0.
    std::int64_t seconds = millis / 1000 - (millis % 1000 < 0 ? 1 : 0);
    auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    std::string out;
    twoDigits(out, tm.tm_mon + 1);
    out.push_back('/');
    twoDigits(out, tm.tm_mday);
    out.push_back('/');
    int year = tm.tm_year + 1900;
    twoDigits(out, year / 100);
    twoDigits(out, year % 100);
    out.push_back(' ');
    // Hours 0 and 12 print as 12, and 13 prints as 01; no AM or PM follows.
    twoDigits(out, tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12);
    out.push_back(':');
    twoDigits(out, tm.tm_min);
    out.push_back(':');
    twoDigits(out, tm.tm_sec);
    out.push_back(' ');
    char zone[64] = {};
    std::strftime(zone, sizeof zone, "%Z", &tm);
    out += zone;
    return out;
}

std::string FileLogger::header() {
    return "<" + std::string(27, '-') + "  Pellora Log file  " + std::string(31, '-') + ">";
}

std::int64_t FileLogger::currentTimeMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace flash
