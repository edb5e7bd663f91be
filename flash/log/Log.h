#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flash {

class Logger;
class QEException;

// The library's logging by message key. The English texts and their verbosity levels come from
// the message file ("bin/messages.txt" under the install directory), loaded at first use; the
// properties (Util::init) must be loaded before that.
//
// Every log operation hands the rendered text to the current logger and returns exactly what it
// logged followed by Util::lineSeparator(), or the empty text when nothing was logged (a message
// above the verbosity, or one that renders empty). Before a logger is chosen, texts are rendered
// and returned but written nowhere.
class Log {
public:
    using Parameters = std::vector<std::string>;

    struct Message {
        std::string key;
        std::int32_t verboseLevel = 0;
        std::string message;
    };

    static void setLogToConsole();
    // A FileLogger for the property com.qe.flash.logFile (default "logs/generator.log").
    static void setLogToFile(bool commit);
    // Any logger, or none (hosts that collect messages themselves, tests).
    static void setLogger(std::shared_ptr<Logger> logger);
    static std::shared_ptr<Logger> getLogger();

    // The text of a key with "&0".."&9" replaced by the parameters and "&&" by "&"; a missing
    // key gives a "not found" text; nullopt for no key or a level above the verbosity.
    static std::optional<std::string> getMessage(std::optional<std::string_view> key,
                                                 const std::optional<Parameters>& parms = std::nullopt);

    static std::string log(std::string_view key);
    static std::string log(std::string_view key, std::string parm);
    static std::string log(std::string_view key, const Parameters& parms);
    // The exception's own message, then its nested error's.
    static std::string log(const QEException& e);
    // A QEException as above; any other error as its what() text.
    static std::string log(const std::exception& e);
    static std::string log(const std::exception_ptr& e);
    // The key's message first, then the error's.
    static std::string log(const std::exception& e, std::string_view key);
    static std::string log(const std::exception& e, std::string_view key, std::string parm);

    // Straight to standard error, bypassing the logger and the message table.
    static void err(std::string_view text);
    static void err(const std::exception& e);
    static void err(std::string_view text, const std::exception& e);

    // The verbosity (loads the message table first, like every rendering).
    static std::int32_t verboseLevel();

    // Forgets the message table (reloaded at next use) and drops the logger, which stops and
    // joins a file logger's writer thread (tests only).
    static void resetForTests();

private:
    static std::string logKey(std::string_view key, const std::optional<Parameters>& parms);
    static std::string _log(const std::optional<std::string>& text);
};

}  // namespace flash
