#pragma once
// The e-mail that carries a generated movie: addresses, the HTML page that shows the movie by
// its Content-ID with the sender's comment around it, and the MIME message itself. Plain text
// in, plain text out; the SMTP transfer is kvmailsender's.
//
// Addresses and the file name come from the user and the file system: they are checked or
// encoded so that none of them can end a header line or add one.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class kveffectdata;

namespace kvmail {

// The Content-ID of the movie part, the same in every message; the page addresses it as "cid:".
inline constexpr std::string_view movieContentId = "velumomovie";

// A plain address "local@domain": letters, digits and the other atom characters of the mail
// standard in dot-separated runs, a domain of such runs or a bracketed literal, at most 254
// characters. Anything else (blanks, control characters, "<", ",", quotes, a missing part) is
// malformed and gives none.
std::optional<std::string> parseAddress(std::string_view text);

// The recipients field as the dialog reads it: split at ";" and blanks, empty pieces vanishing.
std::vector<std::string> recipientTokens(std::string_view field);

enum class placement { right, left, upper, bottom };

// The table around the movie's cell, with the comment in a 200-pixel cell of its own.
struct commentlayout {
    std::string prefix;
    std::string suffix;
};
commentlayout layoutComment(std::string_view comment, placement where);

// The embedding values of a generated movie, read from its effect data's HTML store (the
// colour from the generated store when the HTML store has none). A missing value is written
// "null"; quality and mode become "high" and "opaque" only when missing or empty.
struct movievalues {
    std::string width, height, quality, mode, colour;
};
movievalues movieValues(const kveffectdata& data);

// The HTML part's text.
std::string moviePage(const commentlayout& layout, const movievalues& values);

// The content type offered for a file name (".swf" in any case is the movie's own type).
std::string contentTypeFor(std::string_view filename);

// One multipart/related message: the movie (base64, carrying the Content-ID) then the page
// (quoted-printable windows-1252, the root part). Addresses must have passed parseAddress; the
// subject must hold no control character. `date` is seconds since 1970, written in UTC.
struct message {
    std::string from;
    std::string to;
    std::string subject;
    std::time_t date = 0;
    std::string messageid;  // without angle brackets
    std::string filename;   // without folder
    std::string movie;      // the file's bytes
    std::string page;       // the HTML part's text
};
std::string compose(const message& m);

// Building blocks, exposed for their tests.
std::string base64(std::string_view bytes);
std::string quotedPrintable(std::string_view text);
// A header parameter (name="value", or the name*= form of RFC 2231 for anything but plain
// printable ASCII without quotes and backslashes).
std::string headerParameter(std::string_view name, std::string_view value);
std::string rfc5322Date(std::time_t t);

}  // namespace kvmail
