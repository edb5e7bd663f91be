/*
 * Builds the e-mail that carries a generated movie: it checks addresses, splits the recipients
 * field, puts the sender's comment in a table around the movie, writes the page that embeds the
 * movie, and assembles the multipart/related MIME text. A caller passes movieValues and a
 * layoutComment result to moviePage, then hands that page to compose. compose links the two parts
 * through movieContentId: the movie part carries it as its Content-ID, and the page refers to it
 * as "cid:". No state is shared between calls.
 */
#include "shell/model/kvmail.h"

#include <array>
#include <stdexcept>

#include "editor/model/kvhtmlpage.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/Util.h"
#include "generator/kveffectdata.h"
#include "generator/kvhtmlescape.h"
#include "generator/kvutil.h"

namespace kvmail {

namespace {

// Every line end written here, in headers, bodies and boundaries, is CR LF, as the mail standard
// requires.
constexpr std::string_view crlf = "\r\n";

// The atom characters: ASCII letters, digits and the listed symbols. Any byte above 127 fails both
// tests, and "@", blanks, quotes, "<" and "," are not in the list.
bool isAtext(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Runs of atom characters separated by single dots, none at either end.
bool isDotAtom(std::string_view s) {
    // An empty part, or a dot at either end, fails at once: "a.b" passes, while ".a" and "a." do
    // not.
    if (s.empty() || s.front() == '.' || s.back() == '.') return false;
    char previous = 0;
    for (char c : s) {
        if (c == '.') {
            // Two dots in a row ("a..b") fail. A leading dot was already refused above, so the
            // starting value of `previous` never decides anything.
            if (previous == '.') return false;
        } else if (!isAtext(static_cast<unsigned char>(c))) {
            return false;
        }
        previous = c;
    }
    return true;
}

bool isDomain(std::string_view s) {
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
        // A literal: printable characters without brackets or backslashes.
        for (char c : s.substr(1, s.size() - 2)) {
            const auto u = static_cast<unsigned char>(c);
            if (u <= 32 || u >= 127 || c == '[' || c == ']' || c == '\\') return false;
        }
        // "[]" has nothing inside, so the loop sees no character and it fails here.
        return s.size() > 2;
    }
    return isDotAtom(s);
}

// Blank (32) through tilde (126); headerParameter uses it to choose the plain quoted form.
bool printableAscii(unsigned char c) { return c >= 32 && c < 127; }

}  // namespace

std::optional<std::string> parseAddress(std::string_view text) {
    // Control characters anywhere (a CR or LF above all) make the address malformed before any
    // trimming could hide them; then only surrounding blanks may go.
    for (char c : text)
        if (kvutil::isControlChar(static_cast<unsigned char>(c)) || c == '\t') return std::nullopt;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // The 254 limit is counted after trimming, so blanks around an address do not count against
    // it.
    if (text.size() > 254) return std::nullopt;
    // The split is at the last "@", so "a@b@c" gives the local part "a@b", which isDotAtom refuses
    // because "@" is no atom character.
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    if (!isDotAtom(text.substr(0, at)) || !isDomain(text.substr(at + 1))) return std::nullopt;
    // The result is the trimmed input itself, with nothing rewritten or lower-cased.
    return std::string(text);
}

// Appends ";" to the field, trims the result, and splits it at ";" and blanks with
// kvutil::tokenize.
std::vector<std::string> recipientTokens(std::string_view field) {
    std::string text(field);
    text += ';';
    return kvutil::tokenize(flash::Util::trim(text), "; ");
}

// moviePage writes the movie's cell between prefix and suffix. The comment cell goes before or
// after it in the same row (left, right), or into a row of its own above or below. For upper, the
// prefix ends "<TD width=\"200\">comment</TD></TR><TR>", so the movie cell opens the second row.
// The comment passes through kvhtmlescape::escaped; moviePage inserts prefix and suffix as they
// are.
commentlayout layoutComment(std::string_view comment, placement where) {
    commentlayout t{"<TABLE border=\"0\"><TR>", "</TR></TABLE>"};
    const std::string cell = "<TD width=\"200\">" + kvhtmlescape::escaped(comment) + "</TD>";
    switch (where) {
        case placement::right: t.suffix = cell + t.suffix; break;
        case placement::left: t.prefix += cell; break;
        case placement::upper: t.prefix += cell + "</TR><TR>"; break;
        case placement::bottom: t.suffix = "</TR><TR>" + cell + t.suffix; break;
    }
    return t;
}

movievalues movieValues(const kveffectdata& data) {
    // orNull writes a missing value as "null" but keeps an empty one empty; orDefault below
    // replaces both missing and empty values.
    const auto orNull = [](const std::optional<std::string>& v) { return v.value_or("null"); };
    const auto orDefault = [](const std::optional<std::string>& v, const char* fallback) {
        return v && !v->empty() ? *v : std::string(fallback);
    };
    std::optional<std::string> colour = data.getHTMLParameter("backgroundcolor");
    // The generated store is consulted only when the HTML store has no colour at all; an empty
    // HTML colour is kept.
    if (!colour) colour = data.getGeneratedParameter("backgroundcolor");
    return {orNull(data.getHTMLParameter("width")), orNull(data.getHTMLParameter("height")),
            orDefault(data.getHTMLParameter("quality"), "high"), orDefault(data.getHTMLParameter("mode"), "opaque"),
            orNull(colour)};
}

// Every value is escaped before it enters an attribute. The page is a single cell, as wide as the
// movie, holding an OBJECT with PARAMs and an EMBED inside it, both naming the movie part by
// "cid:". Because the layout strings are not escaped again here, they are expected to arrive
// already escaped from layoutComment.
std::string moviePage(const commentlayout& layout, const movievalues& values) {
    // The values come from the movie's effect data, which arrives from outside.
    const movievalues v{kvhtmlescape::escaped(values.width), kvhtmlescape::escaped(values.height),
                        kvhtmlescape::escaped(values.quality), kvhtmlescape::escaped(values.mode),
                        kvhtmlescape::escaped(values.colour)};
    const std::string cid = "cid:" + std::string(movieContentId);
    std::string t = "<HTML>\r\n<BODY>\r\n" + layout.prefix + "<TD width=\"" + v.width + "\">" + std::string(crlf);
    t += "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" codebase=\"" +
         std::string(kvhtmlpage::playerdownloadsite) +
         "/pub/shockwave/cabs/flash/swflash.cab#version=5,0,0,0\" WIDTH=\"" + v.width + "\" HEIGHT=\"" + v.height +
         "\">" + std::string(crlf);
    t += "<PARAM NAME=movie VALUE=\"" + cid + "\">" + std::string(crlf);
    t += "<PARAM NAME=quality VALUE=\"" + v.quality + "\">" + std::string(crlf);
    t += "<PARAM NAME=wmode VALUE=\"" + v.mode + "\">" + std::string(crlf);
    // The colour is written after "#", so the stored value has none of its own; a missing colour
    // gives "#null".
    t += "<PARAM NAME=bgcolor VALUE=\"#" + v.colour + "\">" + std::string(crlf);
    t += "<EMBED src=\"" + cid + "\" quality=\"" + v.quality + "\" wmode=\"" + v.mode + "\" bgcolor=\"#" + v.colour +
         "\" WIDTH=\"" + v.width + "\" HEIGHT=\"" + v.height +
         "\" TYPE=\"application/x-shockwave-flash\" PLUGINSPAGE=\"" + std::string(kvhtmlpage::playerpagesite) +
         "/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash\">" + std::string(crlf);
    t += "</EMBED>\r\n</OBJECT>\r\n</TD>" + layout.suffix + "\r\n</BODY></HTML>";
    return t;
}

std::string contentTypeFor(std::string_view filename) {
    // Latin-1 lower-casing makes "MOVIE.SWF" match. Any other name, including one shorter than
    // four characters, gets the generic octet-stream type.
    const std::string lower = flash::latin1LowerCase(filename);
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".swf") == 0) return "application/x-shockwave-flash";
    return "application/octet-stream";
}

