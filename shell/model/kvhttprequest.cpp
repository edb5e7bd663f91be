#include "shell/model/kvhttprequest.h"

#include <cstring>

namespace {

bool tokenCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
           (u != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool token(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!tokenCharacter(c)) return false;
    return true;
}

// Bytes a header value may hold: visible characters, blanks, tabs and bytes beyond ASCII.
bool valueText(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7F) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Whether a line in `head` ends in anything but CR LF: a LF without its CR, or a CR followed by
// anything but LF (a CR at the very end may still get its LF).
bool strayLineEnd(std::string_view head) {
    for (std::size_t at = head.find_first_of("\r\n"); at != std::string_view::npos;
         at = head.find_first_of("\r\n", at + 1)) {
        if (head[at] == '\n') return true;
        if (at + 1 < head.size() && head[at + 1] != '\n') return true;
        ++at;  // the LF of this CR LF
    }
    return false;
}

kvhttprequest::result refused(int status) {
    kvhttprequest::result r;
    r.outcome = kvhttprequest::state::refused;
    r.status = status;
    return r;
}

}  // namespace

kvhttprequest::result kvhttprequest::parse(std::string_view bytes) {
    const std::string_view window = bytes.substr(0, maxhead);
    const std::size_t end = window.find("\r\n\r\n");
    if (strayLineEnd(window.substr(0, end == std::string_view::npos ? window.size() : end + 4))) return refused(400);
    if (end == std::string_view::npos) {
        if (bytes.size() < maxhead) return {};
        return refused(window.find('\n') == std::string_view::npos ? 414 : 431);
    }
    // Each line with its CR LF; the blank line that ends the head is not among them.
    std::string_view rest = window.substr(0, end + 2);
    const auto nextLine = [&rest] {
        const std::size_t at = rest.find("\r\n");
        const std::string_view line = rest.substr(0, at);
        rest.remove_prefix(at + 2);
        return line;
    };

    result r;
    kvhttprequest& q = r.request;
    const std::string_view line = nextLine();
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) return refused(400);
    const std::string_view method = line.substr(0, first), target = line.substr(first + 1, second - first - 1),
                           version = line.substr(second + 1);
    if (!token(method) || target.empty() || target.front() != '/') return refused(400);
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return refused(400);
    if (version != "HTTP/1.0" && version != "HTTP/1.1") {
        const bool wellformed = version.size() == 8 && version.substr(0, 5) == "HTTP/" && digit(version[5]) &&
                                version[6] == '.' && digit(version[7]);
        return refused(wellformed ? 505 : 400);
    }
    q.method = method;
    q.target = target;
    q.path = target.substr(0, target.find('?'));
    q.version = version;

    int hosts = 0;
    bool body = false, close = false, keep = false;
    while (!rest.empty()) {
        const std::string_view header = nextLine();
        const std::size_t colon = header.find(':');
        // A line that begins with a blank continues the one before: no longer allowed, and read
        // differently by different programs.
        if (colon == std::string_view::npos || !token(header.substr(0, colon))) return refused(400);
        const std::string_view value = trimmed(header.substr(colon + 1));
        if (!valueText(value)) return refused(400);
        const std::string name = lower(header.substr(0, colon));
        if (name == "host") {
            if (++hosts == 1) q.host = std::string(value);
        } else if (name == "cookie") {
            if (!q.cookies.empty()) q.cookies += "; ";
            q.cookies += value;
        } else if (name == "origin" || name == "sec-fetch-site" || name == "sec-fetch-mode" ||
                   name == "sec-fetch-dest") {
            std::optional<std::string>& field = name == "origin"           ? q.origin
                                                : name == "sec-fetch-site" ? q.fetchsite
                                                : name == "sec-fetch-mode" ? q.fetchmode
                                                                           : q.fetchdest;
            field = field ? *field + ", " + std::string(value) : std::string(value);
        } else if (name == "connection") {
            for (std::string_view list = value; !list.empty();) {
                const std::size_t comma = list.find(',');
                const std::string option = lower(trimmed(list.substr(0, comma)));
                close = close || option == "close";
                keep = keep || option == "keep-alive";
                list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
            }
        } else if (name == "transfer-encoding" || (name == "content-length" && value != "0")) {
            body = true;
        }
    }
    // Two are as good as none: which one a proxy before this server took is unknown.
    if (hosts != 1) q.host.reset();
    // Nothing here needs a body, and one is never read: it would only have to be held.
    if (body) return refused(413);
    q.keepalive = !close && (version == "HTTP/1.1" || keep);
    r.outcome = state::complete;
    r.length = end + 4;
    return r;
}

bool kvhttprequest::carries(std::string_view cookies, std::string_view name, std::string_view value) {
    while (!cookies.empty()) {
        const std::size_t semicolon = cookies.find(';');
        const std::string_view pair = trimmed(cookies.substr(0, semicolon));
        cookies.remove_prefix(semicolon == std::string_view::npos ? cookies.size() : semicolon + 1);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && trimmed(pair.substr(0, equals)) == name &&
            trimmed(pair.substr(equals + 1)) == value)
            return true;
    }
    return false;
}
