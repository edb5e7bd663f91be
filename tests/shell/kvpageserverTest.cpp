#include "shell/kvpageserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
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

std::string get(unsigned short port, const std::string& target, const std::string& method = "GET") {
    return velumo_test::httpGet(port, target, method);
}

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

    QTemporaryDir dir;
    std::string root;
    kvhttppageserver server;
};

TEST_F(kvpageserverTest, servesFilesOfItsFoldersWithTheirTypes) {
    const std::optional<std::string> address = server.address(root + "pages/", "sub/a b.swf");
    ASSERT_TRUE(address);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/" + server.token() + "/0/";
    EXPECT_EQ(*address, base + "sub/a%20b.swf");
    EXPECT_EQ(server.token().size(), 32u);
    // The same folder keeps its number; another gets the next.
    EXPECT_EQ(server.address(root + "pages", "index.html"), base + "index.html");
    EXPECT_EQ(server.address(root + "pages", "same.html"), base + "same.html");
    EXPECT_EQ(server.address(root + "pages/sub/", "x"),
              "http://127.0.0.1:" + std::to_string(server.port()) + "/" + server.token() + "/1/x");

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
    const std::string prefix = "/" + server.token() + "/0/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string answer = get(server.port(), prefix + c.path);
        EXPECT_EQ(status(answer), 200);
        EXPECT_NE(answer.find(std::string("\r\nContent-Type: ") + c.type + "\r\n"), std::string::npos) << answer;
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), c.body);
    }
    // HEAD: the headers and no body.
    const std::string head = get(server.port(), prefix + "index.html", "HEAD");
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
        const std::optional<std::string> address = server.address(folder, c.file);
        ASSERT_TRUE(address);
        EXPECT_EQ(*address,
                  "http://127.0.0.1:" + std::to_string(server.port()) + "/" + server.token() + "/0/" + c.encoded);
        const std::string answer = get(server.port(), address->substr(address->find('/', 7)));
        EXPECT_EQ(status(answer), 200) << answer;
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "body of " + c.file);
    }
}

