/*
 * Renders QEException's text: getMessage formats the key with its parameters through
 * Log::getMessage and puts the location in front, lowering the first letter when its first word is
 * a plain word. what keeps the result in a mutable member, so the pointer it returns stays valid
 * until the next call to what on the same exception.
 */
#include "flash/util/QEException.h"

#include <algorithm>

#include "flash/log/Log.h"

namespace flash {

QEException::QEException(std::string key) : key_(std::move(key)) {}
QEException::QEException(std::string key, std::string parm)
    : key_(std::move(key)), parms_(Parameters{std::move(parm)}) {}
QEException::QEException(std::string key, Parameters parms) : key_(std::move(key)), parms_(std::move(parms)) {}
QEException::QEException(std::exception_ptr nested, std::string key)
    : key_(std::move(key)), nested_(std::move(nested)) {}
QEException::QEException(std::exception_ptr nested, std::string key, std::string parm)
    : key_(std::move(key)), nested_(std::move(nested)), parms_(Parameters{std::move(parm)}) {}
QEException::QEException(std::exception_ptr nested, std::string key, Parameters parms)
    : key_(std::move(key)), nested_(std::move(nested)), parms_(std::move(parms)) {}

// After a location the text goes on in lower case ("...: data ends too early"), unless its first
// word is a name such as a tag's ("DefineText names character 3, ...").
std::string QEException::getMessage() const {
    std::string text = Log::getMessage(key_, parms_).value_or(std::string());
    if (where_.empty() || text.empty()) return text;
    // The first word runs up to the first space or the end of the text. Example: "Data ends too
    // early" has no capital after its first letter, so it becomes "data ends too early";
    // "DefineText names ..." has an inner capital and keeps its case.
    const size_t wordEnd = std::min(text.find(' '), text.size());
    const bool plainWord = std::none_of(text.begin() + 1, text.begin() + static_cast<std::ptrdiff_t>(wordEnd),
                                        [](char c) { return c >= 'A' && c <= 'Z'; });
    if (plainWord && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return where_ + ": " + text;
}

const char* QEException::what() const noexcept {
    // getMessage may throw while rendering or allocating, and what is noexcept, so the bare key
    // serves as the text then.
    try {
        what_ = getMessage();
    } catch (...) {
        what_ = key_;
    }
    return what_.c_str();
}

}  // namespace flash
