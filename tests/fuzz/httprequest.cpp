// Any bytes a local program sends the page server: the head parse ends, takes no more than the
// cap, and what it lets through is a request of the shape the server counts on (a token method,
// an origin-form target of visible ASCII, HTTP/1.0 or 1.1), the same whatever follows the head
// and never before the head is whole; a head still waited on has only CR LF line ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/model/kvhttprequest.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool same(const kvhttprequest& a, const kvhttprequest& b) {
    return a.method == b.method && a.target == b.target && a.path == b.path && a.version == b.version &&
           a.host == b.host && a.cookies == b.cookies && a.keepalive == b.keepalive && a.origin == b.origin &&
           a.fetchsite == b.fetchsite && a.fetchmode == b.fetchmode && a.fetchdest == b.fetchdest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const kvhttprequest::result r = kvhttprequest::parse(bytes);
    switch (r.outcome) {
        case kvhttprequest::state::incomplete:
            check(size < kvhttprequest::maxhead && bytes.find("\r\n\r\n") == std::string_view::npos);
            // Every line end so far is CR LF: one of another kind is answered at once.
            for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1))
                check(at > 0 && bytes[at - 1] == '\r');
            for (std::size_t at = bytes.find('\r'); at != std::string_view::npos; at = bytes.find('\r', at + 1))
                check(at + 1 == size || bytes[at + 1] == '\n');
            break;
        case kvhttprequest::state::refused:
            check(r.status == 400 || r.status == 413 || r.status == 414 || r.status == 431 || r.status == 505);
            break;
        case kvhttprequest::state::complete: {
            const kvhttprequest& q = r.request;
            check(r.length <= size && r.length <= kvhttprequest::maxhead);
            check(bytes.substr(0, r.length).ends_with("\r\n\r\n"));
            check(bytes.substr(0, r.length).find("\r\n\r\n") == r.length - 4);
            check(!q.method.empty() && q.method.find_first_of(" \t\r\n:/") == std::string::npos);
            check(q.version == "HTTP/1.0" || q.version == "HTTP/1.1");
            check(q.target.starts_with('/') && q.target.starts_with(q.path));
            for (char c : q.target) check(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F);
            if (q.host) check(q.host->find_first_of("\r\n") == std::string::npos);
            // The head alone gives the same request; one byte less of it is not yet a request.
            const kvhttprequest::result alone = kvhttprequest::parse(bytes.substr(0, r.length));
            check(alone.outcome == kvhttprequest::state::complete && alone.length == r.length &&
                  same(alone.request, q));
            check(kvhttprequest::parse(bytes.substr(0, r.length - 1)).outcome == kvhttprequest::state::incomplete);
            break;
        }
    }
    (void)kvhttprequest::carries(bytes, "kvpage8080", "0123456789abcdef0123456789abcdef");
    return 0;
}
