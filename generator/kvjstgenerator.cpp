#include "generator/kvjstgenerator.h"

#include <cctype>
#include <set>
#include <utility>

#include "flash/util/CaseFolding.h"
#include "flash/util/CodePage.h"
#include "generator/kvgenerate.h"
#include "generator/kvutil.h"

namespace {

// Where a placeholder stands in the template's code decides the form its value takes there.
enum class codeplace { bare, string, linecomment, blockcomment };

// The lexical place of position `at` in the code: inside a string literal, a comment or neither.
// Values already filled in never change it (see scriptValue), so it is read from the code as
// filled so far.
codeplace placeOf(std::string_view code, std::size_t at) {
    codeplace place = codeplace::bare;
    char quote = 0;
    for (std::size_t i = 0; i < at && i < code.size(); ++i) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        switch (place) {
            case codeplace::bare:
                if (c == '\'' || c == '"' || c == '`') {
                    place = codeplace::string;
                    quote = c;
                } else if (c == '/' && next == '/') {
                    place = codeplace::linecomment;
                    ++i;
                } else if (c == '/' && next == '*') {
                    place = codeplace::blockcomment;
                    ++i;
                }
                break;
            case codeplace::string:
                if (c == '\\')
                    ++i;
                else if (c == quote)
                    place = codeplace::bare;
                break;
            case codeplace::linecomment:
                if (c == '\r' || c == '\n') place = codeplace::bare;
                break;
            case codeplace::blockcomment:
                if (c == '*' && next == '/') {
                    place = codeplace::bare;
                    ++i;
                }
                break;
        }
    }
    return place;
}

// The characters of a JavaScript string literal's body: letters, digits and plain punctuation
// as they are, everything else (quotes, backslash, line breaks, "<" and "/" of a closing script
// tag, "*" of a comment end, braces of placeholders, "$" of template literals) as a \xHH escape,
// and 8-bit characters as the \uXXXX of their character in the movies' code page: JavaScript
// reads \xHH as the Unicode code HH, which for 0x80..0x9F is a control character, not the euro
// sign or the quote the user typed. Also safe inside a comment.
std::string stringBody(std::string_view value) {
    static constexpr std::string_view plain = " .,:;-_+#%!?()=@~^|[]";
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
            plain.find(c) != std::string_view::npos) {
            out += c;
        } else if (u < 0x80) {
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            const char16_t code = codepage::toUnicode(u);
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += digits[(code >> shift) & 15];
        }
    }
    return out;
}

// A decimal or hexadecimal number literal, optionally signed.
bool isNumber(std::string_view v) {
    std::size_t i = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    const auto digitsFrom = [&](auto isDigit) {
        const std::size_t from = i;
        while (i < v.size() && isDigit(static_cast<unsigned char>(v[i]))) ++i;
        return i - from;
    };
    const auto decimal = [](unsigned char c) { return c >= '0' && c <= '9'; };
    if (v.substr(i, 2) == "0x" || v.substr(i, 2) == "0X") {
        i += 2;
        return digitsFrom([](unsigned char c) { return std::isxdigit(c) != 0; }) > 0 && i == v.size();
    }
    std::size_t mantissa = digitsFrom(decimal);
    if (i < v.size() && v[i] == '.') {
        ++i;
        mantissa += digitsFrom(decimal);
    }
    if (mantissa == 0) return false;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
        if (digitsFrom(decimal) == 0) return false;
    }
    return i == v.size();
}

// The value in a form that cannot leave its place in the code: inside a string literal or a
// comment, escaped characters; standing bare, a number only when it is one (in parentheses when
// signed, without the leading zeros that would make an octal literal), the words true, false and
// null as they are, and anything else as a string literal.
std::string scriptValue(std::string_view value, codeplace place) {
    if (place != codeplace::bare) return stringBody(value);
    if (value == "true" || value == "false" || value == "null") return std::string(value);
    if (!isNumber(value)) return "\"" + stringBody(value) + "\"";
    std::string number(value);
    const bool signed_ = number[0] == '+' || number[0] == '-';
    const std::size_t digits = signed_ ? 1 : 0;
    if (number.find_first_of("xX") == std::string::npos)
        while (number.size() > digits + 1 && number[digits] == '0' &&
               std::isdigit(static_cast<unsigned char>(number[digits + 1])))
            number.erase(digits, 1);
    return signed_ ? "(" + number + ")" : number;
}

// The value as text of an HTML object, which is written into the page by a single-quoted
// document.writeln string: markup characters, quotes, backslash, line breaks and placeholder
// braces become character references, so the value stays text of its line; so do 8-bit
// characters (as their character in the movies' code page), which then show whatever charset
// the browser reads the script file in.
std::string htmlValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (std::string_view("&<>\"'\\{}`").find(c) != std::string_view::npos || u < 0x20 || u == 0x7F)
            out += "&#" + std::to_string(u) + ";";
        else if (u >= 0x80)
            out += "&#" + std::to_string(static_cast<int>(codepage::toUnicode(u))) + ";";
        else
            out += c;
    }
    return out;
}

