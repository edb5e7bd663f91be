#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace flash {

// One queued message of the file logger with the time it was logged.
struct LogEntry {
    std::string message;
    std::int64_t timestamp = 0;  // milliseconds since 1970-01-01 00:00 UTC

    std::chrono::system_clock::time_point getDate() const {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(timestamp));
    }
};

}  // namespace flash
