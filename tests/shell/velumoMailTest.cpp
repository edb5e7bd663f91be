/*
 * Tests the command that e-mails a generated Flash movie. The fixture starts the program with
 * given settings, types into the send dialog's widgets by object name, and clicks send; results
 * are read back from the error dialogs that ScriptedDialogs records and from the messages a local
 * MailServer received, which `finish()` returns as parsed Json. The process-wide secret store is
 * an in-memory store, emptied around each test so a saved SMTP password cannot carry over. The
 * tests set the dialog's fields before `send()`, which opens the dialog and then presses its send
 * button.
 */
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "shell/model/MailServer.h"
#include "generator/kvutil.h"
#include "qtconvert/Latin1.h"
#include "platform/SecretStore.h"
#include "shell/ProgramFixture.h"
#include "shell/velumo.h"
#include "support/ScriptedDialogs.h"

namespace {

// A generated movie as far as sending cares: SWF-looking bytes of every value, with the effect
// data block in the middle.
std::string movieBytes(const std::string& html) {
    // The "FWS" header is followed by all 256 byte values, so comparing the decoded attachment
    // with these bytes proves that every possible byte survives the base64 transfer.
    std::string bytes = "FWS\x05";
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // Only the HTML and GENERATED blocks feed the mail page. For example,
    // `movieBytes("width=320\r\nheight=240\r\n")` leads to `WIDTH="320" HEIGHT="240"` and a
    // 320-pixel table cell, and backgroundcolor 336699 becomes `bgcolor="#336699"`.
    bytes += "<APPLETINFO>\r\nappletname=Scroller\r\napplettype=FLASH\r\n</APPLETINFO>\r\n<HTML>\r\n" + html +
             "</HTML>\r\n<GENERATED>\r\nbackgroundcolor=336699\r\n</GENERATED>\r\n";
    // The length of 7 must be given explicitly. The text holds a NUL, and building the string from
    // a plain `char` pointer would stop there. The trailing lone "." line would end an SMTP DATA
    // section if it were sent unencoded.
    bytes += std::string("\0\x01\r\n.\r\n", 7);
    return bytes;
}

class velumoMailTest : public ProgramFixture {
protected:
    // The store is shared by the whole process, so it is emptied before the fixture's setup. That
    // way a password saved by an earlier test is never found.
    void SetUp() override {
        ProgramFixture::SetUp();
        store.entries.clear();
    }
    // The store is emptied again after the program is torn down, so nothing the program saved on
    // exit reaches the next test.
    void TearDown() override {
        ProgramFixture::TearDown();
        store.entries.clear();
    }

    // The movie file in the work folder, named in the dialog.
    std::string chooseMovie(const std::string& name, const std::string& bytes) {
        // The name is appended to the work folder exactly as given, with no separator added in
        // between.
        const std::string path = main->getWorkFolder() + name;
        EXPECT_TRUE(kvutil::saveFile(path, bytes));
        field("emailflashfilefield")->setText(qtext(path));
        return path;
    }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    void fill(const std::string& sender, const std::string& recipients) {
        field("senderemailfield")->setText(qtext(sender));
        field("recipientsfield")->setText(qtext(recipients));
    }
    // Each call runs the menu command again before clicking. Fields typed earlier are kept,
    // because the dialog remembers its contents between openings.
    void send() {
        main->emailflashitemActionPerformed();
        find<QPushButton>("sendemailbutton")->click();
    }
    // Only Error-kind calls are collected; the YesNo questions and file dialogs are left out.
    // `dialogs.calls` is never cleared here, so the count adds up over every send in a test, and
    // the later tests rely on that running total.
    QStringList errors() const {
        QStringList texts;
        for (const auto& c : dialogs.calls)
            if (c.kind == ScriptedDialogs::Kind::Error) texts << c.text;
        return texts;
    }
    // Every wait window of the send is hidden again.
    bool waitWindowHidden() const {
        // Other windows use labels with the same object name, so they are told apart by their
        // text. If no wait label exists at all, the result is false, so a true result also proves
        // that the wait window was created.
        bool seen = false;
        for (QLabel* label : main->getShell()->findChildren<QLabel*>("messagelabel")) {
            if (label->text() != "E-mailing... Please wait.") continue;
            seen = true;
            if (label->window()->isVisible()) return false;
        }
        return seen;
    }

