#pragma once
// Writes a project's values as effect data: each value into the sections (tags) that its
// configuration number names for the current applet type, in the form each tag asks for.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "editor/model/kvprojectplan.h"

class kvvelumoparser;

// Values that cannot be written (a group number outside 0 to 19, a tree name without its
// separator); nothing is sent.
class kvcollecterror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class kveffectdatawriter {
public:
    static constexpr int ngroups = 20;

    // The effect data for the plan's current values. `created` is the time of writing in
    // milliseconds since 1970.
    static std::string write(const kvvelumoparser& tags, const kvprojectplan& plan, int64_t created);

    // A value as it may stand on its line: effect data is read line by line and a line that
    // begins with "<" is a section marker, so CR, LF (and NUL, which readers turn into a
    // blank anyway) become blanks. Values then always stay after their "name=".
    static std::string lineSafe(std::string_view value);

    // Six lower-case hexadecimal digits, or decimal, of the colour's 24 bits.
    static std::string colorText(int32_t color, bool hex);
};
