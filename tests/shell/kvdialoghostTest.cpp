// The settings dialogs need no main object: they show and change the settings object they are
// handed and call back through their host, which saves only after the object holds what was
// confirmed.

#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "shell/kvdialoghost.h"
#include "shell/kvscreensaverdialog.h"
#include "shell/kvsettingsdialog.h"
#include "shell/model/kvsettings.h"

namespace {

// Notes each call back; a save notes the settings file as the object stands at that moment.
struct RecordingHost : kvdialoghost {
    // Holds a reference to the very settings object the dialog edits, so that object must outlive
    // the host; a save therefore records it as it stands at the moment the dialog calls back.
    explicit RecordingHost(const kvsettings& settings) : settings(settings) {}
    const std::string& getProgramName() const override { return name; }
    // The interface is const but hands out a non-const widget, hence the cast; the dialogs take
    // this widget as their parent.
    QWidget* getShellWindow() const override { return const_cast<QWidget*>(&window); }
    const std::string& getSystemFolder() const override { return folder; }
    const std::string& getWorkFolder() const override { return folder; }
    void showErrorMessage(const std::string& text) override { calls.push_back("error " + text); }
    void showBriefMessage(const std::string& text) override { calls.push_back("brief " + text); }
    void hideBriefMessage() override { calls.push_back("hide brief"); }
    void updateFontList() override { calls.push_back("fonts"); }
    void openHelpPage(const std::string& page) override { calls.push_back("help " + page); }
    void saveSettings() override { calls.push_back("save " + settings.write()); }

    const kvsettings& settings;
    QWidget window;
    std::string name = "Name", folder = "/sys/";
    std::vector<std::string> calls;
};

// Reports a missing child by its object name and returns whatever findChild found, null included.
template <typename T>
T* child(QWidget* dialog, const char* name) {
    T* found = dialog->findChild<T*>(name);
    EXPECT_TRUE(found) << name;
    return found;
}

TEST(kvdialoghost, settingsDialogEditsTheObjectItIsHanded) {
    kvsettings settings = kvsettings::defaults("/sys/");
    settings.smtpserver = "mail.example.org";
    // With no browser path, showSettings below must leave the browser path field's text alone.
    settings.browserpath = std::nullopt;
    RecordingHost host(settings);
    kvsettingsdialog dialog(host, settings);
    EXPECT_EQ(dialog.windowTitle(), "Name Settings");
    EXPECT_EQ(dialog.parentWidget(), &host.window);

    auto* path = child<QLineEdit>(&dialog, "browserpathfield");
    auto* server = child<QLineEdit>(&dialog, "smtpserverfield");
    path->setText("typed before");
    dialog.showSettings();
    EXPECT_EQ(server->text(), "mail.example.org");
    EXPECT_EQ(path->text(), "typed before");  // a setting that is none leaves its field as it was

    server->setText("other.example.org");
    // Cancel copies nothing back and makes no call to the host.
    child<QPushButton>(&dialog, "cancelbutton")->click();
    EXPECT_EQ(settings.smtpserver, "mail.example.org");
    EXPECT_TRUE(host.calls.empty());

    dialog.showSettings();
    server->setText("smtp.example.org");
    // The click flips the check box from its default, which the assertion below shows to be on.
    child<QCheckBox>(&dialog, "usedefaultbrowsercheckbox")->click();
    // OK copies every field into the object, the untouched path text included, then asks for one
    // save and hides the dialog.
    child<QPushButton>(&dialog, "okbutton")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(settings.smtpserver, "smtp.example.org");
    EXPECT_EQ(settings.browserpath, "typed before");
    EXPECT_FALSE(settings.usedefaultbrowser);
    ASSERT_EQ(host.calls.size(), 1u);
    // The recorded text equals the final state, so the object already held the confirmed values
    // when the save was asked for.
    EXPECT_EQ(host.calls[0], "save " + settings.write());

    child<QPushButton>(&dialog, "helpbutton")->click();
    EXPECT_EQ(host.calls.back(), "help configuringsettings.html");
}

// Validation runs before anything is copied: a refused extension leaves every setting as it was
// and asks for no save.
TEST(kvdialoghost, screensaverDialogEditsTheObjectOrSaysWhyNot) {
    kvsettings settings = kvsettings::defaults("/sys/");
    settings.screensaveraboutpath = std::nullopt;
    RecordingHost host(settings);
    kvscreensaverdialog dialog(host, settings);
    EXPECT_EQ(dialog.windowTitle(), "Name Screensaver Settings");

    auto* extension = child<QComboBox>(&dialog, "screensaverextensioncombo");
    auto* about = child<QLineEdit>(&dialog, "screensaveraboutfilefield");
    about->setText("typed before");
    dialog.showSettings();
    // Defaults: the extension "scr" and a read-me path inside the system folder handed to
    // defaults.
    EXPECT_EQ(extension->currentText(), "scr");
    EXPECT_EQ(child<QLineEdit>(&dialog, "screensaverreadmefilefield")->text(), "/sys/screensaverreadme.txt");
    EXPECT_EQ(about->text(), "typed before");  // as the settings dialog's fields, none leaves the field

    // A path separator is refused: the host shows the error, nothing is copied and nothing is
    // saved.
    extension->setEditText("a/b");
    child<QPushButton>(&dialog, "screensaverokbutton")->click();
    EXPECT_EQ(host.calls, std::vector<std::string>{"error Error! The screensaver extension may hold no path "
                                                   "separator (/ or \\) and no control character."});
    EXPECT_EQ(settings.screensaverextension, "scr");

    host.calls.clear();
    // A leading dot is neither a separator nor a control character, so ".exe" is kept as typed.
    extension->setEditText(".exe");
    // One click turns createscreensaver on, so it starts off by default.
    child<QCheckBox>(&dialog, "createscreensavercheckbox")->click();
    child<QPushButton>(&dialog, "screensaverokbutton")->click();
    EXPECT_EQ(settings.screensaverextension, ".exe");
    EXPECT_TRUE(settings.createscreensaver);
    EXPECT_EQ(settings.screensaveraboutpath, "typed before");
    // Only the save follows, with the about path taken over from the field.
    EXPECT_EQ(host.calls, std::vector<std::string>{"save " + settings.write()});
}

}  // namespace