    // A `dynamic_cast` to a reference throws `std::bad_cast` if the installed store is not the
    // in-memory one. Fixture construction then fails instead of the test writing to a real store.
    platform::MemorySecretStore& store = dynamic_cast<platform::MemorySecretStore&>(platform::secretStore());
};

// An empty `smtpserver` value counts as having no server.
TEST_F(velumoMailTest, withoutAServerTheCommandOffersTheSettings) {
    startPastStartUp("smtpserver=\r\n");
    // No answer has been scripted yet, so the question is not answered yes, and the settings stay
    // hidden, as checked below.
    main->emailflashitemActionPerformed();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::YesNo);
    EXPECT_EQ(dialogs.calls[0].title, "Error!");
    EXPECT_EQ(dialogs.calls[0].text,
              "You have not configured the SMTP send mail server setting.\r\nYou can't send e-mails without it, do you "
              "want to do it now?");
    EXPECT_FALSE(find<QWidget>("SettingsDialog")->isVisible());
    dialogs.answer(true);
    // With yes queued, the same command now opens the settings dialog instead of the send dialog.
    main->emailflashitemActionPerformed();
    EXPECT_TRUE(find<QWidget>("SettingsDialog")->isVisible());
    EXPECT_FALSE(find<QWidget>("SendMailDialog")->isVisible());
}

TEST_F(velumoMailTest, dialogHoldsItsFieldsAndRemembersThem) {
    startPastStartUp("smtpserver=mail.example.org\r\n");
    main->emailflashitemActionPerformed();
    QWidget* d = find<QWidget>("SendMailDialog");
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), "Advanced Velumo - Send Flash e-mail");
    EXPECT_EQ(d->size(), QSize(555, 440));
    // Both address fields start as a lone "@".
    EXPECT_EQ(field("senderemailfield")->text(), "@");
    EXPECT_EQ(field("recipientsfield")->text(), "@");
    EXPECT_EQ(field("emailflashfilefield")->geometry(), QRect(140, 90, 370, 20));
    EXPECT_TRUE(find<QRadioButton>("bottomradiobutton")->isChecked());
    find<QRadioButton>("upperradiobutton")->click();
    EXPECT_FALSE(find<QRadioButton>("bottomradiobutton")->isChecked());

    dialogs.answerFile("/some/where/movie.swf");
    find<QPushButton>("browseflashfilefield")->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "Open File...");
    EXPECT_EQ(dialogs.calls[0].request.patterns, QStringList{"*.swf"});
    EXPECT_EQ(dialogs.calls[0].request.folder, qtext(main->getWorkFolder()));
    EXPECT_EQ(field("emailflashfilefield")->text(), "/some/where/movie.swf");

    // Cancel only hides the dialog. On reopening, the chosen file and the upper radio button are
    // still set.
    find<QPushButton>("cancelemailbutton")->click();
    EXPECT_FALSE(d->isVisible());
    main->emailflashitemActionPerformed();
    EXPECT_EQ(field("emailflashfilefield")->text(), "/some/where/movie.swf");
    EXPECT_TRUE(find<QRadioButton>("upperradiobutton")->isChecked());
}

