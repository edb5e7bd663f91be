#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "flash/log/LogEntry.h"
#include "flash/log/Logger.h"

namespace flash {

// Appends every line of each message, time-stamped, to a log file. In commit mode each message
// is written before log() returns. Otherwise log() only queues the message and a writer thread
// writes the queue in batches; destroying the logger writes what is still queued and joins it.
class FileLogger : public Logger {
public:
    // The name is resolved against the install directory (Util::getSysFile) and made absolute.
    FileLogger(std::string_view fileName, bool commit);
    ~FileLogger() override;
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;

    void log(const std::string& text) override;

    const std::string& getFileName() const { return fileName_; }

    // "MM/dd/yyyy hh:mm:ss z" in local time, 12-hour clock without AM/PM marker.
    static std::string formatDate(std::int64_t millis);
    // The first line of a new log file (without line separator).
    static std::string header();
    static std::int64_t currentTimeMillis();

private:
    // The writer thread of the queued mode.
    class LogDaemon {
    public:
        explicit LogDaemon(FileLogger& logger) : logger_(logger) {}
        void run();

    private:
        FileLogger& logger_;
    };

    std::FILE* open();
    void writeToLog(std::FILE* file, const std::string& text, std::int64_t millis);
    void close(std::FILE* file);

    std::string fileName_;
    std::vector<LogEntry> entries_;
    bool commit_;
    bool stopping_ = false;
    std::mutex lock_;
    std::condition_variable wake_;
    std::thread daemon_;  // last: starts after every other field is ready
};

}  // namespace flash
