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
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "support/RawHttp.h"

namespace {

using velumo_test::exchange;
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
// not, and however it is reached. Offered whole, the same folder still serves everything.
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
        {t + "/1/linked/a%20b.swf", 200},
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