// Two recipients, the first refused by the server: the refusal is reported and the others still
// get one message each, which the server's own MIME parser reads back to the byte.
TEST_F(velumoMailTest, eachRecipientGetsItsOwnMessageAndARefusalIsReported) {
    // The server refuses this one recipient, so the first of the three addresses fails while the
    // other two succeed.
    MailServer server({"--reject", "first@example.org"});
    ASSERT_FALSE(server.address().empty()) << "the test SMTP server (python3-aiosmtpd) did not start";
    startPastStartUp("smtpserver=" + server.address() + "\r\n");
    const std::string movie = movieBytes("width=320\r\nheight=240\r\n");
    chooseMovie("my movie.swf", movie);
    // The sender has a leading blank. The envelope and From header come out trimmed, but the
    // Subject keeps it, which is why two blanks appear before the address in that check.
    fill(" sender@example.org", "first@example.org; second@example.org third@example.org");
    // Latin-1, a long line, "=", a blank before a line end and a line that is just a dot.
    const std::string comment = "H\xE9llo = 1 \n" + std::string(100, 'x') + "\n.\n<B>bold</B>";
    find<QTextEdit>("commentsfield")->setPlainText(qtext(comment));
    find<QRadioButton>("leftradiobutton")->click();
    // Seen from inside the send: the wait window is up while the messages go out.
    bool waitShownWhileSending = false;
    // A zero-delay timer fires only once the event loop runs. The flag can therefore be set only
    // if the send processes events while the wait window is visible; if events ran only after the
    // send, the window would already be hidden.
    QTimer::singleShot(0, main->getShell(), [&] {
        for (QLabel* label : main->getShell()->findChildren<QLabel*>("messagelabel"))
            if (label->text() == "E-mailing... Please wait." && label->window()->isVisible())
                waitShownWhileSending = true;
    });
    send();
    EXPECT_TRUE(waitShownWhileSending);

    ASSERT_EQ(errors().size(), 1) << errors().join("\n").toStdString();
    EXPECT_TRUE(
        errors()[0].startsWith("Error! An error occurred when sending e-mail to first@example.org. Error type : "))
        << errors()[0].toStdString();
    EXPECT_TRUE(errors()[0].contains("550")) << errors()[0].toStdString();
    EXPECT_TRUE(waitWindowHidden());
    EXPECT_FALSE(find<QWidget>("SendMailDialog")->isVisible());

    const std::vector<Json>& received = server.finish();
    // The refused address produces no message. The other two arrive in the order they were typed,
    // one envelope recipient each.
    ASSERT_EQ(received.size(), 2u);
    const char* to[] = {"second@example.org", "third@example.org"};
    for (size_t i = 0; i < 2; ++i) {
        const Json& m = received[i];
        EXPECT_EQ(m["mail_from"].str(), "sender@example.org");
        ASSERT_EQ(m["rcpt_tos"].size(), 1u);
        EXPECT_EQ(m["rcpt_tos"][0].str(), to[i]);
        EXPECT_EQ(m["headers"]["To"].str(), to[i]);
        EXPECT_EQ(m["headers"]["From"].str(), "sender@example.org");
        EXPECT_EQ(m["headers"]["Subject"].str(), "Flash e-mail from  sender@example.org");
        EXPECT_FALSE(m["headers"]["Date"].str().empty());
        // No user name is configured, so no login is attempted.
        EXPECT_TRUE(m["login"].isNull());
        EXPECT_EQ(m["defects"].size(), 0u);
        // The page is the root part, named by the `start` parameter. The movie is reached through
        // `cid:velumomovie`, which matches its Content-ID `<velumomovie>`.
        EXPECT_EQ(m["type"].str(), "multipart/related");
        EXPECT_EQ(m["root_type"].str(), "text/html");
        ASSERT_EQ(m["parts"].size(), 2u);

        const Json& file = m["parts"][0];
        EXPECT_EQ(file["content_type"].str(), "application/x-shockwave-flash");
        EXPECT_EQ(file["content_id"].str(), "<velumomovie>");
        EXPECT_EQ(file["filename"].str(), "my movie.swf");
        EXPECT_EQ(fromBase64(file["payload"].str()), movie);

        const Json& page = m["parts"][1];
        EXPECT_EQ(page["content_type"].str(), "text/html");
        // In windows-1252, the byte 0xE9 typed in the comment reaches the page as the same byte.
        EXPECT_EQ(page["charset"].str(), "windows-1252");
        EXPECT_EQ(m["start"].str(), page["content_id"].str());
        const std::string html = fromBase64(page["payload"].str());
        // The typed comment is text of the page, markup and all.
        const std::string shownComment = "H\xE9llo = 1 \n" + std::string(100, 'x') + "\n.\n&lt;B&gt;bold&lt;/B&gt;";
        EXPECT_TRUE(html.starts_with("<HTML>\r\n<BODY>\r\n<TABLE border=\"0\"><TR><TD width=\"200\">" + shownComment +
                                     "</TD><TD width=\"320\">\r\n<OBJECT "))
            << html;
        EXPECT_NE(
            html.find(
                "<EMBED src=\"cid:velumomovie\" quality=\"high\" wmode=\"opaque\" bgcolor=\"#336699\" WIDTH=\"320\" "
                "HEIGHT=\"240\" "),
            std::string::npos)
            << html;
        EXPECT_TRUE(html.ends_with("</EMBED>\r\n</OBJECT>\r\n</TD></TR></TABLE>\r\n</BODY></HTML>")) << html;
    }
}

