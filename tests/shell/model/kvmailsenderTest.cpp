#include "shell/model/kvmailsender.h"

#include <gtest/gtest.h>

#include "shell/model/MailServer.h"
#include "shell/model/kvmail.h"
#include "support/TempFolder.h"

namespace {

TEST(kvmailsender, onlyAPlainHostAndPortNameTheServer) {
    struct Case {
        const char* setting;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"mail.example.org", "smtp://mail.example.org"},
        {" mail.example.org:587 ", "smtp://mail.example.org:587"},
        {"mail.example.org:465", "smtps://mail.example.org:465"},
        {"[::1]:25", "smtp://[::1]:25"},
        {"", std::nullopt},
        {"mail.example.org:", std::nullopt},
        {"mail.example.org:0", std::nullopt},
        {"mail.example.org:70000", std::nullopt},
        {"mail.example.org:25x", std::nullopt},
        {"smtp://mail.example.org", std::nullopt},
        {"mail.example.org/path", std::nullopt},
        {"user@mail.example.org", std::nullopt},
        {"mail.example.org\r\nQUIT", std::nullopt},
        {"mail example.org", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kvmailsender::serverAddress(c.setting), c.address) << c.setting;
}

class Credentials : public kvmailauthenticator {
public:
    std::pair<std::string, std::string> getPasswordAuthentication() const override { return {"bob", "pw"}; }
};

std::string smallMessage(const std::string& to) {
    kvmail::message m;
    m.from = "a@example.org";
    m.to = to;
    m.subject = "Flash e-mail from a@example.org";
    m.messageid = "1@example.org";
    m.filename = "m.swf";
    m.movie = "FWS";
    m.page = "<HTML></HTML>";
    return kvmail::compose(m);
}

// A server that offers STARTTLS (and takes no mail without it) gets the message over TLS, the
// credentials too; a certificate that is not trusted ends the send instead of falling back to
// clear text.
TEST(kvmailsender, startTlsIsUsedWhenOfferedAndItsCertificateChecked) {
    velumo_test::TempFolder certificates;
    MailServer server({"--tls", certificates.path(), "--user", "bob:pw"});
    ASSERT_FALSE(server.address().empty()) << "the test SMTP server did not start";

    kvmailconfiguration trusted;
    trusted.host = server.address();
    trusted.certificates = certificates.path() + "/cert.pem";
    Credentials credentials;
    trusted.authenticate = true;
    trusted.user = "bob";
    trusted.authenticator = &credentials;
    int progress = 0;
    EXPECT_EQ(kvmailsender::send(trusted, "a@example.org", "b@example.org", smallMessage("b@example.org"),
                                 [&] { ++progress; }),
              std::nullopt);
    EXPECT_GT(progress, 0);

    kvmailconfiguration untrusted = trusted;
    untrusted.certificates.clear();
    const std::optional<std::string> failure =
        kvmailsender::send(untrusted, "a@example.org", "c@example.org", smallMessage("c@example.org"));
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("certificate"), std::string::npos) << *failure;

    const std::vector<Json>& received = server.finish();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["rcpt_tos"][0].str(), "b@example.org");
    EXPECT_EQ(received[0]["login"].str(), "bob");
    // The untrusted server never got as far as AUTH.
    EXPECT_EQ(server.authentications.size(), 1u);
}

// The page and the movie's file name are in the movies' code page and say so: a real mail parser
// reads the euro sign, typographic quotes and umlauts back from both.
TEST(kvmailsender, pageAndFileNameCarryTheCharsetOfTheirBytes) {
    MailServer server;
    ASSERT_FALSE(server.address().empty()) << "the test SMTP server did not start";
    kvmailconfiguration plain;
    plain.host = server.address();
    kvmail::message m;
    m.from = "a@example.org";
    m.to = "b@example.org";
    m.subject = "Flash e-mail from a@example.org";
    m.messageid = "2@example.org";
    m.filename = "\x80 \x93x\x94 \xFC.swf";
    m.movie = "FWS";
    m.page = "<HTML>\x80 \x93x\x94 \xE4\xF6\xFC\xDF \x85 \x96 \x99</HTML>";
    EXPECT_EQ(kvmailsender::send(plain, m.from, m.to, kvmail::compose(m)), std::nullopt);

    const std::vector<Json>& received = server.finish();
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0]["parts"].size(), 2u);
    // The parser hands characters beyond Latin-1 over as UTF-8.
    EXPECT_EQ(received[0]["parts"][0]["filename"].str(), "\u20AC \u201Cx\u201D \xFC.swf");
    EXPECT_EQ(received[0]["parts"][1]["text"].str(),
              "<HTML>\u20AC \u201Cx\u201D \xE4\xF6\xFC\xDF \u2026 \u2013 \u2122</HTML>");
    EXPECT_EQ(received[0]["defects"].size(), 0u);
}

}  // namespace
