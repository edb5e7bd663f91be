// Shared pieces of the effects' help pages. A line of a page that holds only
//     <!-- include: numbers.html -->
// (blanks around the parts do not matter) stands for the file numbers.html of the shared folder:
// the piece's text takes the place of the line, the line break after it stays (one line break at
// the piece's end is dropped, so a piece may end with one or not). Pieces are plain file names in
// that one folder and include nothing themselves, so a page shows where each of its texts comes
// from. Any other comment that starts with "include" is an error, so a misspelt include cannot
// slip into a shipped page.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace helppage {

// "<page>:<line>: <what>" for a page that names a piece badly or one that cannot be read.
struct IncludeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The page with its include lines replaced. `pageName` names the page in errors; the pieces read
// are appended to `included` when it is given (the build's dependency file).
std::string expandIncludes(const std::string& page, const std::string& pageName, const std::filesystem::path& sharedDir,
                           std::vector<std::filesystem::path>* included = nullptr);

}  // namespace helppage