// Each 3 bytes become 4 digits; a final group of 1 or 2 bytes is padded with zero bits and ends in
// "==" or "=". The output always ends with CR LF, even for empty input.
std::string base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // About 4 digits per 3 bytes, plus 2 for each CR LF after 57 input bytes, plus room for a
    // padded last group and the final CR LF.
    out.reserve(bytes.size() / 3 * 4 + bytes.size() / 57 * 2 + 8);
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        // Missing bytes of a short group count as zero. For "M" (77) with n = 1, v is 77 << 16:
        // digit 19 gives 'T', digit 16 gives 'Q', then "==", so the result is "TQ==".
        for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += n > 1 ? digits[(v >> 6) & 63] : '=';
        out += n > 2 ? digits[v & 63] : '=';
        column += 4;
        // A line holds 76 digits, which is 19 groups or 57 bytes. The i + 3 test keeps an input of
        // an exact multiple of 57 bytes from getting a break just before the final CR LF.
        if (column == 76 && i + 3 < bytes.size()) {
            out += crlf;
            column = 0;
        }
    }
    out += crlf;
    return out;
}

// Printable ASCII other than "=", plus blank and tab, is copied as is. Every other byte becomes
// "=" and two uppercase hex digits, so a lone CR or LF is written "=0D" or "=0A". Only a CR LF
// pair in the input is a hard line break.
std::string quotedPrintable(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    std::string line;  // the encoded line being built, at most 76 characters
    const auto put = [&](std::string_view piece) {
        // A soft break keeps every line within 76 characters, its "=" included.
        if (line.size() + piece.size() > 75) {
            out += line;
            out += "=\r\n";
            line.clear();
        }
        line += piece;
    };
    // Transport may drop a blank or tab at a line's end, so the last one before a hard break
    // (or the end) is written encoded.
    const auto encodeTrailingBlank = [&] {
        // A trailing blank becomes "=20" and a trailing tab "=09"; put may insert a soft break
        // before the code if the line is full.
        if (line.empty() || (line.back() != ' ' && line.back() != '\t')) return;
        const auto last = static_cast<unsigned char>(line.back());
        line.pop_back();
        const char enc[3] = {'=', hex[last >> 4], hex[last & 15]};
        put(std::string_view(enc, 3));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            encodeTrailingBlank();
            out += line;
            out += crlf;
            line.clear();
            ++i;
            continue;
        }
        const bool literal = (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
        if (literal) {
            const char one = static_cast<char>(c);
            put(std::string_view(&one, 1));
        } else {
            const char enc[3] = {'=', hex[c >> 4], hex[c & 15]};
            put(std::string_view(enc, 3));
        }
    }
    // The last line gets no CR LF here; compose writes its own before the closing boundary.
    encodeTrailingBlank();
    out += line;
    return out;
}

