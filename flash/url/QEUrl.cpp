/*
 * Parses query-string parameters, picks the data-source type for a text by its prefix, and
 * percent-decodes or redacts text. newUrl checks the fgjdbc and fgprov prefixes case-sensitively
 * and yields null for fgftp. It then tries URLUrl and finally treats the text as a file path.
 * redact hides the values of password-like keys, whether their separators are plain or %-encoded.
 */
#include "flash/url/QEUrl.h"

#include <stdexcept>

#include "flash/url/FileUrl.h"
#include "flash/url/JDBCUrl.h"
#include "flash/url/ProvUrl.h"
#include "flash/url/URLUrl.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

bool startsWithIgnoreCase(std::string_view text, std::size_t at, std::string_view word) {
    return startsWithIgnoreAsciiCase(text.substr(at), word);
}

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<QEUrl::Parameters> QEUrl::parse(std::string_view text) { return parseQuery(text); }

std::optional<QEUrl::Parameters> QEUrl::parseQuery(std::string_view text) {
    std::size_t q = text.find('?');
    // Text without a '?' fails rather than giving an empty map.
    if (q == std::string_view::npos) return std::nullopt;
    Parameters parms;
    std::string_view rest = text.substr(q + 1);
    while (!rest.empty()) {
        std::size_t amp = rest.find('&');
        std::string_view piece = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        // Empty pieces, as in "a=1&&b=2", are skipped.
        if (piece.empty()) continue;
        std::size_t eq = piece.find('=');
        // A single piece without '=' rejects the whole text.
        if (eq == std::string_view::npos) return std::nullopt;
        // The piece splits at the first '=', so "q=a=b" maps q to "a=b"; a repeated key keeps its
        // last value, and nothing is decoded here.
        parms.insert_or_assign(std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1)));
    }
    return parms;
}

std::optional<std::string> QEUrl::getParameter(std::string_view) { return std::nullopt; }

std::shared_ptr<QEUrl> QEUrl::newUrl(std::string_view text, std::optional<std::string_view> movieFolder) {
    if (text.starts_with("fgjdbc:///")) return std::make_shared<JDBCUrl>(text);
    if (text.starts_with("fgprov:///")) return std::make_shared<ProvUrl>(text);
    if (text.starts_with("fgftp:///")) return nullptr;
    if (URLUrl::isSupported(text)) return std::make_shared<URLUrl>(std::string(text));
    return std::make_shared<FileUrl>(text, movieFolder);
}

std::string QEUrl::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both hex digits must exist: a trailing "%2" or "%zz" throws, while "%20" becomes a
            // space.
            int hi = i + 2 < text.size() ? Util::hexValue(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? Util::hexValue(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) throw std::invalid_argument("Illegal hex characters in escape (%) pattern");
            out.push_back(static_cast<char>(hi << 4 | lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string QEUrl::redact(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // A key starts the text, follows a non-alphanumeric character or a %-escape.
        bool atWordStart = i == 0 || !isAlnum(text[i - 1]) || (i >= 3 && text[i - 3] == '%');
        std::size_t keyEnd = 0;
        if (atWordStart) {
            for (std::string_view key : {"password", "passwd", "pwd"}) {
                // Keys match case-insensitively, so "PWD=" is hidden too, but "mypassword=" is
                // not, being inside a word.
                if (!startsWithIgnoreCase(text, i, key)) continue;
                std::size_t after = i + key.size();
                if (after < text.size() && text[after] == '=') {
                    keyEnd = after + 1;
                } else if (startsWithIgnoreCase(text, after, "%3d")) {
                    keyEnd = after + 3;
                }
                // The first matching key decides; if neither '=' nor "%3d" follows it, the
                // character is copied as ordinary text.
                break;
            }
        }
        if (!keyEnd) {
            out.push_back(text[i++]);
            continue;
        }
        // Example: "user=a;password=abc;x" becomes "user=a;password=****;x".
        out.append(text.substr(i, keyEnd - i)).append("****");
        i = keyEnd;
        // The value ends at the next parameter separator, plain or %-encoded.
        while (i < text.size() && text[i] != '&' && text[i] != ';' && !startsWithIgnoreCase(text, i, "%26") &&
               !startsWithIgnoreCase(text, i, "%3b")) {
            ++i;
        }
    }
    return out;
}

}  // namespace flash
