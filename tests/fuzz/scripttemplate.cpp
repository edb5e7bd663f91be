// Script effects are filled from effect data that users open and e-mail, by templates of the
// effect: any template and any effect data must give the script text or the generator's own
// error, never a crash, a hang or memory out of proportion. The input is the template, a NUL,
// then the effect data (no NUL: the whole input is the template and the data is a fixed one).
//
// The same input, cut at line breaks, also gives the values of a fixed template that puts one in
// every place of the code (bare, in both string literals, in both comments) and of an HTML
// object: whatever the values, the filled code and the writeln lines keep the template's shape,
// each value in the one form its place allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "generator/kveffectdata.h"
#include "generator/kvgenerate.h"
#include "generator/kvjstgenerator.h"

namespace {

constexpr std::string_view kData =
    "<APPLETINFO>\r\napplettype=JAVASCRIPT\r\n</APPLETINFO>\r\n<JAVASCRIPT>\r\nt=It's\r\nl0=a\r\nl1=b\r\n"
    "e-0=x\r\ne-0-0=y\r\ne-1=z\r\nc=1\r\n</JAVASCRIPT>\r\n<HTMLGENERATOR>\r\no_GS=1;t\r\nl_GS=2;l\r\n"
    "e_GS=3;e\r\nc_GS=5;c\r\nf_GS=4;f\r\nv_GS=0\r\nv=generated\r\n</HTMLGENERATOR>\r\n";

// The fixed template: literal code between placeholders, each with its place. No literal after a
// placeholder begins with a character that a value's text may hold, so the check below can tell
// where each value ends.
enum class place { bare, text };
struct codepiece {
    std::string_view literal;
    std::string_view name;  // empty: the end
    place where = place::text;
};
constexpr codepiece kCode[] = {
    {"\r\nvar n = ", "n", place::bare},
    {";\r\nvar s1 = '", "s1"},
    {"';\r\nvar s2 = \"", "s2"},
    {"\";\r\n// note ", "c1"},
    {"\r\n/* note ", "c2"},
    {"*/\r\nvar g = ", "g", place::bare},
    {";\r\n", ""},
};
constexpr std::string_view kValueTemplate =
    "<SCRIPT>\r\nvar n = {n};\r\nvar s1 = '{s1}';\r\nvar s2 = \"{s2}\";\r\n// note {c1}\r\n/* note {c2}*/\r\n"
    "var g = {g};\r\n</SCRIPT>\r\n<HTML>\r\n<!-- o START -->\r\n<p title=\"{o}\">{v}|{s1}</p>\r\n<!-- END "
    "-->\r\n</HTML>\r\n";

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Text that stays inside a string literal or comment: no quote, backslash other than a \xHH or
// \uHHHH escape, line break, "<", "/", "*", brace or "$".
std::size_t matchText(std::string_view s, std::size_t at) {
    constexpr std::string_view plain = " .,:;-_+#%!?()=@~^|[]";
    while (at < s.size()) {
        const char c = s[at];
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
            plain.find(c) != std::string_view::npos) {
            ++at;
        } else if (c == '\\' && at + 3 < s.size() && s[at + 1] == 'x' && isHex(s[at + 2]) && isHex(s[at + 3])) {
            at += 4;
        } else if (c == '\\' && at + 5 < s.size() && s[at + 1] == 'u' && isHex(s[at + 2]) && isHex(s[at + 3]) &&
                   isHex(s[at + 4]) && isHex(s[at + 5])) {
            at += 6;
        } else {
            break;
        }
    }
    return at;
}

