#include "flash/util/QEException.h"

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

// Placeholder rendering until the message table exists: the key and its parameters.
std::string QEException::getMessage() const {
    std::string text = key_;
    if (parms_) {
        for (const auto& p : *parms_) text += " " + p;
    }
    return text;
}

const char* QEException::what() const noexcept {
    try {
        what_ = getMessage();
    } catch (...) {
        what_ = key_;
    }
    return what_.c_str();
}

}  // namespace flash
