#pragma once
// The head of an HTTP request as a client sends it to the page server, read from bytes alone:
// whatever the bytes, the answer is a request, a need for more bytes, or the status that refuses
// them. The server keeps its sockets and timers apart from this, so that a table test and a fuzz
// target reach every rule the server goes by.
//
// The parse is strict where a lenient one could be read two ways by two programs (a proxy, a
// browser and this server): one request line of exactly three parts, versions 1.0 and 1.1 only,
// header names without blanks before the colon, no folded lines, CR LF line ends and no control
// characters. No request the server answers has a body, so any announced body refuses it. A line
// end of another kind (a bare LF, which some clients send, or a bare CR) is refused as soon as it
// arrives, rather than waited on for a CR LF that never comes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct kvhttprequest {
    // A head (the request line, the headers and the blank line after them) longer than this is
    // refused before the rest is read.
    static constexpr std::size_t maxhead = 8192;

    std::string method;
    std::string target;   // the origin form: begins with "/", visible ASCII only
    std::string path;     // the target up to its "?"
    std::string version;  // "HTTP/1.0" or "HTTP/1.1"
    // The one Host header's value; none when there is none or more than one.
    std::optional<std::string> host;
    // Every Cookie header's value, joined with "; ".
    std::string cookies;
    // What a browser says of where the request comes from and what for: the Origin header and
    // the fetch metadata Sec-Fetch-Site, Sec-Fetch-Mode and Sec-Fetch-Dest. None when the client
    // sent none (an older browser, another program); a header sent more than once gives its
    // values joined with ", ", which is no value a browser sends alone.
    std::optional<std::string> origin, fetchsite, fetchmode, fetchdest;
    // Whether the client keeps the connection for another request after this one.
    bool keepalive = false;

    enum class state { incomplete, complete, refused };
    struct result;

    // The first request head at the start of `bytes`.
    static result parse(std::string_view bytes);

    // Whether any cookie `name` in a Cookie header's text has the value `value`. A browser sends
    // every cookie of that name it holds for the address, those with the longest path first, and
    // cookies ignore ports: another server of this host can add its own of the same name.
    static bool carries(std::string_view cookies, std::string_view name, std::string_view value);
};

struct kvhttprequest::result {
    state outcome = state::incomplete;
    // For a refusal: 400 (a malformed head), 413 (a body), 414 (no end to the request line), 431 (no end to
    // the headers) or 505 (another version of HTTP).
    int status = 0;
    // For a request: the bytes its head took, the blank line included.
    std::size_t length = 0;
    kvhttprequest request;
};
