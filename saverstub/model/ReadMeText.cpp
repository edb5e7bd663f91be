#include "saverstub/model/ReadMeText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <optional>
#include <vector>

#include "flash/util/CaseFolding.h"

namespace saverstub {

const std::string tooLargeTextMessage =
    "This text is too large to show: a screen saver's read-me or About text may hold at most " +
    std::to_string(kMaxPackageTextBytes >> 20) + " MB (" + std::to_string(kMaxPackageTextBytes) + " bytes).";
const std::string tooManyParagraphsMessage = "The rest of this text is not shown: a screen saver shows at most " +
                                             std::to_string(kMaxParagraphs) + " paragraphs of a text.";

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

// The paragraphs of the document, reading no further once more than `limit` are certain: then
// the last one is an empty paragraph that has just begun.
std::vector<RtfParagraph> readRtfParagraphs(std::string_view rtf, std::size_t limit) {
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
        // A 0 would end the text early wherever it is taken for a C string.
        if (state().hidden || c == '\0') return;
        const RtfRun& format = state().format;
        const int32_t color = colors.at(state().colorIndex);
        std::vector<RtfRun>& runs = out.back().runs;
        const bool same = !runs.empty() && runs.back().bold == format.bold && runs.back().italic == format.italic &&
                          runs.back().underline == format.underline && runs.back().halfPoints == format.halfPoints &&
                          runs.back().color == color;
        if (!same && (runs.empty() || runs.size() < kMaxRunsPerParagraph)) {
            runs.push_back(format);
            runs.back().color = color;
        }
        runs.back().text += c;
    };
    auto endParagraph = [&] {
        if (state().hidden) return;
        out.back().align = state().align;
        out.emplace_back();
    };
    size_t i = 0;
    bool groupStart = false;  // the previous token opened a group
    while (i < rtf.size() && out.size() - 1 <= limit) {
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

}  // namespace

std::vector<RtfParagraph> readRtf(std::string_view rtf) { return readRtfParagraphs(rtf, SIZE_MAX); }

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

// The run's text cut into pieces at its web and mail addresses, each address a piece with its
// link. Past `room` pieces in all, the rest of the text stays one piece without links.
void splitLinks(const RtfRun& run, std::vector<RtfRun>& out, std::size_t room) {
    const std::string_view plain = run.text;
    const auto piece = [&](std::string_view text, std::string_view link) {
        if (text.empty()) return;
        RtfRun p{.text = std::string(text),
                 .bold = run.bold,
                 .italic = run.italic,
                 .underline = run.underline,
                 .halfPoints = run.halfPoints,
                 .color = run.color};
        p.link = std::string(link);
        if (flash::startsWithIgnoreAsciiCase(link, "www.")) p.link.insert(0, "http://");
        out.push_back(std::move(p));
    };
    size_t i = 0;
    size_t textStart = 0;
    // An address takes two pieces: itself and the text before it.
    while (i < plain.size() && out.size() + 3 <= room) {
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
        piece(plain.substr(textStart, i - textStart), {});
        const std::string_view address = plain.substr(i, end - i);
        piece(address, address);
        i = textStart = std::max(end, i + 1);
    }
    piece(plain.substr(textStart), {});
}

// Paragraphs past the limit give way to a note that the rest is not shown.
void dropExcessParagraphs(std::vector<RtfParagraph>& paragraphs) {
    if (paragraphs.size() <= kMaxParagraphs) return;
    paragraphs.resize(kMaxParagraphs);
    paragraphs.back() = RtfParagraph{.runs = {RtfRun{.text = tooManyParagraphsMessage}}};
}

std::vector<RtfParagraph> withLinks(std::vector<RtfParagraph> paragraphs) {
    dropExcessParagraphs(paragraphs);
    for (RtfParagraph& p : paragraphs) {
        std::vector<RtfRun> runs;
        for (size_t r = 0; r < p.runs.size(); ++r) {
            // Each run still to come keeps a piece of its own.
            const size_t room = kMaxRunsPerParagraph - (p.runs.size() - r - 1);
            splitLinks(p.runs[r], runs, std::max(room, runs.size() + 1));
        }
        p.runs = std::move(runs);
    }
    return paragraphs;
}

// Plain text: a centred paragraph per line, up to one more than kMaxParagraphs.
std::vector<RtfParagraph> plainParagraphs(std::string_view text) {
    std::vector<RtfParagraph> out;
    size_t start = 0;
    while (out.size() <= kMaxParagraphs) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        RtfParagraph& p = out.emplace_back();
        RtfRun run;
        for (char c : line)
            if (c != '\0') run.text += c;
        if (!run.text.empty()) p.runs.push_back(std::move(run));
        if (end == text.size()) break;
        start = end + 1;
    }
    return out;
}

}  // namespace

std::vector<RtfParagraph> textBoxParagraphs(std::string_view text) {
    if (text.size() > kMaxPackageTextBytes) {
        std::vector<RtfParagraph> out(1);
        out[0].runs.push_back(RtfRun{.text = tooLargeTextMessage});
        return out;
    }
    return withLinks(flash::startsWithIgnoreAsciiCase(text, "{\\rtf") ? readRtfParagraphs(text, kMaxParagraphs)
                                                                      : plainParagraphs(text));
}

namespace {

// The text in lower case with its percent escapes decoded until none is left, so that no
// spelling hides a word; nothing when escapes still remain after a few rounds.
std::optional<std::string> decodedLowerCase(std::string_view text) {
    std::string current(text);
    for (int round = 0; round < 8; ++round) {
        std::string next;
        bool decoded = false;
        for (size_t i = 0; i < current.size(); ++i) {
            const int hi = current[i] == '%' && i + 2 < current.size() ? hexValue(current[i + 1]) : -1;
            const int lo = hi >= 0 ? hexValue(current[i + 2]) : -1;
            if (lo >= 0) {
                next += static_cast<char>(hi * 16 + lo);
                i += 2;
                decoded = true;
            } else {
                next += current[i];
            }
        }
        current = std::move(next);
        if (!decoded) return flash::asciiLowerCase(current);
    }
    return std::nullopt;
}

// The fields of a query; some mail programs also take ";" or a second "?" between fields.
std::vector<std::string> queryFields(std::string_view query) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(query.find_first_of("&;?", start), query.size());
        if (end > start) fields.emplace_back(query.substr(start, end - start));
        if (end == query.size()) return fields;
        start = end + 1;
    }
}

// A mail address opens the user's mail program with what the address asks for. Mail programs
// attach files named by parameters such as "attach" or "attachment"; a link may only fill in
// the recipients, the subject and the text.
bool isHarmlessMailAddress(std::string_view address) {
    const std::optional<std::string> text = decodedLowerCase(address);
    if (!text || text->find("attach") != std::string::npos) return false;
    const size_t query = text->find('?');
    if (query == std::string::npos) return true;
    static const std::string_view allowed[] = {"to", "cc", "bcc", "subject", "body"};
    for (const std::string& field : queryFields(std::string_view(*text).substr(query + 1))) {
        const std::string_view name = std::string_view(field).substr(0, field.find('='));
        if (std::find(std::begin(allowed), std::end(allowed), name) == std::end(allowed)) return false;
    }
    return true;
}

}  // namespace

bool isOpenableLink(std::string_view address) {
    for (std::string_view scheme : {"http://", "https://", "ftp://"})
        if (flash::startsWithIgnoreAsciiCase(address, scheme)) return true;
    return flash::startsWithIgnoreAsciiCase(address, "mailto:") && isHarmlessMailAddress(address.substr(7));
}

}  // namespace saverstub