TEST_F(kvpageserverTest, nothingOutsideItsFoldersNorWithoutTheTokenNorOtherMethods) {
    ASSERT_TRUE(server.address(root + "pages/", "index.html"));
    const std::string t = "/" + server.token();
    const std::string secretpath = root + "secret.txt";
    struct Case {
        std::string method, target;
    } cases[] = {
        {"GET", t + "/0/../secret.txt"},
        {"GET", t + "/0/sub/../../secret.txt"},
        {"GET", t + "/0/%2e%2e/secret.txt"},
        {"GET", t + "/0/%2E%2E/secret.txt"},
        {"GET", t + "/0/.%2e/secret.txt"},
        {"GET", t + "/0/..%2fsecret.txt"},
        {"GET", t + "/0/..%2Fsecret.txt"},
        {"GET", t + "/0/..%5csecret.txt"},
        {"GET", t + "/0/%2e%2e%2fsecret.txt"},
        {"GET", t + "/0/out.txt"},        // a link that leads out
        {"GET", t + "/0/up/secret.txt"},  // through a linked folder
        {"GET", t + "/0/" + secretpath},  // an absolute path after the folder
        {"GET", t + "/0//" + secretpath.substr(1)},
        {"GET", t + "/0/%2F" + secretpath.substr(1)},
        {"GET", secretpath},       // no token at all
        {"GET", "/0/index.html"},  // no token, the rest right
        {"GET", "/" + std::string(32, '0') + "/0/index.html"},
        {"GET", t + "/1/index.html"},  // a folder it was not given
        {"GET", t + "/00/index.html"},
        {"GET", t + "/-0/index.html"},
        {"GET", t + "/0/"},  // no listing
        {"GET", t + "/0/sub"},
        {"GET", t + "/0/index.html%00.txt"},
        {"POST", t + "/0/index.html"},
        {"PUT", t + "/0/index.html"},
        {"DELETE", t + "/0/index.html"},
        {"OPTIONS", t + "/0/index.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        const std::string answer = get(server.port(), c.target, c.method);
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
    const std::optional<std::string> address = server.address(root + "pages/", "sub/a b.swf", {"sub", "player"});
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/" + server.token() + "/";
    EXPECT_EQ(address, base + "0/sub/a%20b.swf");
    EXPECT_EQ(server.address(root + "pages", "index.html"), base + "1/index.html");
    EXPECT_EQ(server.address(root + "pages/", "x", {"sub", "player"}), base + "0/x");

    const std::string t = "/" + server.token();
    struct Case {
        std::string target;
        int status;
    } cases[] = {
        {t + "/0/sub/a%20b.swf", 200},
        {t + "/0/player/core.wasm", 200},
        {t + "/0/%70layer/core.wasm", 200},
        {t + "/0/sub/player/core.wasm", 200},  // a link from one offered folder into another
        {t + "/0/index.html", 404},            // a file of the folder itself
        {t + "/0/same.html", 404},
        {t + "/0/missing.html", 404},
        {t + "/0/sub/back.html", 404},     // a link that leads out of the offered folders
        {t + "/0/linked/a%20b.swf", 404},  // a folder not offered that leads into one
        {t + "/0/up/secret.txt", 404},     // and one that leads out of the whole folder
        {t + "/0/Sub/a%20b.swf", 404},     // names are compared exactly
        {t + "/0/player", 404},            // an offered folder is no file
        {t + "/0/../secret.txt", 403},     // the usual checks stay as they were
        {t + "/1/index.html", 200},
        {t + "/1/linked/a%20b.swf", 404},  // the page does not name it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string answer = get(server.port(), c.target);
        EXPECT_EQ(status(answer), c.status) << answer;
        if (c.status != 200) {
            EXPECT_EQ(answer.find("<p>page"), std::string::npos);
        }
    }
    EXPECT_EQ(status(get(server.port(), t + "/0/index.html", "HEAD")), 404);
}

TEST_F(kvpageserverTest, listensOnTheLoopbackAddressOnly) {
    ASSERT_TRUE(server.address(root + "pages/", "index.html"));
    EXPECT_EQ(status(get(server.port(), "/" + server.token() + "/0/index.html")), 200);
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
    ASSERT_TRUE(server.address(root + "pages/", "index.html"));
    const std::string target = "/" + server.token() + "/0/index.html";
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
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
    EXPECT_EQ(status(get(server.port(), target)), 200);
}

// A connection that sends nothing, or only part of a request, is dropped after the idle time;
// one that keeps asking is kept, and answers come in the order asked, the last with
// "Connection: close" ending the connection (an HTTP/1.0 request ends it unasked).
TEST_F(kvpageserverTest, idleConnectionsAreDroppedAndConnectionCloseIsHonoured) {
    server.setIdleTimeout(300);
    ASSERT_TRUE(server.address(root + "pages/", "index.html"));
    const std::string target = "/" + server.token() + "/0/index.html";
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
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

    ASSERT_TRUE(server.address(root + "pages/", "index.html"));
    const std::string target = "/" + server.token() + "/0/index.html";
    const unsigned short port = server.port();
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
        const std::string answer = velumo_test::httpGet(port, target);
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
    ASSERT_TRUE(server.address(root + "pages/", "index.html"));
    const std::string port = std::to_string(server.port());
    const std::string target = "/" + server.token() + "/0/index.html";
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
        const std::string answer = exchange(
            "127.0.0.1", server.port(), "GET " + target + " HTTP/1.1\r\n" + c.headers + "Connection: close\r\n\r\n");
        EXPECT_EQ(status(answer), c.status) << answer;
        EXPECT_EQ(answer.find("<p>page") != std::string::npos, c.status == 200);
    }
}

// A project's folder holds more than its page needs: the page, the media that the page or the
// script it loads names (as written or percent-encoded, whole names only) and the player are
// served;
// other files of the folder (other projects, the effect data), and hidden files anywhere, are
// not. Every answer forbids the page connections to other sites.
TEST_F(kvpageserverTest, aPageFolderOffersOnlyWhatItsPagesName) {
    const std::string folder = root + "Données/";
    QDir().mkpath(qpath(folder + "player"));
    QDir().mkpath(qpath(folder + "media"));
    const std::pair<std::string, std::string> files[] = {
        {"menu1.html",
         "<SCRIPT src=\"player/ruffle.js\"></SCRIPT><EMBED src=\"menu1.swf\">"
         "<A href=\"notes.txt\"><A href=\"other1.html\">"
         "<SCRIPT language=\"JavaScript\" src=\"ticker%C2%A01.js\"></SCRIPT>"},
        {"menu1.swf", "FWS-MENU"},
        {"ticker\xC2\xA0"
         "1.js",
         "document.writeln('<img src=\"media/ça va.png\"><img src=\"./logo.gif\">');"},
        {"media/ça va.png", "PNG-1"},
        {"logo.gif", "GIF-1"},
        {"enu1.swf", "NOT-NAMED"},
        {"other1.html", "OTHER-PROJECT"},
        {"notes.txt", "NOTES"},
        {"menu1.prm", "EFFECT-DATA"},
        {"player/ruffle.js", "PLAYER"},
        {"player/.cache", "HIDDEN"},
        {".kvsettings", "HIDDEN"},
    };
    for (const auto& [name, text] : files) ASSERT_TRUE(kvutil::saveFile(folder + name, text)) << name;
    const std::optional<std::string> address = server.address(folder, "menu1.html");
    ASSERT_TRUE(address);
    const std::string prefix = address->substr(address->find('/', 8));
    const std::string base = prefix.substr(0, prefix.size() - std::string("menu1.html").size());

    struct Case {
        std::string path;
        const char* body;  // nullptr: 404
    } cases[] = {
        {"menu1.html", "<SCRIPT"},
        {"menu1.swf", "FWS-MENU"},
        {"ticker%C2%A01.js", "document"},
        {"media/%C3%A7a%20va.png", "PNG-1"},
        {"logo.gif", "GIF-1"},
        {"player/ruffle.js", "PLAYER"},
        {"enu1.swf", nullptr},
        {"other1.html", nullptr},  // named, but a page, and no media
        {"notes.txt", nullptr},
        {"menu1.prm", nullptr},
        {"player/.cache", nullptr},
        {".kvsettings", nullptr},
        {"%2Ekvsettings", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string answer = get(server.port(), base + c.path);
        EXPECT_EQ(status(answer), c.body ? 200 : 404) << answer;
        EXPECT_NE(answer.find("\r\nContent-Security-Policy: default-src 'self' "), std::string::npos) << answer;
        if (c.body) {
            EXPECT_TRUE(httpBody(answer).starts_with(c.body)) << answer;
        }
        for (const char* hidden : {"NOT-NAMED", "OTHER-PROJECT", "NOTES", "EFFECT-DATA", "HIDDEN"})
            EXPECT_EQ(answer.find(hidden), std::string::npos);
    }
    // Asked for as a page of its own, the other project is served too.
    ASSERT_TRUE(server.address(folder, "other1.html"));
    EXPECT_EQ(httpBody(get(server.port(), base + "other1.html")), "OTHER-PROJECT");
}
