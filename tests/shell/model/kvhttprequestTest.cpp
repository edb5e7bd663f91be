/*
 * Tests kvhttprequest::parse on raw request bytes. Each head is reported as complete, still
 * incomplete, or refused with an HTTP status. A complete head yields its path without the query,
 * keep-alive, host, cookies, origin and fetch metadata, and the byte length consumed. carries
 * tells whether a parsed cookie list holds a given name with a given value. Every case is parsed
 * from its bytes alone, with no state kept between calls.
 */
#include "shell/model/kvhttprequest.h"

#include <gtest/gtest.h>

namespace {

using state = kvhttprequest::state;

TEST(kvhttprequest, headsAreReadOrRefusedByTheirBytesAlone) {
    // h is 20 bytes; with the 16-byte request line, "X: " and the closing CR LF CR LF that makes
    // 43 bytes around the filler in the cap cases. So maxhead - 43 fillers give a head of exactly
    // maxhead bytes, which is accepted, and one more byte is refused with 431.
    const std::string h = "Host: 127.0.0.1:80\r\n";
    struct Case {
        std::string bytes;
        state outcome;
        int status;  // for a refusal
        const char* path = "";
        // HTTP/1.1 keeps the connection alive by default and 1.0 does not unless Connection asks
        // for it; a Connection list that also holds close turns it off.
        bool keepalive = false;
    } cases[] = {
        {"GET /a/b.html?x=1 HTTP/1.1\r\n" + h + "\r\n", state::complete, 0, "/a/b.html", true},
        {"HEAD / HTTP/1.0\r\n" + h + "\r\n", state::complete, 0, "/", false},
        {"GET / HTTP/1.0\r\n" + h + "Connection: Keep-Alive\r\n\r\n", state::complete, 0, "/", true},
        {"GET / HTTP/1.1\r\n" + h + "Connection: keep-alive, close\r\n\r\n", state::complete, 0, "/", false},
        {"GET / HTTP/1.1\r\n" + h + "Content-Length: 0\r\n\r\n", state::complete, 0, "/", true},
        // Only the first of pipelined requests; the rest waits.
        {"GET /1 HTTP/1.1\r\n" + h + "\r\nGET /2 HTTP/1.1\r\n", state::complete, 0, "/1", true},
        {"GET / HTTP/1.1\r\n" + h, state::incomplete, 0},
        {"GET / HTTP/1.1\r", state::incomplete, 0},
        {"", state::incomplete, 0},
        // Line ends other than CR LF, refused as soon as they come rather than waited on.
        {"GET / HTTP/1.1\nHost: 127.0.0.1:80\n\n", state::refused, 400},
        {"GET / HTTP/1.1\n", state::refused, 400},
        {"GET / HTTP/1.1\r\n" + h + "\n\n", state::refused, 400},
        {"GET / HTTP/1.1\r\n" + h + "\n", state::refused, 400},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:80\n\r\n", state::refused, 400},
        {"GET / HTTP/1.1\r\r\n" + h + "\r\n", state::refused, 400},
        {"GET / HTTP/1.1\rX", state::refused, 400},
        // Other versions.
        {"GET / HTTP/1.9\r\n" + h + "\r\n", state::refused, 505},
        {"GET / HTTP/2.0\r\n" + h + "\r\n", state::refused, 505},
        {"GET / HTTP/0.9\r\n" + h + "\r\n", state::refused, 505},
        {"GET / HTTP/1.10\r\n" + h + "\r\n", state::refused, 400},
        {"GET / http/1.1\r\n" + h + "\r\n", state::refused, 400},
        {"GET / HTTP/1.1 \r\n" + h + "\r\n", state::refused, 400},
        // A request line of other than three parts, or parts of another shape.
        {"GET  / HTTP/1.1\r\n" + h + "\r\n", state::refused, 400},
        {"GET /\r\n" + h + "\r\n", state::refused, 400},
        {" GET / HTTP/1.1\r\n" + h + "\r\n", state::refused, 400},
        {"\r\nGET / HTTP/1.1\r\n" + h + "\r\n", state::refused, 400},
        {"G(T / HTTP/1.1\r\n" + h + "\r\n", state::refused, 400},
        {"GET http://127.0.0.1/ HTTP/1.1\r\n" + h + "\r\n", state::refused, 400},
        {"GET * HTTP/1.1\r\n" + h + "\r\n", state::refused, 400},
        {"GET /a\tb HTTP/1.1\r\n" + h + "\r\n", state::refused, 400},
        {"GET /\xC3\xA9 HTTP/1.1\r\n" + h + "\r\n", state::refused, 400},
        {"GET /a\nGET /b HTTP/1.1\r\n" + h + "\r\n", state::refused, 400},
        // Headers that two programs could read two ways.
        {"GET / HTTP/1.1\r\nHost : 127.0.0.1:80\r\n\r\n", state::refused, 400},
        {"GET / HTTP/1.1\r\n" + h + " folded: on\r\n\r\n", state::refused, 400},
        {"GET / HTTP/1.1\r\n" + h + "X-A: 1\rX-B: 2\r\n\r\n", state::refused, 400},
        {"GET / HTTP/1.1\r\n" + h + "X-A: 1\nX-B: 2\r\n\r\n", state::refused, 400},
        {"GET / HTTP/1.1\r\n" + h + std::string("X-A: a\0b\r\n\r\n", 13), state::refused, 400},
        {"GET / HTTP/1.1\r\n" + h + "no colon\r\n\r\n", state::refused, 400},
        {"GET / HTTP/1.1\r\n" + h + ": empty name\r\n\r\n", state::refused, 400},
        // A body of any kind.
        {"POST / HTTP/1.1\r\n" + h + "Content-Length: 5\r\n\r\nhello", state::refused, 413},
        {"GET / HTTP/1.1\r\n" + h + "Transfer-Encoding: chunked\r\n\r\n", state::refused, 413},
        {"GET / HTTP/1.1\r\n" + h + "content-length: 0\r\nContent-Length: 1\r\n\r\n", state::refused, 413},
        // Beyond the cap: no end of the request line, or of the headers.
        {"GET /" + std::string(kvhttprequest::maxhead, 'a'), state::refused, 414},
        {"GET / HTTP/1.1\r\nX: " + std::string(kvhttprequest::maxhead, 'a'), state::refused, 431},
        {"GET / HTTP/1.1\r\n" + h + "X: " + std::string(kvhttprequest::maxhead - 43, 'a') + "\r\n\r\n", state::complete,
         0, "/", true},
        {"GET / HTTP/1.1\r\n" + h + "X: " + std::string(kvhttprequest::maxhead - 42, 'a') + "\r\n\r\n", state::refused,
         431},
    };
    for (const Case& c : cases) {
        // 80 bytes is enough to tell the long cap cases apart without printing their filler.
        SCOPED_TRACE(c.bytes.substr(0, 80));
        const kvhttprequest::result r = kvhttprequest::parse(c.bytes);
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.outcome == state::refused) EXPECT_EQ(r.status, c.status);
        if (c.outcome != state::complete) continue;
        // The query is dropped, so "/a/b.html?x=1" yields "/a/b.html".
        EXPECT_EQ(r.request.path, c.path);
        EXPECT_EQ(r.request.keepalive, c.keepalive);
        EXPECT_EQ(r.request.host, "127.0.0.1:80");
        EXPECT_EQ(c.bytes.substr(r.length - 4, 4), "\r\n\r\n");
        // length runs just past the first blank line, so in the pipelined case it covers only GET
        // /1 and leaves GET /2 for the next call.
        EXPECT_EQ(c.bytes.find("\r\n\r\n"), r.length - 4);
    }
}

