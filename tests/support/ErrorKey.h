#pragma once

#include <functional>
#include <string>

#include "flash/util/QEException.h"

namespace velumo_test {

// The message key of the library error that f raises; "" when it raises none.
inline std::string errorKey(const std::function<void()>& f) {
    try {
        f();
    } catch (const flash::QEException& e) {
        return e.getMessageKey();
    }
    return "";
}

}  // namespace velumo_test