// Trusts the test server's certificate the way a user can: through OpenSSL's SSL_CERT_FILE.
class TrustedCertificate {
public:
    // The variable applies to the whole process. The destructor removes it so later tests stop
    // trusting the certificate, and copying is deleted so it is removed only once.
    explicit TrustedCertificate(const QString& file) { qputenv("SSL_CERT_FILE", file.toLocal8Bit()); }
    ~TrustedCertificate() { qunsetenv("SSL_CERT_FILE"); }
    TrustedCertificate(const TrustedCertificate&) = delete;
    TrustedCertificate& operator=(const TrustedCertificate&) = delete;
};

TEST_F(velumoMailTest, theUserNameDecidesWhetherToAuthenticate) {
    QTemporaryDir certificates;
    // The server reads its arguments as UTF-8.
    MailServer server({"--tls", certificates.path().toStdString(), "--user", "bob:s3:cr\xC3\xA9t"});
    ASSERT_FALSE(server.address().empty());
    // `cert.pem` is read from the folder the server was started with.
    TrustedCertificate trusted(certificates.path() + "/cert.pem");
    store.entries["smtppassword"] = "s3:cr\xE9t";
    startPastStartUp("smtpserver=" + server.address() + "\r\nsmtpusername=bob\r\n");
    chooseMovie("m.swf", movieBytes(""));
    fill("a@example.org", "b@example.org");
    send();
    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();

    // A wrong password fails the send, and says so.
    main->settingsitemActionPerformed();
    // The password typed in the settings replaces the stored one for the next send.
    field("smtppasswordfield")->setText("wrong");
    find<QPushButton>("okbutton")->click();
    send();
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].startsWith("Error! An error occurred when sending e-mail to b@example.org. Error type : "));
    // The error text never repeats the password.
    EXPECT_FALSE(errors()[0].contains("wrong"));

    // Without a user name no authentication is tried, even after sends with one.
    main->settingsitemActionPerformed();
    field("smtpusernamefield")->clear();
    find<QPushButton>("okbutton")->click();
    send();
    // The count stays at one: the send without a user name adds no new error.
    EXPECT_EQ(errors().size(), 1);

    const std::vector<Json>& received = server.finish();
    // Two messages arrive, from the first send and from the send without a user name; the
    // wrong-password send delivers nothing. Only the first message logged in.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["login"].str(), "bob");
    EXPECT_TRUE(received[1]["login"].isNull());
}

// A server that offers AUTH but no TLS never sees the name or password: the send fails and says
// why, and no message goes out either.
TEST_F(velumoMailTest, aPasswordIsNeverSentToAServerWithoutTls) {
    // This server has no `--tls`, so it offers authentication only over a plain connection.
    MailServer server({"--user", "bob:pw"});
    ASSERT_FALSE(server.address().empty());
    store.entries["smtppassword"] = "pw";
    startPastStartUp("smtpserver=" + server.address() + "\r\nsmtpusername=bob\r\n");
    chooseMovie("m.swf", movieBytes(""));
    fill("a@example.org", "b@example.org");
    send();
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(errors()[0],
              "Error! An error occurred when sending e-mail to b@example.org. Error type : the server "
              "offers no encrypted connection, so the password was not sent");
    EXPECT_TRUE(waitWindowHidden());
    EXPECT_TRUE(server.finish().empty());
    // No login attempt reaches the server, not even one that fails.
    EXPECT_TRUE(server.authentications.empty());
}