// Plain printable ASCII, blanks included, is quoted as it stands, so "a b" gives name="a b".
// Anything else uses the extended form with an empty language, and each byte outside the attribute
// characters is percent-encoded: "a\"b" gives name*=windows-1252''a%22b. Bytes are not converted;
// they are declared as windows-1252 as they are.
std::string headerParameter(std::string_view name, std::string_view value) {
    bool plain = true;
    for (char c : value)
        if (!printableAscii(static_cast<unsigned char>(c)) || c == '"' || c == '\\') plain = false;
    if (plain) return std::string(name) + "=\"" + std::string(value) + "\"";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = std::string(name) + "*=windows-1252''";
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("!#$&+-.^_`|~").find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string rfc5322Date(std::time_t t) {
    static constexpr std::array<const char*, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    // gmtime_r converts to UTC, which is why the zone is always written "+0000".
    gmtime_r(&t, &tm);
    // Hours, minutes and seconds always get two digits ("09:03:07"); the day of the month uses
    // to_string and so has no leading zero.
    const auto two = [](int n) {
        return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
    };
    return std::string(days[static_cast<std::size_t>(tm.tm_wday)]) + ", " + std::to_string(tm.tm_mday) + " " +
           months[static_cast<std::size_t>(tm.tm_mon)] + " " + std::to_string(tm.tm_year + 1900) + " " +
           two(tm.tm_hour) + ":" + two(tm.tm_min) + ":" + two(tm.tm_sec) + " +0000";
}

std::string compose(const message& m) {
    // Only these four values are checked; a control character or tab throws invalid_argument. The
    // date is formatted here, and the file name goes only through headerParameter, which
    // percent-encodes such bytes.
    for (const std::string* value : {&m.from, &m.to, &m.subject, &m.messageid})
        for (char c : *value)
            if (kvutil::isControlChar(static_cast<unsigned char>(c)) || c == '\t')
                throw std::invalid_argument("a header value holds a control character");
    // "=_" cannot occur in base64 or quoted-printable text, so the boundary never meets the parts.
    const std::string boundary = "----=_velumo_part";
    // The root part's Content-ID. The start parameter names it, so a reader opens the page first
    // and resolves its "cid:" reference against the movie part.
    const std::string pageid = "velumopage";
    std::string t;
    t += "Date: " + rfc5322Date(m.date) + std::string(crlf);
    t += "From: " + m.from + std::string(crlf);
    t += "To: " + m.to + std::string(crlf);
    t += "Subject: " + m.subject + std::string(crlf);
    t += "Message-ID: <" + m.messageid + ">" + std::string(crlf);
    t += "MIME-Version: 1.0\r\n";
    // The header continues on a second line that starts with a blank, which mail readers join to
    // the line before it.
    t += "Content-Type: multipart/related; type=\"text/html\"; start=\"<" + pageid + ">\";\r\n boundary=\"" + boundary +
         "\"\r\n\r\n";
    // A preamble that MIME readers skip; only a reader without MIME support shows it.
    t += "This is a multi-part message in MIME format.\r\n";

    // The CR LF before "--" belongs to the delimiter, so the base64 text's own final CR LF leaves
    // a line end inside the part.
    t += "\r\n--" + boundary + std::string(crlf);
    t += "Content-Type: " + contentTypeFor(m.filename) + "; " + headerParameter("name", m.filename) + std::string(crlf);
    t += "Content-Transfer-Encoding: base64\r\n";
    t += "Content-Disposition: inline; " + headerParameter("filename", m.filename) + std::string(crlf);
    t += "Content-ID: <" + std::string(movieContentId) + ">\r\n\r\n";
    t += base64(m.movie);

    t += "\r\n--" + boundary + std::string(crlf);
    t += "Content-Type: text/html; charset=windows-1252\r\n";
    t += "Content-Transfer-Encoding: quoted-printable\r\n";
    t += "Content-ID: <" + pageid + ">\r\n\r\n";
    t += quotedPrintable(m.page);
    // The trailing "--" after the boundary closes the multipart.
    t += "\r\n--" + boundary + "--\r\n";
    return t;
}

}  // namespace kvmail
