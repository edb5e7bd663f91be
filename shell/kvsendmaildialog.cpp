/*
 * Builds the e-mail form with every control at a fixed pixel position, and on Send turns its
 * fields into messages. The send path runs in this order: hide the dialog, show a wait message,
 * take the SMTP access from the settings, lay out the comment, parse the recipients, read the
 * chosen movie, build its HTML page, check the sender, then send one message per recipient. The
 * settings are read at the moment of sending, so changes made in the settings dialog apply to the
 * next send. Each check that fails shows an error and returns before anything is sent.
 */
#include "shell/kvsendmaildialog.h"

#include <chrono>
#include <random>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "generator/kveffectdata.h"
#include "flash/util/FileNameText.h"
#include "generator/kvutil.h"
#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "shell/model/kvmail.h"
#include "shell/model/kvmailsender.h"
#include "shell/model/kvsettings.h"

namespace {

// The credentials of one send, exactly as the settings hold them.
struct SendMailDialogAuthenticator : kvmailauthenticator {
    // Hands the SMTP sender the user name and password given at construction; the send method
    // keeps one of these alive for the whole loop over the recipients.
    SendMailDialogAuthenticator(std::string username, std::string password)
        : username(std::move(username)), password(std::move(password)) {}
    std::pair<std::string, std::string> getPasswordAuthentication() const override { return {username, password}; }

    std::string username;
    std::string password;
};

// A fresh Message-ID: time, a random number and the sender's domain.
std::string messageId(const std::string& sender) {
    // Seeded once per process and shared by every call, so two messages sent within the same
    // microsecond still get different numbers.
    static std::mt19937_64 random{std::random_device{}()};
    const auto now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return std::to_string(now) + "." + std::to_string(random()) + ".velumo" + sender.substr(sender.rfind('@'));
}

}  // namespace

kvsendmaildialog::kvsendmaildialog(kvdialoghost& owner, const kvsettings& settings)
    : kvdialogwindow(owner.getShellWindow(), "SendMailDialog", qtext(owner.getProgramName() + " - Send Flash e-mail"),
                     555, 440),
      owner(owner),
      settings(settings) {
    QWidget* d = this;
    // Labels get no object name, unlike the fields, which are named so they can be found by name.
    const auto label = [d](const char* text, int x, int y, int w, int h) {
        kvplace(new QLabel(text, d), nullptr, x, y, w, h);
    };
    label("Fill in this form to email this applet to a friend.", 10, 10, 480, 16);
    label("IMPORTANT NOTE : Not all mail clients and web mail services support display of", 10, 30, 540, 16);
    label("Flash movies. Your Flash movie may not be displayed to the recipient.", 10, 50, 550, 16);
    label("Flash file to send : ", 10, 90, 130, 16);
    emailflashfilefield = kvplace(new QLineEdit(d), "emailflashfilefield", 140, 90, 370, 20);
    auto* browse = kvplace(new QPushButton("...", d), "browseflashfilefield", 510, 90, 30, 20);
    label("Your name : ", 10, 120, 100, 16);
    emailnamefield = kvplace(new QLineEdit(d), "emailnamefield", 110, 120, 170, 20);
    label("Your e-mail : ", 310, 120, 100, 16);
    // Both address fields start out holding a bare "@" for the user to complete.
    senderemailfield = kvplace(new QLineEdit("@", d), "senderemailfield", 410, 120, 130, 20);
    label("Recipient(s) e-mail address(es) :", 10, 150, 510, 16);
    recipientsfield = kvplace(new QLineEdit("@", d), "recipientsfield", 10, 170, 530, 20);
    label("NOTE : multiple addresses are allowed. Separate each address with a semicolon :", 10, 210, 530, 16);
    label("anna@example.com; bruno@example.org; chen@example.net, and so on.", 10, 230, 530, 16);
    label("Comments : ", 10, 250, 320, 16);
    commentsfield = kvplace(new QTextEdit(d), "commentsfield", 10, 270, 390, 80);
    commentsfield->setAcceptRichText(false);
    label("Comment Placement :", 410, 250, 160, 16);
    rightradiobutton = kvplace(new QRadioButton("Right", d), "rightradiobutton", 410, 270, 130, 24);
    leftradiobutton = kvplace(new QRadioButton("Left", d), "leftradiobutton", 410, 290, 120, 24);
    upperradiobutton = kvplace(new QRadioButton("Upper", d), "upperradiobutton", 410, 310, 130, 24);
    bottomradiobutton = kvplace(new QRadioButton("Bottom", d), "bottomradiobutton", 410, 330, 130, 24);
    // The group makes the four placement buttons exclusive; the send method reaches it again
    // through the bottom button.
    auto* group = new QButtonGroup(d);
    for (QRadioButton* b : {rightradiobutton, leftradiobutton, upperradiobutton, bottomradiobutton})
        group->addButton(b);
    // Bottom is also what the send method falls back to, so the default shown matches the default
    // used.
    bottomradiobutton->setChecked(true);

    auto* send = kvplace(new QPushButton("Send E-mail", d), "sendemailbutton", 90, 370, 120, 26);
    auto* cancel = kvplace(new QPushButton("Cancel", d), "cancelemailbutton", 230, 370, 81, 26);
    auto* help = kvplace(new QPushButton("Help", d), "helpemailbutton", 470, 370, 59, 26);
    connect(browse, &QPushButton::clicked, this, &kvsendmaildialog::browseflashfilefieldActionPerformed);
    connect(send, &QPushButton::clicked, this, &kvsendmaildialog::sendemailbuttonActionPerformed);
    connect(cancel, &QPushButton::clicked, this, &kvsendmaildialog::cancelemailbuttonActionPerformed);
    connect(help, &QPushButton::clicked, this, &kvsendmaildialog::helpemailbuttonActionPerformed);
}