TEST(kvhttprequest, hostsAndCookies) {
    struct Case {
        std::string headers;
        std::optional<std::string> host;
        // Whether carries finds a kvpage80 cookie whose value is exactly abc.
        bool carries;  // a cookie kvpage80 of the value abc
    } cases[] = {
        {"Host: a:1\r\n", "a:1", false},
        {"hOsT:  a:1 \t\r\n", "a:1", false},
        {"", std::nullopt, false},
        // Two are as good as none, even when they agree.
        {"Host: a:1\r\nHost: a:1\r\n", std::nullopt, false},
        {"Host: a:1\r\nCookie: x=1; kvpage80=abc; y=2\r\n", "a:1", true},
        {"Host: a:1\r\nCookie: x=1\r\ncookie: kvpage80 = abc\r\n", "a:1", true},
        {"Host: a:1\r\nCookie: kvpage8=abc; akvpage80=def; kvpage800=abc\r\n", "a:1", false},
        {"Host: a:1\r\nCookie: kvpage80\r\n", "a:1", false},
        {"Host: a:1\r\nCookie: kvpage80=abcd; kvpage80=ab; kvpage80=\r\n", "a:1", false},
        // Another server of the host set one of the same name, with a longer path: the browser
        // sends it first, ours after it.
        {"Host: a:1\r\nCookie: kvpage80=false; kvpage80=abc\r\n", "a:1", true},
        {"Host: a:1\r\nCookie: kvpage80=false\r\nCookie: kvpage80=abc\r\n", "a:1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        // Each case is wrapped in a GET request line and the closing blank line, so only the
        // headers vary.
        const kvhttprequest::result r = kvhttprequest::parse("GET / HTTP/1.1\r\n" + c.headers + "\r\n");
        ASSERT_EQ(r.outcome, state::complete);
        // Header names match in any case and the value is trimmed of spaces and tabs; a missing
        // Host or a repeated one, even with equal values, gives no host.
        EXPECT_EQ(r.request.host, c.host);
        // Cookie headers are read together and spaces around = are allowed. A name must match in
        // full, so kvpage8 and kvpage800 miss, and a pair without = is skipped. Any one occurrence
        // with the exact value is enough, so abcd, ab and an empty value all fail while a later
        // abc succeeds.
        EXPECT_EQ(kvhttprequest::carries(r.request.cookies, "kvpage80", "abc"), c.carries);
    }
}

// Where a browser says a request comes from: each header as sent, a repeated one as a list that
// matches no single value.
TEST(kvhttprequest, originAndFetchMetadata) {
    using field = std::optional<std::string>;
    struct Case {
        std::string headers;
        // A field is absent when its header is missing; values are trimmed, names match in any
        // case, and repeats join with ", " in order.
        field origin, site, mode, dest;
    } cases[] = {
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"Origin: http://127.0.0.1:80\r\nSec-Fetch-Site: same-origin\r\nSec-Fetch-Mode: cors\r\n"
         "Sec-Fetch-Dest: empty\r\n",
         "http://127.0.0.1:80", "same-origin", "cors", "empty"},
        {"sec-fetch-site:  cross-site \r\nSEC-FETCH-MODE: navigate\r\nsec-fetch-dest: document\r\n", std::nullopt,
         "cross-site", "navigate", "document"},
        {"Sec-Fetch-Site: same-origin\r\nSec-Fetch-Site: same-site\r\nOrigin: null\r\nOrigin: null\r\n", "null, null",
         "same-origin, same-site", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        // The fixed Host line keeps every case complete, so only the fields under test vary.
        const kvhttprequest::result r =
            kvhttprequest::parse("GET / HTTP/1.1\r\nHost: 127.0.0.1:80\r\n" + c.headers + "\r\n");
        ASSERT_EQ(r.outcome, state::complete);
        EXPECT_EQ(r.request.origin, c.origin);
        EXPECT_EQ(r.request.fetchsite, c.site);
        EXPECT_EQ(r.request.fetchmode, c.mode);
        EXPECT_EQ(r.request.fetchdest, c.dest);
    }
}

}  // namespace
