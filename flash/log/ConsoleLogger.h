#pragma once

#include <iosfwd>

#include "flash/log/Logger.h"

namespace flash {

// Writes each message unchanged, with a line break, to standard error (or the given stream) and
// flushes at once.
class ConsoleLogger : public Logger {
public:
    ConsoleLogger();
    explicit ConsoleLogger(std::ostream& out) : out_(out) {}
    void log(const std::string& text) override;

private:
    std::ostream& out_;
};

}  // namespace flash
