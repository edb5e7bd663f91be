#include "shell/kvpageserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "generator/kvutil.h"
#include "qtconvert/Latin1.h"

namespace {

// One raw request, sent byte for byte as written (no client library tidies the path), and the
// whole answer. The server runs on this thread, so the client runs on another meanwhile.
std::string exchange(const std::string& host, unsigned short port, const std::string& request) {
    auto answer = std::async(std::launch::async, [&] {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
        std::string out;
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(s);
            return std::string("no connection");
        }
        timeval limit{5, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        [[maybe_unused]] const ssize_t sent = ::send(s, request.data(), request.size(), 0);
        char buffer[65536];
        // The server keeps the connection open: the answer ends with its headers (HEAD) or with
        // as many bytes of body as they announce.
        const bool head = request.rfind("HEAD ", 0) == 0;
        const auto complete = [&] {
            const size_t end = out.find("\r\n\r\n");
            if (end == std::string::npos) return false;
            if (head) return true;
            const size_t at = out.find("\r\nContent-Length: ");
            if (at == std::string::npos || at > end) return false;
            return out.size() - (end + 4) >= std::stoull(out.substr(at + 18));
        };
        for (ssize_t n; !complete() && (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;)
            out.append(buffer, static_cast<size_t>(n));
        ::close(s);
        return out;
    });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return answer.get();
}

std::string get(unsigned short port, const std::string& target, const std::string& method = "GET") {
    return exchange("127.0.0.1", port,
                    method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

int status(const std::string& answer) {
    return answer.size() > 12 && answer.compare(0, 5, "HTTP/") == 0 ? std::stoi(answer.substr(9, 3)) : -1;
}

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
