#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace flash {

// The library's one exception type: a message key, its parameters and an optional nested error.
// The text comes from the message file through Log::getMessage.
class QEException : public std::exception {
public:
    using Parameters = std::vector<std::string>;

    explicit QEException(std::string key);
    QEException(std::string key, std::string parm);
    QEException(std::string key, Parameters parms);
    QEException(std::exception_ptr nested, std::string key);
    QEException(std::exception_ptr nested, std::string key, std::string parm);
    QEException(std::exception_ptr nested, std::string key, Parameters parms);

    const std::string& getMessageKey() const { return key_; }
    std::exception_ptr getNestedException() const { return nested_; }
    const std::optional<Parameters>& getParameters() const { return parms_; }

    // Where in the input the error happened ("DefineText at 0x1c in templates/x.swt"); empty
    // when nobody said. It leads the rendered text; the key and parameters stay as they are.
    const std::string& getLocation() const { return where_; }
    void setLocation(std::string where) { where_ = std::move(where); }

    // The rendered text, after the location when there is one; the empty text when the key
    // renders to nothing.
    std::string getMessage() const;
    const char* what() const noexcept override;

private:
    std::string key_;
    std::exception_ptr nested_;
    std::optional<Parameters> parms_;
    std::string where_;
    mutable std::string what_;
};

}  // namespace flash
