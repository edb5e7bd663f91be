#pragma once

#include <string>

namespace flash {

// Source of template variable values. Minimal form: movie objects only need the substitution
// of the references in a text.
class Context {
public:
    virtual ~Context() = default;
    // The text with its variable references replaced.
    virtual std::string apply(const std::string& text) = 0;
};

}  // namespace flash