// Only the first "{name}" of a text is filled: a template that wants a value twice names it
// twice in the effect data.
void replaceFirst(std::string& text, std::string_view placeholder, std::string_view value) {
    const auto at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

void replaceFirstInCode(std::string& code, std::string_view placeholder, std::string_view value) {
    const auto at = code.find(placeholder);
    if (at != std::string::npos) code.replace(at, placeholder.size(), scriptValue(value, placeOf(code, at)));
}

std::string withUnderscores(std::string path) {
    for (char& c : path)
        if (c == '-') c = '_';
    return path;
}

// The descriptor's type: field 0 as a decimal number.
int typeOf(const std::string& descriptor) {
    return kvutil::getInteger(kveffectdata::getGeneratorParameter(descriptor, 0));
}

}  // namespace

void kvjstgenerator::parseJSTBuffer(std::string_view text) {
    const auto script = text.find("<SCRIPT");
    const auto codeStart = script == std::string_view::npos ? script : text.find('>', script);
    const auto codeEnd = text.find("</SCRIPT>");
    if (codeEnd == std::string_view::npos) throw kvgenerateerror("The script template has no </SCRIPT>");
    if (codeStart == std::string_view::npos || codeStart + 1 > codeEnd)
        throw kvgenerateerror("The script template has no <SCRIPT ...> before its </SCRIPT>");
    javascriptcode = std::string(text.substr(codeStart + 1, codeEnd - codeStart - 1));

    const auto htmlStart = text.find("<HTML>");
    if (htmlStart == std::string_view::npos) throw kvgenerateerror("The script template has no <HTML>");
    constexpr std::string_view htmlEndMarker = "</HTML>";
    const auto htmlEnd = text.find(htmlEndMarker, htmlStart);
    if (htmlEnd == std::string_view::npos) throw kvgenerateerror("The script template has no </HTML> after its <HTML>");

    htmlobjects = {};
    htmlobjectvariablesinorder.clear();
    std::optional<std::string> open;  // the name of the object being read
    htmlobject parts;
    std::string current;
    const auto endPart = [&](std::string_view marker) {
        if (!open)
            throw kvgenerateerror("The script template has a " + std::string(marker) + " line outside an HTML object");
        parts.push_back(std::exchange(current, {}));
    };
    for (const std::string& line :
         kvutil::tokenize(text.substr(htmlStart, htmlEnd + htmlEndMarker.size() - htmlStart), "\r\n")) {
        if (line.find("<!--") == std::string::npos || line.find("-->") == std::string::npos) {
            if (open) current += line + "\r\n";
            continue;
        }
        if (line.find("START") != std::string::npos) {
            const std::vector<std::string> words = kvutil::tokenize(line, " ,-");
            if (words.size() < 2) throw kvgenerateerror("The script template has an HTML object without a name");
            open = words[1];
            parts.clear();
            current.clear();
        }
        if (line.find("PART") != std::string::npos) endPart("PART");
        if (line.find("END") != std::string::npos) {
            endPart("END");
            htmlobjects.put(*open, std::exchange(parts, {}));
            htmlobjectvariablesinorder.push_back(*open);
            open.reset();
        }
    }
}

std::string kvjstgenerator::replaceJavaScriptVariables() {
    std::string code = javascriptcode;
    std::vector<std::string*> objecttexts;
    std::vector<std::string> names;
    for (const auto& entry : htmlobjects) names.push_back(entry.first);
    for (const std::string& name : names)
        for (std::string& part : *htmlobjects.get(name)) objecttexts.push_back(&part);
    const auto fill = [&](std::string_view name, std::string_view value, bool inObjects) {
        const std::string placeholder = "{" + std::string(name) + "}";
        replaceFirstInCode(code, placeholder, value);
        if (!inObjects) return;
        const std::string text = htmlValue(value);
        for (std::string* object : objecttexts) replaceFirst(*object, placeholder, text);
    };

    for (const auto& [name, value] : data.actionscriptparameters) fill(name, value, true);

    // Values that duplicators paste per list entry stay placeholders in the objects.
    std::set<std::string, std::less<>> excluded;
    for (const auto& [name, value] : data.generatedparameters) {
        if (name.find("_GS") == std::string::npos || value.empty() || (value[0] != '2' && value[0] != '3')) continue;
        const std::vector<std::string> fields = kvutil::tokenize(value, ";");
        for (std::size_t i = 1; i < fields.size(); ++i) excluded.insert(fields[i]);
    }
    for (const auto& [name, value] : data.generatedparameters) {
        const auto gs = name.find("_GS");
        if (gs == std::string::npos || value.empty() || value[0] != '0') continue;
        const std::string n = name.substr(0, gs);
        fill(n, data.getGeneratedParameter(n).value_or("null"), !excluded.contains(n));
    }
    return code;
}

