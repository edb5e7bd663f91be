/*
 * Tests the URL kinds behind QEUrl: query-string parsing and percent-decoding, password redaction,
 * file names resolved against a template folder, choosing the kind by prefix in newUrl, local
 * paths of file URLs, connection reuse timed by CacheClock, and the database and stream-provider
 * kinds. Fixture tests get a fresh InstallDir and read its collected log to count connection
 * messages. Expected failures go through qeOf, which turns a thrown QEException into its key and
 * first parameter so that a whole pair can be compared in one expectation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/InstallDir.h"
#include "flash/cache/CacheClock.h"
#include "flash/url/FileUrl.h"
#include "flash/url/JDBCUrl.h"
#include "flash/url/ProvUrl.h"
#include "flash/url/QEUrl.h"
#include "flash/url/URLUrl.h"
#include "flash/util/FlashBuffer.h"
#include "flash/util/IOException.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

using namespace flash;
using velumo_test::InstallDir;

namespace {

// The key and first parameter of the QEException that f raises.
template <class F>
std::pair<std::string, std::string> qeOf(F f) {
    // Only QEException is caught, so any other exception escapes and fails the test. A call that
    // returns normally yields the "<no exception>" marker, so an expectation of an error key can't
    // pass when nothing was thrown.
    try {
        f();
    } catch (const QEException& e) {
        // When the exception carries no parameters, the second element is the empty string.
        return {e.getMessageKey(), e.getParameters() ? e.getParameters()->at(0) : ""};
    }
    return {"<no exception>", ""};
}

// Reads the whole URL through Util::readUrl and copies its bytes into a string, so every URL kind
// can be compared as text.
std::string contentOf(QEUrl& url) {
    auto bytes = Util::readUrl(url).toBytes();
    return std::string(bytes.begin(), bytes.end());
}

class QEUrlTest : public ::testing::Test {
protected:
    // dir_ is held in an optional so that each test builds its own InstallDir here and TearDown
    // can destroy it explicitly.
    void SetUp() override {
        dir_.emplace();
        dir_->init();
        logger_ = dir_->collectLog();
    }
    void TearDown() override { dir_.reset(); }

    std::optional<InstallDir> dir_;
    std::shared_ptr<velumo_test::CollectingLogger> logger_;
};

// Minimal concrete QEUrl, used here only to reach the base class's parseQueryString; its null
// stream is never read in this file.
struct TestUrl : QEUrl {
    std::string getName() override { return "t"; }
    std::unique_ptr<std::istream> getInputStream() override { return nullptr; }
};

TEST(QEUrlQuery, ParseAndDecode) {
    using P = QEUrl::Parameters;
    struct Case {
        const char* text;
        std::optional<P> expected;
    };
    // The cases show the parser's rules. Empty pairs between && are skipped, and a pair without
    // '=' makes the whole query invalid. Only the first '=' splits, so "1=2" is the value. A later
    // duplicate key replaces an earlier one, and an empty key is allowed. "x?" gives no parameters
    // while a text without '?' gives nullopt, and values are plus- and percent-decoded.
    const std::vector<Case> cases = {
        {"x?a=1&&b=2", P{{"a", "1"}, {"b", "2"}}},
        {"x?a=1&b", std::nullopt},
        {"x?a=1=2", P{{"a", "1=2"}}},
        {"x?a= 1 &a=2", P{{"a", "2"}}},
        {"x?=v", P{{"", "v"}}},
        {"x?", P{}},
        {"x", std::nullopt},
        {"x?a=%41+b", P{{"a", "A b"}}},
    };
    TestUrl url;
    for (const auto& c : cases) EXPECT_EQ(url.parseQueryString(c.text), c.expected) << c.text;

    // '+' becomes a space and %XX becomes a single byte, including ones above 0x7F such as %e9. A
    // '%' without two hex digits after it raises std::invalid_argument.
    EXPECT_EQ(QEUrl::decode("a+b%41%e9"), "a bA\xe9");
    for (const char* bad : {"%", "%4", "a%zz", "%4g"}) {
        EXPECT_THROW(QEUrl::decode(bad), std::invalid_argument) << bad;
    }
}

TEST(QEUrlRedact, HidesPasswordValues) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Keys match regardless of case and include password, PWD and passwd. Both '&' and ';'
    // separate pairs, and a percent-encoded url value is handled too, where %3D and %26 act as the
    // delimiters. Only the value is replaced, with four stars. Names that merely contain a key,
    // and a bare key without '=', are left as they are.
    const std::vector<Case> cases = {
        {"fgjdbc:///?url=u&password=s3cret&query=q", "fgjdbc:///?url=u&password=****&query=q"},
        {"fgjdbc:///?PASSWORD=s3cret", "fgjdbc:///?PASSWORD=****"},
        {"jdbc:odbc:dsn;UID=me;PWD=s3cret;X=1", "jdbc:odbc:dsn;UID=me;PWD=****;X=1"},
        {"url=jdbc%3Ax%3Fpasswd%3Ds3cret%26a%3D1", "url=jdbc%3Ax%3Fpasswd%3D****%26a%3D1"},
        {"mypassword=kept&keyword=pwdless", "mypassword=kept&keyword=pwdless"},
        {"password", "password"},
    };
    for (const auto& c : cases) EXPECT_EQ(QEUrl::redact(c.text), c.expected) << c.text;
}

// Backslashes in a relative name become slashes and the name is joined to the folder. The part
// after '#' becomes the ref and is not part of the file name.
TEST_F(QEUrlTest, FileNamesResolveAgainstTheTemplateFolder) {
    dir_->write("t/images/a.jpg", "JPG");
    const std::string folder = dir_->file("t");
    FileUrl url("images\\a.jpg#x", folder);
    EXPECT_EQ(url.getName(), folder + "/images/a.jpg");
    EXPECT_EQ(url.getRef(), "x");
    EXPECT_GT(url.lastModified(), 0);
    // A name without a query has no parameters, so getParameter gives nullopt.
    EXPECT_EQ(url.getParameter("gmc"), std::nullopt);
    EXPECT_EQ(Util::readUrl(url).toBytes(), (std::vector<std::uint8_t>{'J', 'P', 'G'}));

    // An absolute path ignores the folder passed as the second argument.
    auto absolute = QEUrl::newUrl(folder + "/images/a.jpg", "/elsewhere");
    EXPECT_EQ(absolute->getName(), folder + "/images/a.jpg");

    // A missing file fails at construction, and its parameter is the fully resolved path rather
    // than the name as given.
    EXPECT_EQ(qeOf([&] { FileUrl("images/b.jpg", folder); }),
              std::make_pair(std::string("fileNotFound"), folder + "/images/b.jpg"));
    EXPECT_EQ(qeOf([&] { FileUrl("images", folder); }).first, "fileNotFound");  // a folder is no file
    // Web addresses are not opened: they are names of (missing) files.
    EXPECT_EQ(qeOf([&] { QEUrl::newUrl("http://example.com/a.gif", folder); }).first, "fileNotFound");
}

// With the separator set to a backslash, the drive letter of the folder is kept and each slash of
// the relative name becomes a backslash. file: URLs map to the same drive form.
TEST_F(QEUrlTest, WindowsPathsKeepTheirDriveLetter) {
    Util::setSeparatorsForTests('\\', "\r\n");
    EXPECT_EQ(qeOf([] { FileUrl("images/a.jpg#x", "C:\\t"); }),
              std::make_pair(std::string("fileNotFound"), std::string("C:\\t\\images\\a.jpg")));
    EXPECT_EQ(URLUrl::pathOf("file:/C:/t/a.jpg"), "C:\\t\\a.jpg");
}

// fgftp yields no URL at all. fgjdbc, fgprov and file, matched regardless of case, pick their own
// kinds, and any other text is a file name relative to the given folder. The demo provider is
// registered first because building a ProvUrl with an unknown provider name fails.
TEST_F(QEUrlTest, NewUrlPicksTheKindByPrefix) {
    dir_->write("a.swf", "FWS");
    ProvUrl::providers().add("demo", [] { return nullptr; });
    EXPECT_EQ(QEUrl::newUrl("fgftp:///x"), nullptr);
    EXPECT_NE(dynamic_cast<JDBCUrl*>(QEUrl::newUrl("fgjdbc:///?driver=d&url=u&query=q").get()), nullptr);
    EXPECT_NE(dynamic_cast<ProvUrl*>(QEUrl::newUrl("fgprov:///demo").get()), nullptr);
    EXPECT_NE(dynamic_cast<URLUrl*>(QEUrl::newUrl("FILE://" + dir_->file("a.swf")).get()), nullptr);
    EXPECT_NE(dynamic_cast<FileUrl*>(QEUrl::newUrl("a.swf", dir_->path().string()).get()), nullptr);
}

TEST(URLUrlPath, FileUrlsNameLocalPaths) {
    struct Case {
        const char* url;
        const char* path;
    };
    // pathOf percent-decodes %20 but keeps a '%' not followed by hex digits, drops the query and
    // ref, treats localhost as the local machine, and keeps any other host as a //server prefix.
    const std::vector<Case> cases = {
        {"file:///tmp/a%20b.swf", "/tmp/a b.swf"}, {"file:/tmp/x?gmc=1#r", "/tmp/x"},
        {"file://localhost/tmp/x", "/tmp/x"},      {"file://server/share/x", "//server/share/x"},
        {"file:/tmp/100%", "/tmp/100%"},
    };
    for (const auto& c : cases) EXPECT_EQ(URLUrl::pathOf(c.url), c.path) << c.url;
}

TEST_F(QEUrlTest, UrlConnectionsAreReusedFor500Ms) {
    dir_->write("m.swf", "FWS-data");
    std::int64_t now = 1'000'000;
    // The scoped CacheClock reads the time from now, so the test moves time simply by assigning
    // now.
    const CacheClock::Scoped clock([&] { return now; });
    URLUrl url("file://" + dir_->file("m.swf") + "?gmc=yes&gme=60");
    // lastModified stays 0 until the URL has connected once.
    EXPECT_EQ(url.lastModified(), 0);
    EXPECT_EQ(url.getParameter("gmc"), "yes");
    EXPECT_EQ(url.getParameter("gme"), "60");
    // Two reads in a row connect once but retrieve twice, as the log counts below confirm.
    EXPECT_EQ(Util::readUrl(url).getSize(), 8);
    EXPECT_EQ(Util::readUrl(url).getSize(), 8);
    EXPECT_GT(url.lastModified(), 0);
    // Counts the log lines that begin with prefix; rfind at position 0 is used as a starts-with
    // test.
    auto count = [&](const std::string& prefix) {
        int n = 0;
        for (const auto& l : logger_->lines) n += l.rfind(prefix, 0) == 0;
        return n;
    };
    EXPECT_EQ(count("Connecting to file://"), 1);
    EXPECT_EQ(count("Retrieving file://"), 2);

    // Reads at later times of the clock: whether each connects again.
    const struct {
        std::int64_t at;
        bool connects;
    } reads[] = {{1'000'500, false},
                 {1'000'501, true},
                 {1'001'001, false},
                 {1'000'400, true},  // the clock was set back
                 {1'000'900, false}};
    for (const auto& read : reads) {
        now = read.at;
        const int before = count("Connecting to file://");
        // Calling getInputStream alone is enough to connect or reuse; the stream is never read.
        url.getInputStream();
        EXPECT_EQ(count("Connecting to file://") - before, read.connects ? 1 : 0) << read.at;
    }
}

TEST_F(QEUrlTest, UrlRefreshLogsAndSwallowsErrors) {
    URLUrl url("file://" + dir_->file("gone.swf"));
    // Opening a missing file raises IOException, whereas refresh catches the same failure and logs
    // a line that names the file.
    EXPECT_THROW(url.getInputStream(), IOException);
    EXPECT_NO_THROW(url.refresh());
    ASSERT_FALSE(logger_->lines.empty());
    EXPECT_NE(logger_->lines.back().find("gone.swf"), std::string::npos);
}

// Records each query as url|user|password|query, with '-' for an absent credential. It throws for
// the query "fail" and otherwise returns a table that holds a null cell and a cell containing a
// quote.
struct FakeDriver : JDBCUrl::DatabaseDriver {
    // Static, so the record outlives each driver instance that the registered factory creates.
    static inline std::vector<std::string> calls;
    JDBCUrl::Table query(const std::string& url, const std::optional<std::string>& userid,
                         const std::optional<std::string>& password, const std::string& query) override {
        calls.push_back(url + "|" + userid.value_or("-") + "|" + password.value_or("-") + "|" + query);
        if (query == "fail") throw std::runtime_error("table missing");
        return {{"x", std::nullopt, "y\"z"}, {"1"}};
    }
};

TEST_F(QEUrlTest, DatabaseQueries) {
    // A JDBC URL without a query parameter is invalid. The error's parameter is the URL text, with
    // any password redacted.
    EXPECT_EQ(qeOf([] { JDBCUrl("fgjdbc:///?driver=d&url=u"); }),
              std::make_pair(std::string("invalUrl"), std::string("fgjdbc:///?driver=d&url=u")));
    EXPECT_EQ(qeOf([] { JDBCUrl("fgjdbc:///?driver=d&url=u&password=pw&userid=me"); }).second,
              "fgjdbc:///?driver=d&url=u&password=****&userid=me");
    EXPECT_EQ(qeOf([] { JDBCUrl("fgjdbc:///no-query"); }).first, "invalUrl");

    // getName is built as url@userid/query, where null stands for a missing user and the query is
    // shown decoded.
    JDBCUrl anonymous("fgjdbc:///?driver=fake&url=jdbc:x&query=select+1&gmc=no");
    EXPECT_EQ(anonymous.getName(), "jdbc:x@null/select 1");
    EXPECT_EQ(anonymous.getParameter("gmc"), "no");
    EXPECT_EQ(anonymous.lastModified(), 0);
    // Before a driver named fake is registered, getData fails with an IOException reading "driver
    // not found".
    try {
        anonymous.getData();
        ADD_FAILURE() << "no driver is linked";
    } catch (const IOException& e) {
        EXPECT_STREQ(e.what(), "driver not found");
    }

    JDBCUrl::drivers().add("fake", [] { return std::make_shared<FakeDriver>(); });
    FakeDriver::calls.clear();
    EXPECT_EQ(contentOf(anonymous), "\"x\",\"\",\"y\"z\"\n\"1\"\n");
    // The url value is decoded before it reaches the driver, as pwd=hidden in the call record
    // shows, but it is redacted in getName. The driver's runtime_error reaches the caller as an
    // IOException.
    JDBCUrl withUser("fgjdbc:///?driver=fake&url=jdbc:x%3Bpwd%3Dhidden&query=fail&userid=me&password=pw");
    EXPECT_EQ(withUser.getName(), "jdbc:x;pwd=****@me/fail");
    EXPECT_THROW(withUser.getData(), IOException);
    EXPECT_EQ(FakeDriver::calls, (std::vector<std::string>{"jdbc:x|-|-|select 1", "jdbc:x;pwd=hidden|me|pw|fail"}));
}

TEST(JDBCUrlText, RowsAsQuotedCommaSeparatedText) {
    using T = JDBCUrl::Table;
    // Each cell is wrapped in quotes without escaping inner quotes, and a null cell becomes "".
    // Cells are joined by commas and each row ends with a newline, so an empty row is a bare
    // newline and an empty table is empty text.
    EXPECT_EQ(JDBCUrl::toText(T{{"x", std::nullopt, "y\"z"}}), "\"x\",\"\",\"y\"z\"\n");
    EXPECT_EQ(JDBCUrl::toText(T{{"a"}, {"b", "c"}, {}}), "\"a\"\n\"b\",\"c\"\n\n");
    EXPECT_EQ(JDBCUrl::toText(T{}), "");
}

// Returns the text parameter as a stream. It throws when there is no text and returns null for
// "none", which covers both failure paths that ProvUrl reports as IOException.
struct EchoProvider : ProvUrl::StreamProvider {
    std::unique_ptr<std::istream> getStream(const QEUrl::Parameters& parms) override {
        auto it = parms.find("text");
        if (it == parms.end()) throw std::runtime_error("no text given");
        if (it->second == "none") return nullptr;
        return std::make_unique<std::istringstream>(it->second);
    }
};

TEST_F(QEUrlTest, StreamProvidersByName) {
    ProvUrl::providers().add("echo", [] { return std::make_shared<EchoProvider>(); });
    ProvUrl url("fgprov:///echo?text=hello+there&gmc=1");
    EXPECT_EQ(url.getName(), "echo");
    EXPECT_EQ(url.getParameter("gmc"), "1");
    EXPECT_EQ(contentOf(url), "hello there");
    EXPECT_EQ(ProvUrl("fgprov:///echo").getParameter("text"), std::nullopt);

    EXPECT_EQ(qeOf([] { ProvUrl("fgprov://?echo"); }).first, "invalUrl");  // '?' at position 9
    // A provider must already be registered when the URL is built, and a query pair without '='
    // makes the URL invalid. The error parameter is redacted as for JDBC URLs.
    EXPECT_EQ(qeOf([] { ProvUrl("fgprov:///unknown?a=1"); }).first, "invalUrl");
    EXPECT_EQ(qeOf([] { ProvUrl("fgprov:///echo?a"); }).first, "invalUrl");
    EXPECT_EQ(qeOf([] { ProvUrl("fgprov:///echo?password=pw&a"); }).second, "fgprov:///echo?password=****&a");

    // A provider that throws and one that returns null both come out of getInputStream as an
    // IOException.
    for (const char* text : {"fgprov:///echo", "fgprov:///echo?text=none"}) {
        ProvUrl failing(text);
        EXPECT_THROW(failing.getInputStream(), IOException) << text;
    }
}

}  // namespace
