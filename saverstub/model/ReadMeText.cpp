#include "saverstub/model/ReadMeText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "flash/util/CaseFolding.h"

namespace saverstub {

namespace {

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    const char l = flash::asciiLower(c);
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// Destinations whose content is not part of the document's text.
bool isHiddenDestination(std::string_view word) {
    static const std::string_view hidden[] = {"fonttbl", "colortbl", "stylesheet", "info",      "pict",
                                              "header",  "footer",   "headerl",    "headerr",   "footerl",
                                              "footerr", "object",   "listtable",  "themedata", "xmlnstbl"};
    for (std::string_view h : hidden)
        if (word == h) return true;
    return false;
}

const std::string_view linkStarts[] = {"http://", "https://", "ftp://", "www.", "mailto:"};

void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\n': out += "<br>"; break;
            default: out += c;
        }
    }
}

}  // namespace

std::string rtfToText(std::string_view rtf) {
    std::string out;
    // Per open group: whether its text is hidden. Depth costs one byte per "{" of the input.
    std::vector<bool> hidden{false};
    int skipAfterUnicode = 1;
    int pendingSkip = 0;  // stand-in characters still to drop after a \uN
    auto emit = [&](char c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!hidden.back()) out += c;
    };
    size_t i = 0;
    bool groupStart = false;  // the previous token opened a group
    while (i < rtf.size()) {
        const char c = rtf[i];
        const bool atGroupStart = groupStart;
        groupStart = false;
        if (c == '{') {
            hidden.push_back(hidden.back());
            groupStart = true;
            ++i;
        } else if (c == '}') {
            if (hidden.size() > 1) hidden.pop_back();
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else if (c != '\\') {
            emit(c);
            ++i;
        } else if (i + 1 >= rtf.size()) {
            ++i;
        } else if (const char n = rtf[i + 1]; !isLetter(n)) {
            i += 2;
            if (n == '\'') {
                const int hi = i < rtf.size() ? hexValue(rtf[i]) : -1;
                const int lo = i + 1 < rtf.size() ? hexValue(rtf[i + 1]) : -1;
                if (hi >= 0 && lo >= 0) {
                    emit(static_cast<char>(hi * 16 + lo));
                    i += 2;
                }
            } else if (n == '*') {
                if (atGroupStart) hidden.back() = true;
            } else if (n == '~') {
                emit(' ');
            } else if (n == '\\' || n == '{' || n == '}') {
                emit(n);
            } else if (n == '\n' || n == '\r') {
                emit('\n');
            }
        } else {
            size_t j = i + 1;
            while (j < rtf.size() && isLetter(rtf[j]) && j - i < 33) ++j;
            const std::string_view word = rtf.substr(i + 1, j - i - 1);
            bool hasNumber = false;
            int number = 0;
            const size_t numberStart = j;
            if (j < rtf.size() && rtf[j] == '-') ++j;
            while (j < rtf.size() && isDigit(rtf[j]) && j - numberStart < 11) ++j;
            if (j > numberStart) {
                const auto r = std::from_chars(rtf.data() + numberStart, rtf.data() + j, number);
                hasNumber = r.ec == std::errc();
            }
            if (j < rtf.size() && rtf[j] == ' ') ++j;  // the delimiting space belongs to the word
            i = j;
            if (word == "par" || word == "line" || word == "sect" || word == "page")
                emit('\n');
            else if (word == "tab")
                emit('\t');
            else if (word == "uc" && hasNumber)
                skipAfterUnicode = number < 0 ? 0 : number > 8 ? 8 : number;
            else if (word == "u" && hasNumber) {
                const int code = number < 0 ? number + 65536 : number;
                emit(code >= 0 && code < 256 ? static_cast<char>(code) : '?');
                pendingSkip = skipAfterUnicode;
            } else if (atGroupStart && isHiddenDestination(word)) {
                hidden.back() = true;
            }
        }
    }
    return out;
}

std::string textBoxHtml(std::string_view text) {
    const std::string plain = flash::startsWithIgnoreAsciiCase(text, "{\\rtf") ? rtfToText(text) : std::string(text);
    std::string out = "<div align=\"center\">";
    size_t i = 0;
    size_t textStart = 0;
    while (i < plain.size()) {
        const bool wordStart = i == 0 || std::isspace(static_cast<unsigned char>(plain[i - 1])) ||
                               plain[i - 1] == '(' || plain[i - 1] == '<' || plain[i - 1] == '"';
        bool isLink = false;
        if (wordStart)
            for (std::string_view s : linkStarts)
                isLink = isLink || flash::startsWithIgnoreAsciiCase(std::string_view(plain).substr(i), s);
        if (!isLink) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < plain.size() && !std::isspace(static_cast<unsigned char>(plain[end])) && plain[end] != '"' &&
               plain[end] != '<' && plain[end] != '>')
            ++end;
        // Trailing punctuation ends the sentence, not the address.
        while (end > i && std::string_view(".,;:!?)'").find(plain[end - 1]) != std::string_view::npos) --end;
        appendEscaped(out, std::string_view(plain).substr(textStart, i - textStart));
        const std::string_view address = std::string_view(plain).substr(i, end - i);
        out += "<a href=\"";
        if (flash::startsWithIgnoreAsciiCase(address, "www.")) out += "http://";
        appendEscaped(out, address);
        out += "\">";
        appendEscaped(out, address);
        out += "</a>";
        i = textStart = std::max(end, i + 1);
    }
    appendEscaped(out, std::string_view(plain).substr(textStart));
    out += "</div>";
    return out;
}

bool isOpenableLink(std::string_view address) {
    for (std::string_view scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (flash::startsWithIgnoreAsciiCase(address, scheme)) return true;
    return false;
}

}  // namespace saverstub
