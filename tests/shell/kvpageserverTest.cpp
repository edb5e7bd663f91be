#include "shell/kvpageserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "generator/kvutil.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "support/RawHttp.h"

namespace {

using velumo_test::exchange;
using velumo_test::httpBody;
using velumo_test::httpStatus;

int status(const std::string& answer) { return httpStatus(answer); }

class kvpageserverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = latin1(dir.path()) + "/";
        QDir(dir.path()).mkpath("pages/player");
        QDir(dir.path()).mkpath("pages/sub");
        ASSERT_TRUE(kvutil::saveFile(root + "pages/index.html", "<p>page</p>"));
        ASSERT_TRUE(kvutil::saveFile(root + "pages/player/core.wasm", std::string("\0asm\1\0\0\0", 8)));
        ASSERT_TRUE(kvutil::saveFile(root + "pages/sub/a b.swf", "FWS"));
        ASSERT_TRUE(kvutil::saveFile(root + "secret.txt", "SECRET-BYTES"));
        ASSERT_TRUE(QFile::link(qtext(root + "secret.txt"), qtext(root + "pages/out.txt")));
        ASSERT_TRUE(QFile::link(qtext(root), qtext(root + "pages/up")));
        ASSERT_TRUE(QFile::link(qtext(root + "pages/index.html"), qtext(root + "pages/same.html")));
    }

    // The Host header, and the cookie a browser holds once it has used a ticket.
    std::string headers() const {
        return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\nCookie: " + server.cookieName() + "=" +
               server.token() + "\r\n";
    }
    std::string get(const std::string& target, const std::string& method = "GET") const {
        return exchange("127.0.0.1", server.port(),
                        method + " " + target + " HTTP/1.1\r\n" + headers() + "Connection: close\r\n\r\n");
    }
    // The path of an address without its ticket ("/0/index.html"), after checking the rest.
    std::string served(const std::optional<std::string>& address) const {
        const std::string start = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
        if (!address || !address->starts_with(start) || address->size() < start.size() + 33) return "(no address)";
        const std::string ticket = address->substr(start.size(), 32);
        EXPECT_EQ(ticket.find_first_not_of("0123456789abcdef"), std::string::npos) << *address;
        EXPECT_NE(ticket, server.token());
        return address->substr(start.size() + 32);
    }

    QTemporaryDir dir;
    std::string root;
    kvhttppageserver server;
};

