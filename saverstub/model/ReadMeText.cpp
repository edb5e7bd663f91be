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

namespace {

// What a group carries: RTF restores it when the group closes.
struct GroupState {
    bool hidden = false;
    bool colorTable = false;
    RtfRun format;  // text unused
    int colorIndex = 0;
    RtfParagraph::Align align = RtfParagraph::Align::Centre;
};

// Character formats of the colour table's entries; an entry without colour words is the auto
// colour.
struct ColorTable {
    std::vector<int32_t> entries;
    int red = 0, green = 0, blue = 0;
    bool any = false;
    void close() {
        entries.push_back(any ? (red << 16 | green << 8 | blue) : -1);
        red = green = blue = 0;
        any = false;
    }
    int32_t at(int index) const {
        return index >= 0 && static_cast<size_t>(index) < entries.size() ? entries[static_cast<size_t>(index)] : -1;
    }
};

bool isUnderline(std::string_view word) {
    static const std::string_view kinds[] = {"ul", "uld", "uldb", "ulw", "ulth", "uldash", "ulwave"};
    for (std::string_view k : kinds)
        if (word == k) return true;
    return false;
}

}  // namespace

std::vector<RtfParagraph> readRtf(std::string_view rtf) {
    std::vector<RtfParagraph> out(1);
    constexpr size_t kMaxDepth = 256;
    std::vector<GroupState> groups(1);
    size_t unkeptDepth = 0;
    ColorTable colors;
    int skipAfterUnicode = 1;
    int pendingSkip = 0;  // stand-in characters still to drop after a \uN
    auto state = [&]() -> GroupState& { return groups.back(); };
    auto emit = [&](char c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (state().hidden) return;
        RtfRun format = state().format;
        format.color = colors.at(state().colorIndex);
        std::vector<RtfRun>& runs = out.back().runs;
        if (runs.empty() || !runs.back().sameFormat(format)) runs.push_back(std::move(format));
        runs.back().text += c;
    };
    auto endParagraph = [&] {
        if (state().hidden) return;
        out.back().align = state().align;
        out.emplace_back();
    };
    size_t i = 0;
    bool groupStart = false;  // the previous token opened a group
    while (i < rtf.size()) {
        const char c = rtf[i];
        const bool atGroupStart = groupStart;
        groupStart = false;
        if (c == '{') {
            // Groups nested deeper than any text needs share their parent's state.
            if (groups.size() < kMaxDepth) {
                GroupState inner = state();
                inner.colorTable = false;
                groups.push_back(std::move(inner));
            } else {
                ++unkeptDepth;
            }
            groupStart = true;
            ++i;
        } else if (c == '}') {
            if (unkeptDepth > 0)
                --unkeptDepth;
            else if (groups.size() > 1)
                groups.pop_back();
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else if (c != '\\') {
            if (state().colorTable && c == ';') colors.close();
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
                if (atGroupStart) state().hidden = true;
            } else if (n == '~') {
                emit(' ');
            } else if (n == '\\' || n == '{' || n == '}') {
                emit(n);
            } else if (n == '\n' || n == '\r') {
                endParagraph();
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
            // A toggle without a number, or with one other than 0, turns its format on.
            const bool on = !hasNumber || number != 0;
            RtfRun& format = state().format;
            if (word == "par" || word == "sect" || word == "page") {
                endParagraph();
            } else if (word == "line") {
                emit('\n');
            } else if (word == "tab") {
                emit('\t');
            } else if (word == "uc" && hasNumber) {
                skipAfterUnicode = std::clamp(number, 0, 8);
            } else if (word == "u" && hasNumber) {
                const int code = number < 0 ? number + 65536 : number;
                emit(code >= 0 && code < 256 ? static_cast<char>(code) : '?');
                pendingSkip = skipAfterUnicode;
            } else if (word == "b") {
                format.bold = on;
            } else if (word == "i") {
                format.italic = on;
            } else if (isUnderline(word)) {
                format.underline = on;
            } else if (word == "ulnone") {
                format.underline = false;
            } else if (word == "fs") {
                // Sizes beyond what a text box can show are taken as its own size.
                format.halfPoints = hasNumber && number > 0 && number <= 3276 ? number : 0;
            } else if (word == "cf") {
                state().colorIndex = hasNumber ? number : 0;
            } else if (word == "plain") {
                format = RtfRun{};
                state().colorIndex = 0;
            } else if (word == "pard") {
                state().align = RtfParagraph::Align::Centre;
            } else if (word == "ql") {
                state().align = RtfParagraph::Align::Left;
            } else if (word == "qc") {
                state().align = RtfParagraph::Align::Centre;
            } else if (word == "qr") {
                state().align = RtfParagraph::Align::Right;
            } else if (word == "qj") {
                state().align = RtfParagraph::Align::Justify;
            } else if (state().colorTable && hasNumber && (word == "red" || word == "green" || word == "blue")) {
                const int v = std::clamp(number, 0, 255);
                (word == "red" ? colors.red : word == "green" ? colors.green : colors.blue) = v;
                colors.any = true;
            } else if (atGroupStart && word == "colortbl") {
                state().hidden = true;
                state().colorTable = true;
            } else if (atGroupStart && isHiddenDestination(word)) {
                state().hidden = true;
            }
        }
    }
    // The text after the last paragraph mark is a paragraph of its own; an empty one is not.
    out.back().align = state().align;
    if (out.size() > 1 && out.back().runs.empty()) out.pop_back();
    return out;
}

std::string rtfToText(std::string_view rtf) {
    std::string out;
    const std::vector<RtfParagraph> paragraphs = readRtf(rtf);
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        if (p > 0) out += '\n';
        for (const RtfRun& r : paragraphs[p].runs) out += r.text;
    }
    return out;
}