// A bare value: a word literal, a quoted text, a number, or a signed number in parentheses.
std::size_t matchBare(std::string_view s, std::size_t at) {
    for (std::string_view word : {"true", "false", "null"})
        if (s.substr(at, word.size()) == word) return at + word.size();
    if (at < s.size() && s[at] == '"') {
        const std::size_t end = matchText(s, at + 1);
        if (end >= s.size() || s[end] != '"') std::abort();
        return end + 1;
    }
    const bool wrapped = at < s.size() && s[at] == '(';
    std::size_t i = at + (wrapped ? 1 : 0);
    if (wrapped && (i >= s.size() || (s[i] != '+' && s[i] != '-'))) std::abort();
    if (wrapped) ++i;
    const std::size_t digits = i;
    while (i < s.size() && (isHex(s[i]) || s[i] == '.' || s[i] == 'x' || s[i] == 'X' ||
                            ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
        ++i;
    if (i == digits) std::abort();
    if (wrapped && (i >= s.size() || s[i++] != ')')) std::abort();
    return i;
}

void checkValuePaths(std::string_view input) {
    std::vector<std::string> values;
    std::size_t from = 0;
    for (int k = 0; k < 6; ++k) {
        const std::size_t end = std::min(input.find('\n', from), input.size());
        values.emplace_back(input.substr(std::min(from, input.size()), end - std::min(from, input.size())));
        from = end + 1;
    }
    std::string data = "<APPLETINFO>\r\n</APPLETINFO>\r\n<JAVASCRIPT>\r\n";
    const char* names[] = {"n", "s1", "s2", "c1", "c2", "v"};
    for (int k = 0; k < 6; ++k) data += std::string(names[k]) + "=" + values[static_cast<std::size_t>(k)] + "\r\n";
    data += "o=shown\r\n</JAVASCRIPT>\r\n<HTMLGENERATOR>\r\no_GS=1;v\r\ng_GS=0\r\ng=" + values[0] +
            "\r\n</HTMLGENERATOR>\r\n";

    kveffectdata store;
    try {
        store.setBuffer(data);
    } catch (const kveffectdataerror&) {
    }
    std::string log;
    kvjstgenerator script(store, log);
    script.parseJSTBuffer(kValueTemplate);
    const std::string code = script.replaceJavaScriptVariables();
    std::string html;
    try {
        html = script.createHTMLObjects();
    } catch (const kvgenerateerror&) {
        return;  // a bracket line can drop the object's own value: then the object has no descriptor
    }

    std::size_t at = 0;
    for (const codepiece& piece : kCode) {
        if (std::string_view(code).substr(at, piece.literal.size()) != piece.literal) std::abort();
        at += piece.literal.size();
        if (piece.name.empty()) break;
        // A value the data does not hold leaves its placeholder.
        if (std::string_view(code).substr(at, piece.name.size() + 2) == "{" + std::string(piece.name) + "}")
            at += piece.name.size() + 2;
        else
            at = piece.where == place::bare ? matchBare(code, at) : matchText(code, at);
    }
    if (at != code.size()) std::abort();

    // Every line a single-quoted writeln whose values open no element.
    constexpr std::string_view head = "document.writeln('", tail = "');\r\n";
    for (std::size_t line = 0; line < html.size();) {
        const std::size_t end = html.find("\r\n", line);
        if (end == std::string::npos || html.compare(line, head.size(), head) != 0) std::abort();
        const std::string_view body =
            std::string_view(html).substr(line + head.size(), end + 2 - line - head.size() - tail.size());
        if (html.compare(end - 3, tail.size(), tail) != 0) std::abort();
        if (body.find_first_of("'\\\r\n") != std::string_view::npos) std::abort();
        if (body.find('<', 1) != body.find("</p>")) std::abort();
        line = end + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const auto nul = input.find('\0');
    const std::string_view jst = input.substr(0, nul);
    const std::string_view data = nul == std::string_view::npos ? kData : input.substr(nul + 1);

    kveffectdata values;
    try {
        values.setBuffer(data);
    } catch (const kveffectdataerror&) {
        // the stores keep what came before the bad line
    }
    std::string log;
    kvjstgenerator script(values, log);
    try {
        script.parseJSTBuffer(jst);
        (void)script.replaceJavaScriptVariables();
        (void)script.createHTMLObjects();
    } catch (const kvgenerateerror&) {
    }
    checkValuePaths(input);
    return 0;
}
