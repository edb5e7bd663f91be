/*
 * Expands the include lines of a help page. Each line is searched for a comment that begins with
 * "include", however it is spaced; a line that has one must hold only the directive, naming a
 * plain file of the shared folder whose text replaces the line. Lines are walked one at a time
 * with their own line break kept aside, so the output keeps the page's breaks and errors can give
 * a line number. A piece is read whole, refused if it contains an include itself, and loses one
 * trailing break before the line's own break is added back. Every failure throws IncludeError.
 */
#include "HelpInclude.h"

#include <fstream>
#include <iterator>
#include <string_view>

namespace helppage {

namespace {

constexpr std::string_view kComment = "<!--";
constexpr std::string_view kInclude = "include";
constexpr std::string_view kClose = "-->";

// Strips only spaces and tabs; line breaks are handled by the caller.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Where a comment that starts with "include" begins, however it is spaced, so that a misspelt
// include fails instead of reaching the reader as a comment.
std::size_t findInclude(std::string_view text) {
    // The search restarts one past each "<!--", so every comment on the line is checked. "<!--
    // include" and "<!--includes" both match, so a malformed directive is caught below instead of
    // passing through.
    for (std::size_t at = text.find(kComment); at != std::string_view::npos; at = text.find(kComment, at + 1)) {
        if (trimmed(text.substr(at + kComment.size())).starts_with(kInclude)) return at;
    }
    return std::string_view::npos;
}

// A piece's name: a plain file name, so a page reaches nothing outside the shared folder.
bool plainName(std::string_view name) {
    // Refuses empty names, "." and "..", and any name with a slash or backslash, so sharedDir /
    // name stays a direct child of the shared folder.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

std::string expandIncludes(const std::string& page, const std::string& pageName, const std::filesystem::path& sharedDir,
                           std::vector<std::filesystem::path>* included) {
    std::string out;
    out.reserve(page.size());
    std::size_t lineNo = 0;
    for (std::size_t at = 0; at < page.size();) {
        ++lineNo;
        std::size_t end = page.find('\n', at);
        // end is one past the '\n', or the page's end for a last line without a break.
        end = end == std::string::npos ? page.size() : end + 1;
        std::string_view line(page.data() + at, end - at);
        std::string_view text = line;
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // breakAfter is "\n", "\r\n" or, on a last line without a break, empty. It is appended
        // after the piece, so the page keeps its own line endings.
        const std::string_view breakAfter = line.substr(text.size());
        at = end;
        if (findInclude(text) == std::string_view::npos) {
            out += line;
            continue;
        }
        const auto fail = [&](const std::string& what) {
            throw IncludeError(pageName + ":" + std::to_string(lineNo) + ": " + what);
        };
        // Anything beside the directive would be lost or misplaced, so the directive is the line.
        std::string_view directive = trimmed(text);
        // For "  <!-- include: a.html -->  ": after the outer trim and dropping "<!--", the text
        // is "include: a.html -->". It must be at least 7 + 1 + 3 = 11 characters long with ':'
        // right after "include", so "include :" fails.
        bool alone = directive.starts_with(kComment) && directive.ends_with(kClose);
        if (alone) {
            directive = trimmed(directive.substr(kComment.size()));
            alone = directive.size() >= kInclude.size() + 1 + kClose.size() && directive[kInclude.size()] == ':';
        }
        if (!alone) fail("an include stands alone on its line as <!-- include: file.html -->");
        // Drops "include:" and "-->", leaving " a.html ", which is trimmed to the name.
        directive.remove_prefix(kInclude.size() + 1);
        directive.remove_suffix(kClose.size());
        const std::string name(trimmed(directive));
        if (!plainName(name)) fail("\"" + name + "\" is no file name of the shared help folder");
        if (sharedDir.empty()) fail("an include needs the shared help folder, and none is given");
        const std::filesystem::path file = sharedDir / name;
        std::ifstream in(file, std::ios::binary);
        // A directory is refused explicitly, even where opening it as a stream succeeds.
        if (!in || std::filesystem::is_directory(file)) fail("cannot read the shared piece " + file.string());
        std::string piece{std::istreambuf_iterator<char>(in), {}};
        if (in.bad()) fail("cannot read the shared piece " + file.string());
        // The whole piece is searched, so pieces cannot nest, even in a comment that only looks
        // like an include.
        if (findInclude(piece) != std::string_view::npos) {
            fail("the shared piece " + file.string() + " includes another; pieces include nothing");
        }
        // Only one break is dropped: a piece ending in "x\n\n" still brings one empty line before
        // the line's own break.
        if (piece.ends_with('\n')) {
            piece.pop_back();
            if (piece.ends_with('\r')) piece.pop_back();
        }
        out += piece;
        out += breakAfter;
        // Each piece read is appended in page order; a piece included twice is listed twice.
        if (included) included->push_back(file);
    }
    return out;
}

}  // namespace helppage