std::vector<kvjstgenerator::piece> kvjstgenerator::prepareForReplacement(std::string_view text,
                                                                         std::string_view descriptor,
                                                                         std::string_view objectname) {
    std::vector<piece> pieces;
    for (std::string& t : kvutil::tokenize(text, "{}")) {
        const bool placeholder = descriptor.find(t) != std::string_view::npos ||
                                 flash::equalsIgnoreLatin1Case(t, objectname) ||
                                 flash::equalsIgnoreLatin1Case(t, "_index");
        pieces.push_back({std::move(t), placeholder});
    }
    return pieces;
}

std::string kvjstgenerator::paste(std::string_view text, std::string_view descriptor, std::string_view objectname,
                                  const pastenames& names) const {
    std::string out;
    for (const piece& p : prepareForReplacement(text, descriptor, objectname)) {
        if (!p.placeholder)
            out += p.text;
        else if (flash::equalsIgnoreLatin1Case(p.text, objectname))
            out += names.self;
        else if (flash::equalsIgnoreLatin1Case(p.text, "_index"))
            out += names.index;
        else
            out += htmlValue(data.getStringParameter(p.text + names.suffix).value_or("null"));
    }
    return out;
}

// Part 0 of each entry, then its entries, then its part 1, depth first. Walked with a stack of
// its own: the depth is whatever the effect data says.
void kvjstgenerator::pasteTree(std::string& out, const htmlobject& parts, std::string_view descriptor,
                               std::string_view objectname, const std::string& listname,
                               const std::string& path) const {
    const auto pasteAt = [&](const std::string& text, const std::string& at) {
        const std::string index = withUnderscores(at);
        out += paste(text, descriptor, objectname, {std::string(objectname) + index, index, at});
    };
    struct level {
        std::string path;
        int next = 0;
    };
    std::vector<level> stack{{path, 0}};
    while (!stack.empty()) {
        level& top = stack.back();
        std::string child = top.path + "-" + std::to_string(top.next);
        if (exists(listname + child)) {
            ++top.next;
            pasteAt(parts[0], child);
            stack.push_back({std::move(child), 0});
        } else {
            if (stack.size() > 1) pasteAt(parts[1], top.path);
            stack.pop_back();
        }
    }
}

std::string kvjstgenerator::createHTMLObjects() {
    for (const auto& [name, value] : data.generatedparameters) {
        const auto gs = flash::latin1LowerCase(name).find("_gs");
        if (gs != std::string::npos && typeOf(value) == 4)
            log += "log : Found file object : " + name.substr(0, gs) + "..\r\n";
    }

    std::string result;
    for (const std::string& object : htmlobjectvariablesinorder) {
        const std::optional<std::string> descriptor = data.getGeneratedParameter(object + "_GS");
        if (!descriptor) throw kvgenerateerror("The HTML object " + object + " has no descriptor " + object + "_GS");
        const htmlobject& parts = *htmlobjects.get(object);
        const std::optional<std::string> listname = kveffectdata::getGeneratorParameter(descriptor, 1);
        const std::optional<std::string> own = data.getStringParameter(object);
        const pastenames plain{object, "", ""};
        std::string pasted;
        switch (typeOf(*descriptor)) {
            case 1:
                if (own && parts.size() == 1) pasted = paste(parts[0], *descriptor, object, plain);
                break;
            case 2:
                log += "log : Found linear HTML Code duplicator..\r\n";
                if (!listname || parts.size() != 1) break;
                for (int k = 0; exists(*listname + std::to_string(k)); ++k) {
                    const std::string index = std::to_string(k);
                    pasted += paste(parts[0], *descriptor, object, {object + index, index, index});
                }
                break;
            case 3:
                log += "log : Found Tree HTML Code duplicator..\r\n";
                if (parts.size() < 2) throw kvgenerateerror("The tree HTML object " + object + " has only one part");
                log += "log : Tree HTML Objects found..\r\n";
                if (listname) pasteTree(pasted, parts, *descriptor, object, *listname, "");
                break;
            case 5: {
                log += "log : Conditional Paste Object..\r\n";
                if (!own) break;
                const std::int32_t n = kvutil::getInteger(own);
                if (parts.size() == 1) {
                    pasted = paste(parts[0], *descriptor, object, plain);
                } else {
                    if (n < 0 || static_cast<std::size_t>(n) >= parts.size())
                        throw kvgenerateerror("The conditional HTML object " + object + " has no part " +
                                              std::to_string(n));
                    pasted = paste(parts[static_cast<std::size_t>(n)], *descriptor, object, plain);
                }
                break;
            }
            default: break;
        }
        for (const std::string& line : kvutil::tokenize(pasted, "\r\n"))
            result += "document.writeln('" + line + "');\r\n";
    }
    return result;
}

std::optional<std::string> kvjstgenerator::compensateForCharacter(const std::optional<std::string>& text, char c) {
    if (!text) return std::nullopt;
    std::string out;
    out.reserve(text->size());
    for (char x : *text) {
        if (x == c) out += '\\';
        out += x;
    }
    return out;
}
