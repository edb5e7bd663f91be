/*
 * Routes program messages to the current logger. Message texts come from a messages file read
 * once, on first use, into a table of key, verbose level and text. getMessage filters by the
 * configured verbose level and fills in the &-digit parameters, and the log overloads hand the
 * result to the logger through _log. Exceptions are logged by their message, with a type trace of
 * nested causes at verbose level 3 or more. err writes straight to standard error, bypassing both
 * the logger and the message table.
 */
#include "flash/log/Log.h"

#include <cxxabi.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "flash/log/ConsoleLogger.h"
#include "flash/log/FileLogger.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

struct MessageTable {
    std::mutex lock;
    bool loaded = false;
    std::atomic<std::int32_t> verboseLevel{0};
    std::unordered_map<std::string, Log::Message> messages;
};

// Never destroyed: loggers stopping during static destruction may still render texts.
MessageTable& table() {
    static MessageTable* t = new MessageTable;
    return *t;
}

// The current logger. Destroyed at exit, so that a file logger's writer thread is joined.
struct LoggerHolder {
    std::mutex lock;
    std::shared_ptr<Logger> logger;
};

LoggerHolder& holder() {
    static LoggerHolder h;
    return h;
}

std::string typeName(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // When demangling fails, the raw name from typeid is used, and free is then given a null
    // pointer, which it ignores.
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    return name;
}

// Native exceptions carry no stack; the trace names the error's type and its nested causes.
std::string trace(const std::exception& e, const std::string& separator) {
    std::string out = "\tat " + typeName(e);
    try {
        // rethrow_if_nested throws only when e carries a nested exception; otherwise the trace is
        // the single at line. Example: an error of type A wrapping one of type B with message m
        // gives the lines \tat A, Caused by: m and \tat B.
        std::rethrow_if_nested(e);
    } catch (const std::exception& cause) {
        out += separator + "Caused by: " + cause.what() + separator + trace(cause, separator);
    } catch (...) {
        out += separator + "Caused by: unknown error";
    }
    return out;
}

void loadMessages(MessageTable& t) {
    const std::string path =
        Util::getSysFile(PropertyManager::getProperty("com.qe.flash.messageFile", "bin/messages.txt"));
    std::string text;
    try {
        std::ifstream in(path, std::ios::binary);
        // errno may be unset when the stream fails; ENOENT is used then. A failed read leaves the
        // table empty, so every key later answers with the not-found text.
        if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), path);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) throw std::system_error(EIO, std::generic_category(), path);
    } catch (const std::exception& e) {
        Log::err("Error reading messages file", e);
        return;
    }
    std::size_t pos = 0;
    for (std::int32_t lineNumber = 1; pos < text.size(); ++lineNumber) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        // A \r\n pair counts as one line break, and a lone \r or \n as one too, so line numbers
        // count \r\n once.
        pos = end < text.size() ? end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1) : end;

        std::size_t first = line.find(',');
        std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
        // A line needs two commas; a blank line or one with fewer commas is reported by number and
        // skipped, and loading goes on.
        if (second == std::string_view::npos) {
            Log::err("Error in message file, line " + std::to_string(lineNumber));
            continue;
        }
        std::string_view levelText = Util::trim(line.substr(first + 1, second - first - 1));
        auto level = Util::parseInt(levelText);
        if (!level) {
            Log::err("Error reading messages file",
                     std::invalid_argument("For input string: \"" + std::string(levelText) + "\" (line " +
                                           std::to_string(lineNumber) + ")"));
            // A level that is not an integer stops loading: lines read before it stay, and later
            // ones are lost.
            return;
        }
        std::string key(Util::trim(line.substr(0, first)));
        // Example: cmdNotFound, 1, Command &0 not found gives key cmdNotFound, level 1 and text
        // Command &0 not found. The text may itself hold commas, and a repeated key keeps its last
        // line.
        t.messages.insert_or_assign(key, Log::Message{key, *level, std::string(Util::trim(line.substr(second + 1)))});
    }
}

MessageTable& loadedTable() {
    MessageTable& t = table();
    std::lock_guard g(t.lock);
    if (!t.loaded) {
        // loaded is set before reading, so a failed read is not retried until resetForTests. The
        // verbose level is 3 during the load and then the property's value, which is 0 when unset.
        t.loaded = true;
        t.verboseLevel = 3;
        loadMessages(t);
        t.verboseLevel = PropertyManager::getIntProperty("com.qe.flash.verbose", 0);
    }
    return t;
}

}  // namespace

void Log::setLogToConsole() { setLogger(std::make_shared<ConsoleLogger>()); }

void Log::setLogToFile(bool commit) {
    setLogger(std::make_shared<FileLogger>(PropertyManager::getProperty("com.qe.flash.logFile", "logs/generator.log"),
                                           commit));
}