namespace {

// Escaped text with its web and mail addresses as links.
void appendLinked(std::string& out, std::string_view plain) {
    size_t i = 0;
    size_t textStart = 0;
    while (i < plain.size()) {
        const bool wordStart = i == 0 || std::isspace(static_cast<unsigned char>(plain[i - 1])) ||
                               plain[i - 1] == '(' || plain[i - 1] == '<' || plain[i - 1] == '"';
        bool isLink = false;
        if (wordStart)
            for (std::string_view s : linkStarts)
                isLink = isLink || flash::startsWithIgnoreAsciiCase(plain.substr(i), s);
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
        appendEscaped(out, plain.substr(textStart, i - textStart));
        const std::string_view address = plain.substr(i, end - i);
        out += "<a href=\"";
        if (flash::startsWithIgnoreAsciiCase(address, "www.")) out += "http://";
        appendEscaped(out, address);
        out += "\">";
        appendEscaped(out, address);
        out += "</a>";
        i = textStart = std::max(end, i + 1);
    }
    appendEscaped(out, plain.substr(textStart));
}

const char* alignName(RtfParagraph::Align a) {
    switch (a) {
        case RtfParagraph::Align::Left: return "left";
        case RtfParagraph::Align::Right: return "right";
        case RtfParagraph::Align::Justify: return "justify";
        case RtfParagraph::Align::Centre: break;
    }
    return "center";
}

std::string hexColor(int32_t rgb) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (int shift = 20; shift >= 0; shift -= 4) out += digits[(rgb >> shift) & 0xF];
    return out;
}

std::string runStyle(const RtfRun& r) {
    std::string style;
    if (r.bold) style += "font-weight:bold;";
    if (r.italic) style += "font-style:italic;";
    if (r.underline) style += "text-decoration:underline;";
    if (r.halfPoints > 0)
        style += "font-size:" + std::to_string(r.halfPoints / 2) + (r.halfPoints % 2 ? ".5" : "") + "pt;";
    if (r.color >= 0) style += "color:" + hexColor(r.color) + ";";
    return style;
}

}  // namespace

std::string textBoxHtml(std::string_view text) {
    if (!flash::startsWithIgnoreAsciiCase(text, "{\\rtf")) {
        std::string out = "<div align=\"center\">";
        appendLinked(out, text);
        out += "</div>";
        return out;
    }
    std::string out;
    for (const RtfParagraph& p : readRtf(text)) {
        // Tabs and runs of blanks show as the writer typed them.
        out += "<p align=\"";
        out += alignName(p.align);
        out += "\" style=\"margin:0;white-space:pre-wrap\">";
        // An empty paragraph still takes its line.
        if (p.runs.empty()) out += "<br>";
        for (const RtfRun& r : p.runs) {
            const std::string style = runStyle(r);
            if (!style.empty()) out += "<span style=\"" + style + "\">";
            appendLinked(out, r.text);
            if (!style.empty()) out += "</span>";
        }
        out += "</p>";
    }
    return out;
}

bool isOpenableLink(std::string_view address) {
    for (std::string_view scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (flash::startsWithIgnoreAsciiCase(address, scheme)) return true;
    return false;
}

}  // namespace saverstub