TEST_F(kvpageserverTest, servesFilesOfItsFoldersWithTheirTypes) {
    const std::optional<std::string> address = server.webAddress(root + "pages/", "sub/a b.swf");
    EXPECT_EQ(served(address), "/0/sub/a%20b.swf");
    EXPECT_EQ(server.token().size(), 32u);
    // The same folder keeps its number; another gets the next.
    EXPECT_EQ(served(server.webAddress(root + "pages", "index.html")), "/0/index.html");
    EXPECT_EQ(served(server.webAddress(root + "pages", "same.html")), "/0/same.html");
    EXPECT_EQ(served(server.webAddress(root + "pages/sub/", "x")), "/1/x");

    struct Case {
        const char* path;
        const char* type;
        std::string body;
    } cases[] = {
        {"index.html", "text/html", "<p>page</p>"},
        {"player/core.wasm", "application/wasm", std::string("\0asm\1\0\0\0", 8)},
        {"sub/a%20b.swf", "application/x-shockwave-flash", "FWS"},
        // A link that stays inside the folder is followed.
        {"same.html", "text/html", "<p>page</p>"},
    };
    const std::string prefix = "/0/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string answer = get(prefix + c.path);
        EXPECT_EQ(status(answer), 200);
        EXPECT_NE(answer.find(std::string("\r\nContent-Type: ") + c.type + "\r\n"), std::string::npos) << answer;
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), c.body);
    }
    // HEAD: the headers and no body.
    const std::string head = get(prefix + "index.html", "HEAD");
    EXPECT_EQ(status(head), 200);
    EXPECT_NE(head.find("Content-Length: 11\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("<p>"), std::string::npos);
}

// Folders and files named beyond ASCII (the file system's UTF-8 bytes) are served, and their
// addresses percent-encode each byte of the name once.
TEST_F(kvpageserverTest, namesBeyondAsciiAreEncodedOnceAndServed) {
    const std::string folder = root +
                               "Donn\xC3\xA9"
                               "es/";
    ASSERT_TRUE(QDir().mkpath(qpath(folder + "\xC3\xA9t\xC3\xA9")));
    struct Case {
        std::string file;
        const char* encoded;
    } cases[] = {
        {"page.html", "page.html"},
        {"\xC3\xA9.html", "%C3%A9.html"},
        {"\xC3\xA9t\xC3\xA9/\xC3\xBC"
         "berall.swf",
         "%C3%A9t%C3%A9/%C3%BCberall.swf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        ASSERT_TRUE(kvutil::saveFile(folder + c.file, "body of " + c.file));
        const std::string path = served(server.webAddress(folder, c.file));
        EXPECT_EQ(path, std::string("/0/") + c.encoded);
        const std::string answer = get(path);
        EXPECT_EQ(status(answer), 200) << answer;
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "body of " + c.file);
    }
}

TEST_F(kvpageserverTest, nothingOutsideItsFoldersNorOtherMethods) {
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    const std::string secretpath = root + "secret.txt";
    struct Case {
        std::string method, target;
    } cases[] = {
        {"GET", "/0/../secret.txt"},
        {"GET", "/0/sub/../../secret.txt"},
        {"GET", "/0/%2e%2e/secret.txt"},
        {"GET", "/0/%2E%2E/secret.txt"},
        {"GET", "/0/.%2e/secret.txt"},
        {"GET", "/0/..%2fsecret.txt"},
        {"GET", "/0/..%2Fsecret.txt"},
        {"GET", "/0/..%5csecret.txt"},
        {"GET", "/0/%2e%2e%2fsecret.txt"},
        {"GET", "/0/out.txt"},        // a link that leads out
        {"GET", "/0/up/secret.txt"},  // through a linked folder
        {"GET", "/0/" + secretpath},  // an absolute path after the folder
        {"GET", "/0//" + secretpath.substr(1)},
        {"GET", "/0/%2F" + secretpath.substr(1)},
        {"GET", secretpath},       // no folder number
        {"GET", "/1/index.html"},  // a folder it was not given
        {"GET", "/00/index.html"},
        {"GET", "/-0/index.html"},
        {"GET", "/0/"},  // no listing
        {"GET", "/0/sub"},
        {"GET", "/0/index.html%00.txt"},
        {"POST", "/0/index.html"},
        {"PUT", "/0/index.html"},
        {"DELETE", "/0/index.html"},
        {"OPTIONS", "/0/index.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        const std::string answer = get(c.target, c.method);
        const int code = status(answer);
        EXPECT_TRUE(code == 403 || code == 404) << answer;
        EXPECT_EQ(answer.find("SECRET"), std::string::npos);
        EXPECT_EQ(answer.find("<p>page"), std::string::npos);
    }
}

// A folder offered only in part (the system folder for a help page): the files under the named
// folders are served, everything else answers as a file that is not there, whether it exists or
// not, and however it is reached. Offered for a page, the same folder serves that page.
TEST_F(kvpageserverTest, aFolderOfferedInPartServesOnlyItsNamedFolders) {
    ASSERT_TRUE(QFile::link(qtext(root + "pages/index.html"), qtext(root + "pages/sub/back.html")));
    ASSERT_TRUE(QFile::link(qtext(root + "pages/player"), qtext(root + "pages/sub/player")));
    ASSERT_TRUE(QFile::link(qtext(root + "pages/sub"), qtext(root + "pages/linked")));
    const std::optional<std::string> address = server.webAddress(root + "pages/", "sub/a b.swf", {"sub", "player"});
    EXPECT_EQ(served(address), "/0/sub/a%20b.swf");
    EXPECT_EQ(served(server.webAddress(root + "pages", "index.html")), "/1/index.html");
    EXPECT_EQ(served(server.webAddress(root + "pages/", "x", {"sub", "player"})), "/0/x");

    struct Case {
        std::string target;
        int status;
    } cases[] = {
        {"/0/sub/a%20b.swf", 200},
        {"/0/player/core.wasm", 200},
        {"/0/%70layer/core.wasm", 200},
        {"/0/sub/player/core.wasm", 200},  // a link from one offered folder into another
        {"/0/index.html", 404},            // a file of the folder itself
        {"/0/same.html", 404},
        {"/0/missing.html", 404},
        {"/0/sub/back.html", 404},     // a link that leads out of the offered folders
        {"/0/linked/a%20b.swf", 404},  // a folder not offered that leads into one
        {"/0/up/secret.txt", 404},     // and one that leads out of the whole folder
        {"/0/Sub/a%20b.swf", 404},     // names are compared exactly
        {"/0/player", 404},            // an offered folder is no file
        {"/0/../secret.txt", 403},     // the usual checks stay as they were
        {"/1/index.html", 200},
        {"/1/linked/a%20b.swf", 404},  // the page does not name it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string answer = get(c.target);
        EXPECT_EQ(status(answer), c.status) << answer;
        if (c.status != 200) {
            EXPECT_EQ(answer.find("<p>page"), std::string::npos);
        }
    }
    EXPECT_EQ(status(get("/0/index.html", "HEAD")), 404);
}

TEST_F(kvpageserverTest, listensOnTheLoopbackAddressOnly) {
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    EXPECT_EQ(status(get("/0/index.html")), 200);
    // Every other address of this machine is refused.
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(9);
    ::inet_pton(AF_INET, "10.255.255.1", &out.sin_addr);
    sockaddr_in mine{};
    socklen_t length = sizeof mine;
    const bool routed = ::connect(probe, reinterpret_cast<sockaddr*>(&out), sizeof out) == 0 &&
                        ::getsockname(probe, reinterpret_cast<sockaddr*>(&mine), &length) == 0;
    ::close(probe);
    if (routed) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &mine.sin_addr, text, sizeof text);
        EXPECT_EQ(exchange(text, server.port(), "GET / HTTP/1.1\r\n\r\n"), "no connection") << text;
    }
    // And the socket itself is bound to 127.0.0.1: another address of the loopback range is not
    // served either.
    EXPECT_EQ(exchange("127.0.0.2", server.port(), "GET / HTTP/1.1\r\n\r\n"), "no connection");
}

}  // namespace