void Log::setLogger(std::shared_ptr<Logger> logger) {
    std::shared_ptr<Logger> old;
    {
        LoggerHolder& h = holder();
        std::lock_guard g(h.lock);
        old = std::exchange(h.logger, std::move(logger));
    }
    // The old logger (and a writer thread it may own) ends here, outside the lock.
}

std::shared_ptr<Logger> Log::getLogger() {
    LoggerHolder& h = holder();
    std::lock_guard g(h.lock);
    return h.logger;
}

std::optional<std::string> Log::getMessage(std::optional<std::string_view> key,
                                           const std::optional<Parameters>& parms) {
    if (!key) return std::nullopt;
    MessageTable& t = loadedTable();
    std::string text;
    {
        std::lock_guard g(t.lock);
        auto it = t.messages.find(std::string(*key));
        // An unknown key still gives a text, so _log logs this error text instead of staying
        // silent.
        if (it == t.messages.end()) return "Log Error: Message with key '" + std::string(*key) + "' not found";
        // A message above the verbose level gives nullopt, which _log turns into no output.
        if (it->second.verboseLevel > t.verboseLevel) return std::nullopt;
        text = it->second.message;
    }
    // Without parameters the text is returned as read, ampersands included.
    if (!parms) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A lone ampersand at the very end stays as it is.
        if (c != '&' || i + 1 == text.size()) {
            out.push_back(c);
            continue;
        }
        char next = text[++i];
        if (next == '&') {
            out.push_back('&');
            continue;
        }
        // Only one digit is read: &10 gives parameter 1 followed by 0. Example: Cannot read &0
        // (&1) with the single parameter a.swf gives Cannot read a.swf (<error>).
        int d = static_cast<unsigned char>(next) - '0';
        if (d >= 0 && static_cast<std::size_t>(d) < parms->size()) {
            out += (*parms)[static_cast<std::size_t>(d)];
        } else {
            out += "<error>";
        }
    }
    return out;
}

std::string Log::_log(const std::optional<std::string>& text) {
    if (!text || text->empty()) return {};
    if (auto logger = getLogger()) logger->log(*text);
    // The returned text is the message plus a line separator, even when no logger is set.
    return *text + Util::lineSeparator();
}

std::string Log::logKey(std::string_view key, const std::optional<Parameters>& parms) {
    return _log(getMessage(key, parms));
}

std::string Log::log(std::string_view key) { return logKey(key, std::nullopt); }

std::string Log::log(std::string_view key, std::string parm) { return logKey(key, Parameters{std::move(parm)}); }

std::string Log::log(std::string_view key, const Parameters& parms) { return logKey(key, parms); }

std::string Log::log(const QEException& e) {
    std::string out = _log(e.getMessage());
    // The nested exception follows, logged through the matching overload, and its text is
    // appended.
    if (e.getNestedException()) out += log(e.getNestedException());
    return out;
}

std::string Log::log(const std::exception& e) {
    if (auto* qe = dynamic_cast<const QEException*>(&e)) return log(*qe);
    const std::string separator = Util::lineSeparator();
    std::string text = std::string(e.what()) + separator;
    // The type trace is added only at verbose level 3 or above; asking for the level also loads
    // the message table.
    if (verboseLevel() >= 3) text += trace(e, separator);
    return _log(text);
}

std::string Log::log(const std::exception_ptr& e) {
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        return log(error);
    } catch (...) {
        // An exception not derived from std::exception is logged as unknown error.
        return _log(std::string("unknown error") + Util::lineSeparator());
    }
}

std::string Log::log(const std::exception& e, std::string_view key) {
    // The keyed message is logged first, then the exception, and both texts are returned together.
    std::string out = log(key);
    return out + log(e);
}

std::string Log::log(const std::exception& e, std::string_view key, std::string parm) {
    std::string out = log(key, std::move(parm));
    return out + log(e);
}

void Log::err(std::string_view text) { std::cerr << text << std::endl; }

// Unlike log, err always adds the trace, whatever the verbose level.
void Log::err(const std::exception& e) { std::cerr << e.what() << '\n' << trace(e, "\n") << std::endl; }

void Log::err(std::string_view text, const std::exception& e) {
    err(text);
    err(e);
}

std::int32_t Log::verboseLevel() { return loadedTable().verboseLevel; }

void Log::resetForTests() {
    // Dropping the logger ends a file logger's writer thread once no other reference holds that
    // logger; the table is then reloaded on its next use.
    setLogger(nullptr);
    MessageTable& t = table();
    std::lock_guard g(t.lock);
    t.loaded = false;
    t.verboseLevel = 0;
    t.messages.clear();
}

}  // namespace flash
