#pragma once

#include <string>

namespace flash {

// Where the library's rendered messages go: the console or a log file.
class Logger {
public:
    virtual ~Logger() = default;
    virtual void log(const std::string& text) = 0;
};

}  // namespace flash