namespace {

// A client on another thread, on one connection of its own, while this thread serves: `talk`
// gets the connected socket and returns what it wants checked.
template <typename Talk>
auto withConnection(unsigned short port, Talk talk) {
    auto result = std::async(std::launch::async, [&] {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        timeval limit{10, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        auto out = talk(connected ? s : -1);
        ::close(s);
        return out;
    });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

void sendAll(int s, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::send(s, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

// Everything until the server closes (or nothing comes for the receive time-out).
std::string readToEnd(int s) {
    std::string out;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;) out.append(buffer, static_cast<size_t>(n));
    return out;
}

// Whether the server closed the connection (rather than the wait running out).
bool closedByServer(int s) {
    char c;
    return ::recv(s, &c, 1, 0) == 0;
}

}  // namespace

// Requests that would have to be held whole: a body (announced huge, of which a megabyte is
// sent), an endless header line, an endless request line. Each is answered as soon as the cap is
// passed, while the client has not sent all it announced, and the connection is closed.
TEST_F(kvpageserverTest, oversizedRequestsAreRefusedBeforeTheyAreRead) {
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    const std::string target = "/0/index.html";
    const std::string host = headers();
    const std::string megabyte(1 << 20, 'x');
    struct Case {
        std::string start;  // then the megabyte
        int status;
    } cases[] = {
        {"POST " + target + " HTTP/1.1\r\n" + host + "Content-Length: 1500000000\r\n\r\n", 413},
        {"GET " + target + " HTTP/1.1\r\n" + host + "Content-Length: 1500000000\r\n\r\n", 413},
        {"POST /anything HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n100000\r\n", 413},
        {"GET " + target + " HTTP/1.1\r\n" + host + "X-Endless: ", 431},
        {"GET " + target, 414},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.substr(0, 40));
        const auto [answer, closed] = withConnection(server.port(), [&](int s) {
            sendAll(s, c.start);
            sendAll(s, megabyte);
            const std::string a = readToEnd(s);
            return std::make_pair(a, closedByServer(s));
        });
        EXPECT_EQ(status(answer), c.status) << answer.substr(0, 200);
        EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos);
        EXPECT_TRUE(closed);
        EXPECT_EQ(answer.find("<p>page"), std::string::npos);
    }
    // The server goes on serving.
    EXPECT_EQ(status(get(target)), 200);
}

// A request whose lines end in a bare LF, as some clients send, is answered at once, and the
// connection closed, rather than left waiting for a CR LF until the idle time runs out.
TEST_F(kvpageserverTest, aRequestWithBareLineFeedsIsAnsweredAtOnce) {
    server.setIdleTimeout(60000);
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    std::string bare = "GET /0/index.html HTTP/1.1\r\n" + headers() + "\r\n";
    for (size_t at = bare.find("\r\n"); at != std::string::npos; at = bare.find("\r\n", at)) bare.erase(at, 1);
    for (const std::string& request :
         {bare, "GET /0/index.html HTTP/1.1\r\n" + headers() + "\n", std::string("GET /0/index.html HTTP/1.1\n")}) {
        SCOPED_TRACE(request);
        const auto [answer, closed] = withConnection(server.port(), [&](int s) {
            sendAll(s, request);
            const std::string a = readToEnd(s);
            return std::make_pair(a, closedByServer(s));
        });
        EXPECT_EQ(status(answer), 400) << answer;
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("<p>page"), std::string::npos);
        EXPECT_TRUE(closed);
    }
}

// A connection that sends nothing, or only part of a request, is dropped after the idle time;
// one that keeps asking is kept, and answers come in the order asked, the last with
// "Connection: close" ending the connection (an HTTP/1.0 request ends it unasked).
TEST_F(kvpageserverTest, idleConnectionsAreDroppedAndConnectionCloseIsHonoured) {
    server.setIdleTimeout(300);
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    const std::string target = "/0/index.html";
    const std::string host = headers();
    for (const std::string& part : {std::string(), "GET " + target + " HTTP/1.1\r\n" + host}) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(withConnection(server.port(), [&](int s) {
            sendAll(s, part);
            return closedByServer(s);
        }));
    }
    EXPECT_EQ(server.connections(), 0u);

    struct Case {
        std::string requests;
        int answers;
    } cases[] = {
        {"GET " + target + " HTTP/1.1\r\n" + host + "\r\nHEAD " + target + " HTTP/1.1\r\n" + host + "\r\nGET " +
             target + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
         3},
        {"GET " + target + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\nGET " + target + " HTTP/1.1\r\n" + host +
             "\r\n",
         1},
        {"GET " + target + " HTTP/1.0\r\n" + host + "\r\nGET " + target + " HTTP/1.1\r\n" + host + "\r\n", 1},
    };
    server.setIdleTimeout(30000);  // so that only the server's answers end the connection here
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requests);
        const std::string answer = withConnection(server.port(), [&](int s) {
            sendAll(s, c.requests);
            return readToEnd(s);
        });
        int n = 0;
        for (size_t at = answer.find("HTTP/1.1 200 OK"); at != std::string::npos;
             at = answer.find("HTTP/1.1 200 OK", at + 1))
            ++n;
        EXPECT_EQ(n, c.answers) << answer;
        EXPECT_TRUE(answer.ends_with("Connection: close\r\n\r\n<p>page</p>")) << answer;
    }
}

// 1,100 half-sent requests, more than a process has file descriptors by default: the server
// keeps only a few connections open, and a real request made after them all is answered.
TEST_F(kvpageserverTest, manyHalfOpenConnectionsDoNotStopRealRequests) {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &files);
    ASSERT_GE(files.rlim_cur, 2400u) << "too few file descriptors for this test";

    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    const std::string target = "/0/index.html";
    const unsigned short port = server.port();
    const std::string request = "GET " + target + " HTTP/1.1\r\n" + headers() + "Connection: close\r\n\r\n";
    auto attack = std::async(std::launch::async, [&] {
        std::vector<int> held;
        for (int i = 0; i < 1100; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
            if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) sendAll(s, "GET /" + target);
            held.push_back(s);
        }
        const std::string answer = exchange("127.0.0.1", port, request);
        for (int s : held) ::close(s);
        return answer;
    });
    size_t most = 0;
    while (attack.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        most = std::max(most, server.connections());
    }
    const std::string answer = attack.get();
    EXPECT_EQ(status(answer), 200) << answer;
    EXPECT_EQ(httpBody(answer), "<p>page</p>");
    EXPECT_LE(most, kvhttppageserver::maxConnections);
}

