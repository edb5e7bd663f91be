/*
 * Tests the settings file and the Settings dialog through ProgramFixture, reading settings.dat in
 * the system folder as text after each step. The password is checked in an in-memory secret store
 * shared by the whole suite. The fixture empties that store and marks it available before and
 * after each test, so no test sees another's entries. Cases cover the first run's defaults and
 * tutorial box, how the file enables the browser path, OK and Cancel, moving a password out of the
 * file, and a store that cannot be used.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "generator/kvutil.h"
#include "qtconvert/Latin1.h"
#include "platform/SecretStore.h"
#include "shell/ProgramFixture.h"
#include "shell/velumo.h"
#include "support/ScriptedDialogs.h"

namespace {

class velumoSettingsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        store.entries.clear();
        store.unavailable = false;
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        store.entries.clear();
        store.unavailable = false;
    }

    // Without a text, the program starts as on its first run.
    velumo& start(const std::optional<std::string>& settings = std::nullopt) { return ProgramFixture::start(settings); }
    std::string file() const { return systemfolder + "settings.dat"; }
    std::string fileText() const { return kvutil::readFileLocal(file()).value_or("<none>"); }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    void openSettings() { main->settingsitemActionPerformed(); }
    void press(const char* name) { find<QPushButton>(name)->click(); }

    // The suite keeps secrets in memory (ShellTestApp.cpp).
    platform::MemorySecretStore& store = dynamic_cast<platform::MemorySecretStore&>(platform::secretStore());
};

TEST_F(velumoSettingsTest, firstRunWritesTheDefaultsAndPointsToTheTutorial) {
    start();
    // Keys are written in this fixed order with CRLF endings, and the readme and about paths point
    // into the system folder.
    EXPECT_EQ(fileText(),
              "usedefaultbrowser=true\r\nbrowserpath=\r\nbrowserkill=true\r\nshowhelpfilesinbrowser=true\r\n"
              "smtpserver=\r\nsmtpusername=\r\nsmtppassword=\r\ncreatescreensaver=false\r\n"
              "screensaverextension=scr\r\nscreensaverreadmepath=" +
                  systemfolder + "screensaverreadme.txt\r\nscreensaveraboutpath=" + systemfolder +
                  "screensaverabout.txt\r\n");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::Information);
    // The tutorial box is parented to the main window.
    EXPECT_EQ(dialogs.calls[0].parent, main->getShell());
    EXPECT_EQ(dialogs.calls[0].title, "Tutorial");
    EXPECT_EQ(dialogs.calls[0].text,
              "This seems to be the first time you run this program, you should start by taking a look at the "
              "tutorial in the help menu.");
    EXPECT_FALSE(field("browserpathfield")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("searchbrowserpathbutton")->isEnabled());
    // A first run has no password, so nothing is stored.
    EXPECT_TRUE(store.entries.empty());
}

TEST_F(velumoSettingsTest, theFileDecidesWhetherTheBrowserPathCanBeEdited) {
    const struct {
        const char* settings;
        bool editable;
    } cases[] = {
        {"usedefaultbrowser=true\r\n", false},
        {"usedefaultbrowser=false\r\n", true},
        {"USEDEFAULTBROWSER=True\n", true},  // keys in any case, values exact
    };
    // In the last case, "USEDEFAULTBROWSER" matches the key but "True" is not "true", so the
    // default browser is off and the path is editable.
    for (const auto& c : cases) {
        start(c.settings);
        EXPECT_EQ(field("browserpathfield")->isEnabled(), c.editable) << c.settings;
        EXPECT_EQ(find<QPushButton>("searchbrowserpathbutton")->isEnabled(), c.editable) << c.settings;
        EXPECT_TRUE(dialogs.calls.empty());
        // Toggling the box changes the controls at once.
        openSettings();
        auto* box = find<QCheckBox>("usedefaultbrowsercheckbox");
        EXPECT_EQ(box->isChecked(), !c.editable);
        // click toggles the box, so the field's enabled state flips from what the file gave.
        box->click();
        EXPECT_EQ(field("browserpathfield")->isEnabled(), c.editable ? false : true);
        // Dropping the program lets the next case start a new one from its own text.
        main.reset();
    }
}

TEST_F(velumoSettingsTest, dialogShowsTheSettingsOkSavesThemAndCancelKeepsThem) {
    start(
        "usedefaultbrowser=false\r\nbrowserpath=/usr/bin/b\r\nbrowserkill=false\r\nsmtpserver=mail.example.org\r\n"
        "smtpusername=ann\r\ncreatescreensaver=true\r\n");
    openSettings();
    QWidget* d = find<QWidget>("SettingsDialog");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), "Advanced Velumo Settings");
    EXPECT_EQ(d->size(), QSize(390, 286));
    EXPECT_EQ(find<QGroupBox>("mailgroup")->title(), "Flash E-mail settings");
    EXPECT_EQ(field("smtpserverfield")->geometry(), QRect(165, 25, 185, 18));
    EXPECT_EQ(field("smtppasswordfield")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field("browserpathfield")->text(), "/usr/bin/b");
    EXPECT_EQ(field("smtpserverfield")->text(), "mail.example.org");
    EXPECT_EQ(field("smtpusernamefield")->text(), "ann");
    EXPECT_FALSE(find<QCheckBox>("usedefaultbrowsercheckbox")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("browserkillcheckbox")->isChecked());

    const std::string before = fileText();
    field("smtpserverfield")->setText("other.example.org");
    press("cancelbutton");
    EXPECT_FALSE(d->isVisible());
    // Cancel writes nothing to the file.
    EXPECT_EQ(fileText(), before);
    openSettings();
    EXPECT_EQ(field("smtpserverfield")->text(), "mail.example.org");

    // Spaces around the server are kept as typed, as the written line below shows.
    field("smtpserverfield")->setText(" smtp.example.org:587 ");
    field("browserpathfield")->setText("");
    find<QCheckBox>("browserkillcheckbox")->click();
    // The password holds a non-ASCII byte passed through qtext, and the store must receive the
    // same bytes.
    field("smtppasswordfield")
        ->setText(qtext("s\xE9"
                        "cret"));
    press("okbutton");
    EXPECT_FALSE(d->isVisible());
    // The file keeps an empty smtppassword line, since the password goes only to the store.
    EXPECT_EQ(fileText(),
              "usedefaultbrowser=false\r\nbrowserpath=\r\nbrowserkill=true\r\nshowhelpfilesinbrowser=true\r\n"
              "smtpserver= smtp.example.org:587 \r\nsmtpusername=ann\r\nsmtppassword=\r\ncreatescreensaver=true\r\n"
              "screensaverextension=scr\r\nscreensaverreadmepath=" +
                  systemfolder + "screensaverreadme.txt\r\nscreensaveraboutpath=" + systemfolder +
                  "screensaverabout.txt\r\n");
    EXPECT_EQ(store.entries.at("smtppassword"),
              "s\xE9"
              "cret");
    EXPECT_TRUE(dialogs.calls.empty());

    // A cleared password leaves protected storage as well.
    openSettings();
    field("smtppasswordfield")->clear();
    press("okbutton");
    // Saving an empty password removes the stored entry instead of storing an empty one.
    EXPECT_TRUE(store.entries.empty());
}

TEST_F(velumoSettingsTest, aPasswordLeftInTheFileMovesToProtectedStorage) {
    start("smtpserver=mail.example.org\r\nsmtpusername=ann\r\nsmtppassword=old secret\r\n");
    // Start-up moves the password into the store and rewrites the file with an empty password
    // line, keeping the other keys.
    EXPECT_EQ(store.entries.at("smtppassword"), "old secret");
    EXPECT_EQ(fileText().find("secret"), std::string::npos);
    EXPECT_NE(fileText().find("smtppassword=\r\n"), std::string::npos);
    EXPECT_NE(fileText().find("smtpusername=ann\r\n"), std::string::npos);
    openSettings();
    EXPECT_EQ(field("smtppasswordfield")->text(), "old secret");
    main.reset();

    // The next run reads it from there.
    start();
    openSettings();
    EXPECT_EQ(field("smtppasswordfield")->text(), "old secret");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(velumoSettingsTest, withoutProtectedStorageThePasswordLastsForTheSessionOnly) {
    store.unavailable = true;
    start("smtpserver=mail.example.org\r\nsmtppassword=old\r\n");
    // Nowhere to move it: the file stays as it was until the next save, which drops it.
    EXPECT_NE(fileText().find("smtppassword=old"), std::string::npos);
    openSettings();
    EXPECT_EQ(field("smtppasswordfield")->text(), "old");
    field("smtppasswordfield")->setText("new");
    press("okbutton");
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::Information), 1);
    // The one information box says the password lasts for this session only, and it must not show
    // the password.
    EXPECT_TRUE(dialogs.calls[0].text.contains("for this session only")) << dialogs.calls[0].text.toStdString();
    EXPECT_FALSE(dialogs.calls[0].text.contains("new"));
    // The save writes neither the new nor the old password to the file.
    EXPECT_EQ(fileText().find("new"), std::string::npos);
    EXPECT_EQ(fileText().find("old"), std::string::npos);
    openSettings();
    EXPECT_EQ(field("smtppasswordfield")->text(), "new");
    press("okbutton");
    // A second save while the store is still unavailable shows no further box.
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::Information), 1);  // told once
}

TEST_F(velumoSettingsTest, browseButtonPutsTheChosenProgramIntoThePathField) {
    start("usedefaultbrowser=false\r\n");
    openSettings();
    // One scripted answer: the first browse takes it, and the second finds none and counts as
    // cancelled.
    dialogs.answerFile("/opt/browser/run");
    press("searchbrowserpathbutton");
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::OpenFile), 1);
    EXPECT_EQ(dialogs.calls[0].title, "Open File...");
    EXPECT_EQ(dialogs.calls[0].request.folder, qtext(main->getWorkFolder()));
    // The chooser offers one pattern and no preset names, and it opens in the work folder.
    EXPECT_EQ(dialogs.calls[0].request.patterns.size(), 1);
    EXPECT_TRUE(dialogs.calls[0].request.names.isEmpty());
    EXPECT_EQ(field("browserpathfield")->text(), "/opt/browser/run");
    press("searchbrowserpathbutton");  // cancelled: the field keeps its text
    EXPECT_EQ(field("browserpathfield")->text(), "/opt/browser/run");
}

}  // namespace