// Refusals before anything is sent: the server sees no message at all.
TEST_F(velumoMailTest, badInputIsRefusedBeforeAnythingIsSent) {
    MailServer server;
    ASSERT_FALSE(server.address().empty());
    startPastStartUp("smtpserver=" + server.address() + "\r\n");
    const std::string notSendable =
        "Error! This is not a sendable Flash file. You can only send Flash files (not JavaScripts) and they must be "
        "compatible with Advanced Velumo";
    const struct {
        const char* name;
        std::string file;  // empty: no file at all
        const char* sender;
        const char* recipients;
        std::string error;
    } cases[] = {
        {"malformed recipient", movieBytes(""), "a@example.org", "b@example.org; nobody",
         "Error, one of the recipient e-mails was malformed (AddressException)!"},
        {"separators only", movieBytes(""), "a@example.org", " ;; ; ", "Error, no recipient e-mail was given!"},
        {"header in a recipient", movieBytes(""), "a@example.org", "b@example.org\r\nBcc:e@example.org",
         "Error, one of the recipient e-mails was malformed (AddressException)!"},
        {"script file", "var a=1;\r\n/*<APPLETINFO>\r\n</APPLETINFO>\r\n<HTMLGENERATOR>\r\n</HTMLGENERATOR>*/",
         "a@example.org", "b@example.org", notSendable},
        {"markers the wrong way round", "</GENERATED><APPLETINFO>", "a@example.org", "b@example.org", notSendable},
        // The end marker counts only at a line start, as everywhere effect data is read.
        {"end marker inside a line",
         "<APPLETINFO>\r\nappletname=x\r\n</APPLETINFO>\r\n<GENERATED>\r\nbackgroundcolor=336699 </GENERATED>\r\n",
         "a@example.org", "b@example.org", notSendable},
        {"no file", "", "a@example.org", "b@example.org", "could not be read"},
        {"header in the sender", movieBytes(""), "a@example.org\r\nBcc: e@example.org", "b@example.org",
         "Error, the sender e-mail was malformed (AddressException)!"},
        {"untouched sender", movieBytes(""), "@", "b@example.org",
         "Error, the sender e-mail was malformed (AddressException)!"},
    };
    for (const auto& c : cases) {
        dialogs.calls.clear();
        // The file is deleted on every pass, so the "no file" case really finds nothing. The path
        // is still typed into the field whether or not a file was written.
        const std::string path = main->getWorkFolder() + "movie.swf";
        std::remove(path.c_str());
        if (!c.file.empty()) chooseMovie("movie.swf", c.file);
        field("emailflashfilefield")->setText(qtext(path));
        fill(c.sender, c.recipients);
        send();
        ASSERT_EQ(errors().size(), 1) << c.name;
        // A substring check is used because the "no file" message also contains the path.
        EXPECT_TRUE(errors()[0].contains(qtext(c.error))) << c.name << ": " << errors()[0].toStdString();
        EXPECT_TRUE(waitWindowHidden()) << c.name;
    }
    EXPECT_TRUE(server.finish().empty());
}

TEST_F(velumoMailTest, aServerThatCannotBeReachedOrNamedIsAFailure) {
    // A server is started and destroyed in this block. Its port was just free and is now closed,
    // so connecting to it fails.
    int closedPort = 0;
    {
        MailServer gone;
        closedPort = gone.port;
    }
    ASSERT_GT(closedPort, 0);
    const struct {
        std::string server;
        const char* expected;
    } cases[] = {
        {"127.0.0.1:" + std::to_string(closedPort), "Error type : "},
        {"127.0.0.1/evil", "not a host name"},
        {"smtp://127.0.0.1", "not a host name"},
        {"user@127.0.0.1", "not a host name"},
    };
    for (const auto& c : cases) {
        startPastStartUp("smtpserver=" + c.server + "\r\n");
        chooseMovie("m.swf", movieBytes(""));
        fill("a@example.org", "b@example.org");
        send();
        ASSERT_EQ(errors().size(), 1) << c.server;
        EXPECT_TRUE(errors()[0].startsWith("Error! An error occurred when sending e-mail to b@example.org."));
        EXPECT_TRUE(errors()[0].contains(c.expected)) << errors()[0].toStdString();
        // The program is shut down so that the next case starts fresh with its own `smtpserver`
        // setting.
        main.reset();
    }
}

}  // namespace