void kvsendmaildialog::browseflashfilefieldActionPerformed() {
    platform::FileRequest request;
    request.title = kvdialoghost::openfiletitle;
    request.folder = qpath(owner.getWorkFolder());
    request.patterns = {"*.swf"};
    const QString chosen = platform::dialogs().openFile(this, request);
    // An empty result means the chooser was cancelled, and the field keeps its old path.
    if (!chosen.isEmpty()) emailflashfilefield->setText(chosen);
}

void kvsendmaildialog::cancelemailbuttonActionPerformed() { hide(); }

void kvsendmaildialog::sendemailbuttonActionPerformed() {
    // The dialog goes away before any slow work, so only the wait message stays on screen.
    hide();
    owner.showBriefMessage("E-mailing... Please wait.");
    // The wait window paints before the first blocking step; during a transfer the sender
    // lets it repaint.
    const auto repaint = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    // User input is excluded so that no click is handled while the sends block the event loop.
    repaint();

    kvmailconfiguration configuration;
    configuration.host = settings.smtpserver.value_or("");
    configuration.user = settings.smtpusername.value_or("");
    // Authentication is turned on only for a non-empty user name; an empty password is still sent
    // then. The optional lives until the method returns, which keeps the pointer stored in the
    // configuration valid for every send.
    std::optional<SendMailDialogAuthenticator> authenticator;
    if (!configuration.user.empty()) {
        configuration.authenticate = true;
        authenticator.emplace(configuration.user, settings.smtppassword.value_or(""));
        configuration.authenticator = &*authenticator;
    }

    QButtonGroup* group = bottomradiobutton->group();
    // Each later test overrides this only when its own button is checked, so no checked button at
    // all also means bottom.
    kvmail::placement where = kvmail::placement::bottom;
    if (group->checkedButton() == rightradiobutton) where = kvmail::placement::right;
    if (group->checkedButton() == leftradiobutton) where = kvmail::placement::left;
    if (group->checkedButton() == upperradiobutton) where = kvmail::placement::upper;
    const kvmail::commentlayout layout = kvmail::layoutComment(latin1(commentsfield->toPlainText()), where);

    std::vector<std::string> recipients;
    // One malformed token aborts the whole send, even when the other addresses are good.
    for (const std::string& token : kvmail::recipientTokens(latin1(recipientsfield->text()))) {
        std::optional<std::string> address = kvmail::parseAddress(token);
        if (!address) {
            owner.hideBriefMessage();
            owner.showErrorMessage("Error, one of the recipient e-mails was malformed (AddressException)!");
            return;
        }
        recipients.push_back(std::move(*address));
    }
    if (recipients.empty()) {
        owner.hideBriefMessage();
        owner.showErrorMessage("Error, no recipient e-mail was given!");
        return;
    }

    const std::string path = localpath(emailflashfilefield->text());
    // The whole file is read into memory, because the movie is attached in full and also scanned
    // for its embedded block.
    const std::optional<std::string> movie = kvutil::readFileLocal(path);
    if (!movie) {
        owner.showErrorMessage("Error! The file " + codepage::fromFileName(path) + " could not be read (" +
                               kvutil::lastFileError() + ").");
        owner.hideBriefMessage();
        return;
    }
    // The same cut as when the movie is opened, so a project too long for one string reads whole.
    const std::optional<std::string> block = kveffectdata::embeddedBlock(*movie, "</GENERATED>");
    if (!block) {
        owner.showErrorMessage(
            "Error! This is not a sendable Flash file. You can only send Flash files (not JavaScripts) and they must "
            "be compatible with " +
            owner.getProgramName());
        owner.hideBriefMessage();
        return;
    }
    // If the parse throws, the page is still built from whatever the data holds.
    kveffectdata data;
    try {
        data.setBuffer(*block);
    } catch (const std::exception&) {
        // What was parsed before the fault is enough for the embedding values.
    }
    const std::string page = kvmail::moviePage(layout, kvmail::movieValues(data));

    const std::string sendertext = latin1(senderemailfield->text());
    // The sender is checked only after the file has been read; the subject uses the text as typed,
    // and From uses the parsed address.
    const std::optional<std::string> sender = kvmail::parseAddress(sendertext);
    if (!sender) {
        owner.showErrorMessage("Error, the sender e-mail was malformed (AddressException)!");
        owner.hideBriefMessage();
        return;
    }

    kvmail::message message;
    message.from = *sender;
    message.subject = "Flash e-mail from " + sendertext;
    message.filename = latin1(QFileInfo(qpath(path)).fileName());
    message.movie = *movie;
    message.page = page;
    // Every message shares the same movie, page and subject, while To, Date and Message-ID are
    // replaced for each recipient. A failed send shows its error and the loop goes on to the rest.
    for (const std::string& recipient : recipients) {
        message.to = recipient;
        message.date = std::time(nullptr);
        message.messageid = messageId(*sender);
        const std::optional<std::string> failure =
            kvmailsender::send(configuration, *sender, recipient, kvmail::compose(message), repaint);
        if (failure)
            owner.showErrorMessage("Error! An error occurred when sending e-mail to " + recipient +
                                   ". Error type : " + *failure);
    }
    owner.hideBriefMessage();
}

void kvsendmaildialog::helpemailbuttonActionPerformed() { owner.openHelpPage("sendingflashmails.html"); }
