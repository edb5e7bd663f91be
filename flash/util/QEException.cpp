#include "flash/util/QEException.h"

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

std::string QEException::getMessage() const { return Log::getMessage(key_, parms_).value_or(std::string()); }

const char* QEException::what() const noexcept {
    try {
        what_ = getMessage();
    } catch (...) {
        what_ = key_;
    }
    return what_.c_str();
}

}  // namespace flash