// Only this server's own names are answered: a page of another site whose name a name server
// points at 127.0.0.1 sends its own host name and gets nothing.
TEST_F(kvpageserverTest, answersOnlyForItsOwnHostNames) {
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    const std::string port = std::to_string(server.port());
    const std::string target = "/0/index.html";
    struct Case {
        std::string headers;
        int status;
    } cases[] = {
        {"Host: 127.0.0.1:" + port + "\r\n", 200},
        {"Host: localhost:" + port + "\r\n", 200},
        {"Host: LocalHost:" + port + "\r\n", 200},
        {"", 400},
        {"Host: attacker.example:" + port + "\r\n", 400},
        {"Host: attacker.example\r\n", 400},
        {"Host: 127.0.0.1\r\n", 400},
        {"Host: 127.0.0.1:1" + port + "\r\n", 400},
        {"Host: 127.0.0.1:" + port + ".attacker.example\r\n", 400},
        {"Host: 127.0.0.1:" + port + "\r\nHost: attacker.example\r\n", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        const std::string answer =
            exchange("127.0.0.1", server.port(),
                     "GET " + target + " HTTP/1.1\r\n" + c.headers + "Cookie: " + server.cookieName() + "=" +
                         server.token() + "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(status(answer), c.status) << answer;
        EXPECT_EQ(answer.find("<p>page") != std::string::npos, c.status == 200);
    }
}

// Versions of HTTP other than 1.0 and 1.1 are refused, whatever the rest of the request.
TEST_F(kvpageserverTest, otherVersionsOfHttpAreRefused) {
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    for (const char* version : {"HTTP/1.9", "HTTP/2.0", "HTTP/0.9", "HTTP/1.1x"}) {
        SCOPED_TRACE(version);
        const std::string answer =
            exchange("127.0.0.1", server.port(),
                     std::string("GET /0/index.html ") + version + "\r\n" + headers() + "Connection: close\r\n\r\n");
        EXPECT_EQ(status(answer), std::string(version).size() == 8 ? 505 : 400) << answer;
        EXPECT_EQ(answer.find("<p>page"), std::string::npos);
    }
}

// A project's folder holds more than its page needs: the page, the movie or script whose page it
// is (as named or percent-encoded), the pictures named in its effect data as a generation reads them and the player are served; other files of the folder (other
// projects, the effect data, movies, scripts and pictures that only the page's text spells,
// inside an attribute or not, pictures the data names in another folder, fonts and texts that
// only the generation reads, a name in the data that is no picture), and hidden files anywhere,
// are not. Every answer forbids the page
// connections to other sites.
TEST_F(kvpageserverTest, aPageFolderOffersWhatItsEffectsDataNames) {
    const std::string folder = root + "Données/";
    QDir().mkpath(qpath(folder + "player"));
    QDir().mkpath(qpath(folder + "media"));
    QDir().mkpath(qpath(folder + "photos"));
    const std::string ticker =
        "ticker\xC2\xA0"
        "1";
    const std::pair<std::string, std::string> files[] = {
        {"menu1.html",
         "<SCRIPT src=\"player/ruffle.js\"></SCRIPT><EMBED src=\"menu1.swf\" wmode=\"opaque value=photos/a.js\">"
         "<PARAM NAME=wmode VALUE=\"opaque value=photos/b.swf\"><EMBED src=\"other.swf\">"
         "<A href=\"notes.txt\"><A href=\"other1.html\"><IMG src=\"photos/private.jpg\">"
         "<SCRIPT language=\"JavaScript\" src=\"./ticker%C2%A01.js\"></SCRIPT>"},
        {"menu1.swf",
         "FWS-MENU<APPLETINFO>\r\nappletname=menu\r\n</APPLETINFO>\r\n<ACTIONSCRIPT>\r\nlogo=logo.gif\r\n"
         "</ACTIONSCRIPT>\r\n<GENERATED>\r\nback=çava.jpg|x.gif.html|media\\deep.jpg|notes.txt\r\n"
         "photo=Foto (1).jpg\r\n</GENERATED>\r\n"},
        {ticker + ".js",
         "document.writeln('<img src=\"photos/private.jpg\">');\r\n/*<APPLETINFO>\r\nappletname=ticker\r\n"
         "</APPLETINFO>\r\n<JAVASCRIPT>\r\nfont=font.fft\r\nback=tick.jpg\r\n</JAVASCRIPT>\r\n<HTMLGENERATOR>\r\n"
         "</HTMLGENERATOR>*/"},
        {ticker + ".html", "<SCRIPT language=\"JavaScript\" src=\"ticker%C2%A01.js\"></SCRIPT>"},
        {"çava.jpg", "JPG-1"},
        {"tick.jpg", "JPG-2"},
        {"media/deep.jpg", "DEEP"},
        {"logo.gif", "GIF-1"},
        {"Foto (1).jpg", "FOTO-1"},
        {"font.fft", "FFT-1"},
        {"photos/private.jpg", "PRIVATE"},
        {"photos/a.js", "PRIVATE"},
        {"photos/b.swf", "PRIVATE"},
        {"other.swf", "OTHER-MOVIE<APPLETINFO>\r\n</APPLETINFO>\r\n<GENERATED>\r\n</GENERATED>\r\n"},
        {"x.gif.html", "NOT-MEDIA"},
        {"enu1.swf", "NOT-NAMED"},
        {"other1.html", "OTHER-PROJECT"},
        {"notes.txt", "NOTES"},
        {"menu1.prm", "EFFECT-DATA"},
        {"player/ruffle.js", "PLAYER"},
        {"player/.cache", "HIDDEN"},
        {".kvsettings", "HIDDEN"},
    };
    for (const auto& [name, text] : files) ASSERT_TRUE(kvutil::saveFile(folder + name, text)) << name;
    const std::string page = served(server.webAddress(folder, "menu1.html"));
    ASSERT_EQ(page, "/0/menu1.html");

    struct Case {
        std::string path;
        const char* body;  // nullptr: 404
    } cases[] = {
        {"menu1.html", "<SCRIPT"},      {"menu1.swf", "FWS-MENU"},
        {"%6Denu1.swf", "FWS-MENU"},    {"%C3%A7ava.jpg", "JPG-1"},
        {"logo.gif", "GIF-1"},          {"Foto%20(1).jpg", "FOTO-1"},  // named whole, though the scan's tokens split it
        {"player/ruffle.js", "PLAYER"}, {"menu1.js", nullptr},
        {"ticker%C2%A01.js", nullptr},  {"tick.jpg", nullptr},
        {"photos/a.js", nullptr},       {"photos/b.swf", nullptr},
        {"other.swf", nullptr},         {"media/deep.jpg", nullptr},
        {"font.fft", nullptr},          {"photos/private.jpg", nullptr},
        {"x.gif.html", nullptr},        {"enu1.swf", nullptr},
        {"other1.html", nullptr},  // named, but a page, and no media
        {"notes.txt", nullptr},         {"menu1.prm", nullptr},
        {"player/.cache", nullptr},     {".kvsettings", nullptr},
        {"%2Ekvsettings", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string answer = get("/0/" + c.path);
        EXPECT_EQ(status(answer), c.body ? 200 : 404) << answer;
        EXPECT_NE(answer.find("\r\nContent-Security-Policy: default-src 'self' "), std::string::npos) << answer;
        if (c.body) {
            EXPECT_TRUE(httpBody(answer).starts_with(c.body)) << answer;
        }
        for (const char* hidden : {"NOT-NAMED", "OTHER-PROJECT", "OTHER-MOVIE", "NOTES", "EFFECT-DATA", "HIDDEN",
                                   "PRIVATE", "NOT-MEDIA", "DEEP", "FFT-1", "JPG-2"})
            EXPECT_EQ(answer.find(hidden), std::string::npos);
    }
    // Offered as pages of their own, the other projects are served too: the script whose page
    // it is, with the pictures of its data, and a page with the effect the program says it shows.
    ASSERT_TRUE(server.webAddress(folder, ticker + ".html"));
    EXPECT_TRUE(httpBody(get("/0/ticker%C2%A01.js")).starts_with("document"));
    EXPECT_EQ(httpBody(get("/0/tick.jpg")), "JPG-2");
    ASSERT_TRUE(server.webAddress(folder, "other1.html", {}, "enu1.swf"));
    EXPECT_EQ(httpBody(get("/0/other1.html")), "OTHER-PROJECT");
    EXPECT_EQ(httpBody(get("/0/enu1.swf")), "NOT-NAMED");
}

// What a page offers is worked out when the program offers the page, not at each request: a
// request for a file no page names reads no page or script, and an effect generated again names
// its new media once its page is offered again.
TEST_F(kvpageserverTest, whatAPageOffersIsWorkedOutWhenItIsOffered) {
    const auto effect = [](const std::string& media) {
        return "FWS<APPLETINFO>\r\nappletname=a\r\n</APPLETINFO>\r\n<ACTIONSCRIPT>\r\npicture=" + media +
               "\r\n</ACTIONSCRIPT>\r\n<GENERATED>\r\n</GENERATED>\r\n";
    };
    ASSERT_TRUE(kvutil::saveFile(root + "pages/effect1.html", "<EMBED src=\"effect1.swf\"> late.gif"));
    ASSERT_TRUE(kvutil::saveFile(root + "pages/effect1.swf", effect("early.gif")));
    ASSERT_TRUE(kvutil::saveFile(root + "pages/early.gif", "EARLY"));
    ASSERT_TRUE(kvutil::saveFile(root + "pages/late.gif", "LATE"));
    ASSERT_EQ(served(server.webAddress(root + "pages/", "effect1.html")), "/0/effect1.html");
    EXPECT_EQ(httpBody(get("/0/early.gif")), "EARLY");
    EXPECT_EQ(status(get("/0/late.gif")), 404);

    ASSERT_TRUE(kvutil::saveFile(root + "pages/effect1.swf", effect("late.gif")));
    EXPECT_EQ(status(get("/0/late.gif")), 404);
    EXPECT_EQ(httpBody(get("/0/early.gif")), "EARLY");
    ASSERT_EQ(served(server.webAddress(root + "pages/", "effect1.html")), "/0/effect1.html");
    EXPECT_EQ(httpBody(get("/0/late.gif")), "LATE");
    EXPECT_EQ(status(get("/0/early.gif")), 404);
}

// The address a browser is given holds a ticket, not the token: the first request with it is
// answered with the cookie (which scripts cannot read and other sites' requests do not carry)
// and a page that sends the browser on to the same address without the ticket, in place of
// itself; the ticket is spent then. Without the cookie nothing is served, whatever the path.
// The ticket leads only to a folder of this server: an address that would take the browser to
// another host ("//host/...") gets nothing and leaves the ticket unspent.
TEST_F(kvpageserverTest, aTicketIsTradedOnceForACookieThatPagesCannotRead) {
    const std::optional<std::string> address = server.webAddress(root + "pages/", "index.html");
    const std::string path = served(address);
    ASSERT_EQ(path, "/0/index.html");
    const std::string ticket = "/" + address->substr(address->size() - path.size() - 32, 32);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    const std::string cookie = "Cookie: " + server.cookieName() + "=" + server.token() + "\r\n";
    const auto ask = [&](const std::string& target, const std::string& more) {
        return exchange("127.0.0.1", server.port(),
                        "GET " + target + " HTTP/1.1\r\n" + host + more + "Connection: close\r\n\r\n");
    };

    for (const std::string& elsewhere :
         {ticket + "//evil.example/x", ticket + "/\\evil.example/x", ticket + "/%2Fevil.example/x",
          ticket + "/x/index.html", ticket + "/0", ticket + "/?/0/index.html"}) {
        SCOPED_TRACE(elsewhere);
        const std::string answer = ask(elsewhere, "");
        EXPECT_EQ(status(answer), 404) << answer;
        EXPECT_EQ(answer.find("evil"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("Set-Cookie"), std::string::npos) << answer;
    }

    const std::string traded = ask(ticket + path + "?a=1&b='<x>'", "");
    EXPECT_EQ(status(traded), 200) << traded;
    EXPECT_NE(traded.find("\r\nSet-Cookie: " + server.cookieName() + "=" + server.token() +
                          "; Path=/; HttpOnly; SameSite=Strict\r\n"),
              std::string::npos)
        << traded;
    EXPECT_NE(traded.find("\r\nContent-Type: text/html\r\n"), std::string::npos) << traded;
    EXPECT_NE(traded.find("\r\nReferrer-Policy: no-referrer\r\n"), std::string::npos) << traded;
    EXPECT_NE(httpBody(traded).find("location.replace(\"/0/index.html?a=1&b=%27%3Cx%3E%27\")"), std::string::npos)
        << traded;
    EXPECT_NE(httpBody(traded).find("content=\"0; url=/0/index.html?a=1&amp;b=%27%3Cx%3E%27\""), std::string::npos)
        << traded;
    // Spent: without the cookie the same address gets nothing; with it, it still leads on.
    EXPECT_EQ(status(ask(ticket + path, "")), 404);
    const std::string again = ask(ticket + path, cookie);
    EXPECT_EQ(status(again), 200);
    EXPECT_NE(httpBody(again).find("location.replace(\"/0/index.html\")"), std::string::npos) << again;
    EXPECT_EQ(again.find("Set-Cookie"), std::string::npos) << again;
    EXPECT_EQ(httpBody(ask(path, cookie)), "<p>page</p>");

    struct Case {
        std::string target, headers;
    } cases[] = {
        {path, ""},
        {path, "Cookie: " + server.cookieName() + "=" + std::string(32, '0') + "\r\n"},
        {path, "Cookie: kvpage=" + server.token() + "\r\n"},
        {path, "Cookie: " + server.cookieName() + "=" + server.token() + "x\r\n"},
        {"/" + server.token() + path, ""},  // the token is no ticket
        {"/" + std::string(32, '0') + path, ""},
        {ticket, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " " + c.headers);
        const std::string answer = ask(c.target, c.headers);
        EXPECT_EQ(status(answer), 404) << answer;
        EXPECT_EQ(answer.find("Set-Cookie"), std::string::npos);
        EXPECT_EQ(answer.find("<p>page"), std::string::npos);
    }
}

namespace {

// The environment variable for the length of a test.
struct Environment {
    Environment(const char* name, const QByteArray& value)
        : name(name), before(qgetenv(name)), was(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~Environment() {
        if (was)
            qputenv(name, before);
        else
            qunsetenv(name);
    }
    const char* name;
    QByteArray before;
    bool was;
};

// A file's mode bits and owner.
struct stat about(const std::string& path) {
    struct stat s {};
    EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
    return s;
}

}  // namespace

// The browser is handed no ticket: it gets the address of a page of the user's own, in a folder
// only the user may enter within their runtime folder, readable by the user alone, that sends
// it on to the ticket's address; the page goes once its ticket is used, or forgotten, and the
// folder with the server. A runtime folder that others may enter is not used.
TEST_F(kvpageserverTest, theBrowserGetsAPageOnlyTheUserCanReadThatLeadsToTheTicket) {
    QTemporaryDir runtime, open;
    ASSERT_TRUE(runtime.isValid() && open.isValid());
    std::filesystem::permissions(latin1(runtime.path()), std::filesystem::perms::owner_all);
    std::filesystem::permissions(latin1(open.path()),
                                 std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                     std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                     std::filesystem::perms::others_exec);
    std::string folder;
    {
        Environment xdg("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        kvhttppageserver pages;
        const std::optional<std::string> address = pages.address(root + "pages/", "index.html");
        ASSERT_TRUE(address);
        const std::string prefix = "file://" + latin1(runtime.path()) + "/";
        ASSERT_TRUE(address->starts_with(prefix)) << *address;
        const std::string file = address->substr(7);
        folder = file.substr(0, file.rfind('/'));
        EXPECT_EQ(folder.substr(0, folder.rfind('/')), latin1(runtime.path()));  // a folder of its own there
        EXPECT_EQ(about(folder).st_mode & 0777, 0700u);
        EXPECT_EQ(about(file).st_mode & 0777, 0600u);
        EXPECT_EQ(about(file).st_uid, ::getuid());
        EXPECT_TRUE(S_ISREG(about(file).st_mode));
        EXPECT_EQ(address->find(pages.token()), std::string::npos);

        // The page leads to the address with the ticket, which is nowhere else.
        const std::string text = kvutil::readFileLocal(file).value_or("");
        const std::string web = "http://127.0.0.1:" + std::to_string(pages.port()) + "/";
        const size_t at = text.find("location.replace(\"" + web);
        ASSERT_NE(at, std::string::npos) << text;
        const std::string ticket = text.substr(at + 18 + web.size(), 32);
        EXPECT_EQ(ticket.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        EXPECT_NE(text.find("\"" + web + ticket + "/0/index.html\""), std::string::npos) << text;
        EXPECT_NE(text.find("url=" + web + ticket + "/0/index.html\""), std::string::npos) << text;
        EXPECT_EQ(address->find(ticket), std::string::npos);

        // A second page, its own file; the first goes once its ticket is used.
        const std::optional<std::string> second = pages.address(root + "pages/", "index.html");
        ASSERT_TRUE(second);
        EXPECT_NE(*second, *address);
        EXPECT_TRUE(std::filesystem::exists(second->substr(7)));
        const std::string traded =
            exchange("127.0.0.1", pages.port(),
                     "GET /" + ticket + "/0/index.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(pages.port()) +
                         "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(status(traded), 200) << traded;
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(std::filesystem::exists(second->substr(7)));

        // Pages whose tickets are forgotten go with them.
        for (size_t i = 0; i < kvhttppageserver::maxTickets; ++i)
            ASSERT_TRUE(pages.address(root + "pages/", "index.html"));
        EXPECT_FALSE(std::filesystem::exists(second->substr(7)));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
                  static_cast<std::ptrdiff_t>(kvhttppageserver::maxTickets));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::is_empty(latin1(runtime.path())));

    Environment xdg("XDG_RUNTIME_DIR", open.path().toLocal8Bit());
    const std::optional<std::string> elsewhere = server.address(root + "pages/", "index.html");
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(elsewhere->starts_with("file://" + latin1(open.path()))) << *elsewhere;
    EXPECT_EQ(about(elsewhere->substr(7, elsewhere->rfind('/') - 7)).st_mode & 0777, 0700u);
    EXPECT_EQ(about(elsewhere->substr(7)).st_mode & 0777, 0600u);
}

// What a browser says of a request's origin: a page of this server (or an address the user
// typed) is answered, a page of any other origin (another port of this host is one) is
// refused, whatever it asks for and however it carries the cookie, but for the ticket's own
// visit, a whole page that the user's page opens. Every answer forbids its use by another
// origin: no frame of another origin, no loading by another origin, no other type sniffed.
TEST_F(kvpageserverTest, answersAreOfNoUseToPagesOfAnotherOrigin) {
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    const std::string port = std::to_string(server.port());
    const std::string own = "http://127.0.0.1:" + port, other = "http://127.0.0.1:" + std::to_string(server.port() ^ 1);
    const auto fetch = [](const char* site, const char* mode, const char* dest) {
        return std::string("Sec-Fetch-Site: ") + site + "\r\nSec-Fetch-Mode: " + mode + "\r\nSec-Fetch-Dest: " + dest +
               "\r\n";
    };
    struct Case {
        std::string headers;
        int status;
        int ticketstatus;  // the same for a ticket's first visit
    } cases[] = {
        {"", 200, 200},
        {fetch("same-origin", "no-cors", "script"), 200, 403},
        {fetch("same-origin", "navigate", "iframe"), 200, 403},
        {fetch("none", "navigate", "document"), 200, 200},
        {fetch("same-origin", "cors", "empty") + "Origin: " + own + "\r\n", 200, 403},
        {fetch("same-origin", "cors", "empty") + "Origin: http://LOCALHOST:" + port + "\r\n", 200, 403},
        {fetch("cross-site", "navigate", "document"), 403, 200},
        {fetch("same-site", "navigate", "document"), 403, 200},
        {fetch("same-site", "no-cors", "script"), 403, 403},
        {fetch("same-site", "no-cors", "image"), 403, 403},
        {fetch("same-site", "navigate", "iframe"), 403, 403},
        {fetch("same-site", "navigate", "embed"), 403, 403},
        {fetch("cross-site", "cors", "empty") + "Origin: " + other + "\r\n", 403, 403},
        {fetch("same-origin, same-site", "no-cors", "script"), 403, 403},
        {"Origin: " + other + "\r\n", 403, 200},
        {"Origin: null\r\n", 403, 200},
        {"Sec-Fetch-Site: same-site\r\n", 403, 200},
        {"Sec-Fetch-Dest: iframe\r\n", 200, 403},
    };
    const std::string host = "Host: 127.0.0.1:" + port + "\r\n";
    const std::string cookie = "Cookie: " + server.cookieName() + "=" + server.token() + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        const std::string answer =
            exchange("127.0.0.1", server.port(),
                     "GET /0/index.html HTTP/1.1\r\n" + host + cookie + c.headers + "Connection: close\r\n\r\n");
        EXPECT_EQ(status(answer), c.status) << answer;
        EXPECT_EQ(answer.find("<p>page") != std::string::npos, c.status == 200) << answer;
        for (const char* header : {"\r\nX-Content-Type-Options: nosniff\r\n", "\r\nX-Frame-Options: SAMEORIGIN\r\n",
                                   "\r\nCross-Origin-Resource-Policy: same-origin\r\n", "; frame-ancestors 'self'\r\n"})
            EXPECT_NE(answer.find(header), std::string::npos) << header << answer;

        // A ticket refused is not spent: the user's browser can still use it.
        const std::optional<std::string> address = server.webAddress(root + "pages/", "index.html");
        ASSERT_TRUE(address);
        const std::string ticketpath = address->substr(address->find('/', 7));
        const std::string visit = "GET " + ticketpath + " HTTP/1.1\r\n" + host;
        const std::string first = exchange("127.0.0.1", server.port(), visit + c.headers + "Connection: close\r\n\r\n");
        EXPECT_EQ(status(first), c.ticketstatus) << first;
        EXPECT_EQ(first.find("Set-Cookie") != std::string::npos, c.ticketstatus == 200) << first;
        const std::string then = exchange("127.0.0.1", server.port(), visit + "Connection: close\r\n\r\n");
        EXPECT_EQ(status(then), c.ticketstatus == 200 ? 404 : 200) << then;
    }
}

// Cookies ignore ports: another program's page on this host can set one of our cookie's name
// with a longer path, which the browser sends before ours. Any cookie of ours with the token
// lets the request in.
TEST_F(kvpageserverTest, aFalseCookieOfTheSameNameShutsNobodyOut) {
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    const std::string name = server.cookieName(), token = server.token();
    for (const std::string& cookies : {name + "=" + std::string(32, 'f') + "; " + name + "=" + token,
                                       name + "=; other=1; " + name + "=" + token + "; " + name + "=x"}) {
        SCOPED_TRACE(cookies);
        const std::string answer =
            exchange("127.0.0.1", server.port(),
                     "GET /0/index.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                         "\r\nCookie: " + cookies + "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(status(answer), 200) << answer;
        EXPECT_EQ(httpBody(answer), "<p>page</p>");
    }
}

namespace {

// A client connection whose own buffers are small, so that what it does not read stays with
// the server.
int connectSlow(unsigned short port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    timeval limit{10, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// The head of an answer, read byte by byte so that nothing after it is taken.
std::string readHead(int s) {
    std::string head;
    char c;
    while (!head.ends_with("\r\n\r\n") && ::recv(s, &c, 1, 0) == 1) head += c;
    return head;
}

std::string readExactly(int s, size_t n) {
    std::string out(n, '\0');
    size_t at = 0;
    for (ssize_t got; at < n && (got = ::recv(s, out.data() + at, n - at, 0)) > 0;) at += static_cast<size_t>(got);
    out.resize(at);
    return out;
}

template <typename Work>
auto whileServing(Work work) {
    auto result = std::async(std::launch::async, work);
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

}  // namespace

// A client that sends request after request and reads none of the answers (no cookie needed:
// each is answered "Not Found") is not read from while an answer to it is unsent, so what it
// can make the server hold stays small, and it is dropped once it has made no progress for the
// idle time: its sending fails on a reset connection well before 16 MB have gone out.
TEST_F(kvpageserverTest, aClientThatAsksAndNeverReadsIsHeldToOneAnswerAndDropped) {
    server.setIdleTimeout(300);
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    const unsigned short port = server.port();
    std::string requests;
    while (requests.size() < 64 * 1024)
        requests += "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    const auto [sent, error] = whileServing([&] {
        const int s = connectSlow(port);
        size_t total = 0;
        int why = 0;
        while (total < 16 * 1024 * 1024) {
            const ssize_t n = ::send(s, requests.data(), requests.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                why = errno;
                break;
            }
            total += static_cast<size_t>(n);
        }
        ::close(s);
        return std::make_pair(total, why);
    });
    EXPECT_LT(sent, 16u * 1024 * 1024);
    EXPECT_TRUE(error == ECONNRESET || error == EPIPE) << std::strerror(error) << " after " << sent << " bytes";
    EXPECT_EQ(server.connections(), 0u);
}

// A flood of connections without the cookie, more than the server keeps, pushes out flood
// connections only: a browser's connection that has sent a request with the cookie stays, and
// its next request is answered.
TEST_F(kvpageserverTest, aFloodWithoutTheCookieDoesNotPushOutAConnectionThatSentARequest) {
    ASSERT_TRUE(server.webAddress(root + "pages/", "index.html"));
    const unsigned short port = server.port();
    const std::string request = "GET /0/index.html HTTP/1.1\r\n" + headers() + "\r\n";
    constexpr size_t flood = 3 * kvhttppageserver::maxConnections;
    const auto [first, second] = whileServing([&] {
        const int browser = connectSlow(port);
        sendAll(browser, request);
        const std::string a = readHead(browser) + readExactly(browser, 11);
        std::vector<pollfd> held;
        for (size_t i = 0; i < flood; ++i) {
            const int s = connectSlow(port);
            sendAll(s, "GET /");
            held.push_back({s, POLLIN, 0});
        }
        // The server keeps maxConnections of the 1 + flood: wait until it has closed all of the
        // flood but those it can keep beside the browser's connection.
        std::vector<int> fds;
        for (const pollfd& p : held) fds.push_back(p.fd);
        size_t closed = 0;
        while (closed<flood + 1 - kvhttppageserver::maxConnections&& ::poll(held.data(), held.size(), 10000)> 0)
            for (pollfd& p : held)
                if (p.fd >= 0 && p.revents) {
                    p.fd = -1;
                    ++closed;
                }
        sendAll(browser, request);
        const std::string b = readHead(browser) + readExactly(browser, 11);
        for (int fd : fds) ::close(fd);
        ::close(browser);
        return std::make_pair(a, b);
    });
    EXPECT_EQ(httpBody(first), "<p>page</p>");
    EXPECT_EQ(status(second), 200) << second;
    EXPECT_EQ(httpBody(second), "<p>page</p>");
}

// Readers with the cookie too slow to take their answers, as many as the server keeps, do not
// lock others out: the one idle longest makes room for a newcomer.
TEST_F(kvpageserverTest, slowReadersWithTheCookieDoNotLockOthersOut) {
    server.setIdleTimeout(60000);  // so that only room for the newcomer ends one
    ASSERT_TRUE(kvutil::saveFile(root + "pages/sub/big.bin", std::string(8 << 20, 'b')));
    ASSERT_TRUE(server.webAddress(root + "pages/", "sub/big.bin", {"sub"}));
    const unsigned short port = server.port();
    const std::string big = "GET /0/sub/big.bin HTTP/1.1\r\n" + headers() + "\r\n";
    const std::string small = "GET /0/sub/a%20b.swf HTTP/1.1\r\n" + headers() + "Connection: close\r\n\r\n";
    const std::string answer = whileServing([&] {
        std::vector<int> slow;
        for (size_t i = 0; i < kvhttppageserver::maxConnections; ++i) {
            slow.push_back(connectSlow(port));
            sendAll(slow.back(), big);
            // Its answer has begun: the server is sending it the file.
            readHead(slow.back());
        }
        const int s = connectSlow(port);
        sendAll(s, small);
        const std::string out = readToEnd(s);
        ::close(s);
        for (int r : slow) ::close(r);
        return out;
    });
    EXPECT_EQ(status(answer), 200) << answer;
    EXPECT_EQ(httpBody(answer), "FWS");
}

// A file that grows or shrinks while it is sent: exactly as many bytes as the headers announced
// follow them, and the next answer on the connection begins right after; a file that has
// become too short ends the connection where it ends. One that stays as it was goes out whole,
// also as the last answer of a connection.
TEST_F(kvpageserverTest, aFileThatChangesWhileSentGoesOutAtItsAnnouncedLength) {
    const std::string file = root + "pages/sub/grow.bin";
    ASSERT_TRUE(server.webAddress(root + "pages/", "sub/grow.bin", {"sub"}));
    const size_t size = 8 << 20;
    const unsigned short port = server.port();
    enum class change { grows, shrinks, none };
    for (const change c : {change::grows, change::shrinks, change::none}) {
        SCOPED_TRACE(static_cast<int>(c));
        ASSERT_TRUE(kvutil::saveFile(file, std::string(size, 'g')));
        const std::string requests = "GET /0/sub/grow.bin HTTP/1.1\r\n" + headers() +
                                     (c == change::none ? "Connection: close\r\n" : "") +
                                     "\r\nGET /0/sub/a%20b.swf HTTP/1.1\r\n" + headers() + "Connection: close\r\n\r\n";
        const auto [head, rest] = whileServing([&] {
            const int s = connectSlow(port);
            sendAll(s, requests);
            const std::string h = readHead(s);
            // The answer is under way and the server cannot have read the whole file yet.
            if (c != change::none) std::filesystem::resize_file(file, c == change::grows ? size + (1 << 20) : size / 4);
            const std::string r = readToEnd(s);
            ::close(s);
            return std::make_pair(h, r);
        });
        EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(size) + "\r\n"), std::string::npos) << head;
        switch (c) {
            case change::grows:
                ASSERT_GE(rest.size(), size);
                EXPECT_EQ(rest.find_first_not_of('g'), size);
                EXPECT_EQ(status(rest.substr(size)), 200) << rest.substr(size, 100);
                EXPECT_EQ(httpBody(rest.substr(size)), "FWS");
                break;
            case change::shrinks:
                EXPECT_LT(rest.size(), size);
                EXPECT_EQ(rest.find("HTTP/1.1"), std::string::npos);
                break;
            case change::none:
                EXPECT_EQ(rest.size(), size);
                EXPECT_EQ(rest.find_first_not_of('g'), std::string::npos);
                break;
        }
    }
}
