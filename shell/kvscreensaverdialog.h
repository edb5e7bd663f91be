#pragma once
// Tools > Screensaver...: whether every generation also builds a screen saver, its extension and
// the read-me and about files. The dialog changes the program's settings object on OK; the
// program writes them with the other settings.

#include <string_view>

#include "shell/kvdialoghost.h"
#include "shell/kvdialogwindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
struct kvsettings;

class kvscreensaverdialog : public kvdialogwindow {
    Q_OBJECT

public:
    kvscreensaverdialog(kvdialoghost& owner, kvsettings& settings);

    // The extension ends the saver's file name in the work folder and is used as typed (a
    // leading point gives two points in the name), but it may hold no path separator, which
    // would put the saver in another folder, and no control character, which would cut the
    // name or its line in "settings.dat".
    static bool isSafeExtension(std::string_view extension);

    // Fills the controls from the settings and shows the dialog.
    void showSettings();

    void screensaverokbuttonActionPerformed();
    void screensavercancelbuttonActionPerformed();
    void screensaverhelpbuttonActionPerformed();
    // The two "..." buttons: the chosen file's path goes into the field beside the button.
    void chooseScreensaverFile(QLineEdit* field);

private:
    kvdialoghost& owner;
    kvsettings& settings;
    QCheckBox* createscreensavercheckbox = nullptr;
    QComboBox* screensaverextensioncombo = nullptr;
    QLineEdit* screensaveraboutfilefield = nullptr;
    QLineEdit* screensaverreadmefilefield = nullptr;
};
