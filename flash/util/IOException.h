#pragma once

#include <stdexcept>

namespace flash {

// A failure to open or read a data source (a file, a database, a stream provider). Distinct from
// QEException, which names a message key; callers turn it into their own key.
class IOException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace flash
