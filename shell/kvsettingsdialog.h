#pragma once
// File > Settings...: the browser and the SMTP access. The dialog shows the program's settings
// object and changes it on OK; the program reads and writes "settings.dat".

#include "shell/kvdialoghost.h"
#include "shell/kvdialogwindow.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
struct kvsettings;

class kvsettingsdialog : public kvdialogwindow {
    Q_OBJECT

public:
    kvsettingsdialog(kvdialoghost& owner, kvsettings& settings);

    // Fills the controls from the settings and shows the dialog.
    void showSettings();
    // The browser path and its "..." button are for a browser of the user's own choosing.
    void setBrowserPathEnabled(bool enabled);

    void okbuttonActionPerformed();
    void cancelbuttonActionPerformed();
    void usedefaultbrowsercheckboxActionPerformed();
    void searchbrowserpathbuttonActionPerformed();
    void helpbuttonActionPerformed();

private:
    kvdialoghost& owner;
    kvsettings& settings;
    QLineEdit* browserpathfield = nullptr;
    QPushButton* searchbrowserpathbutton = nullptr;
    QCheckBox* usedefaultbrowsercheckbox = nullptr;
    QCheckBox* browserkillcheckbox = nullptr;
    QLineEdit* smtpserverfield = nullptr;
    QLineEdit* smtpusernamefield = nullptr;
    QLineEdit* smtppasswordfield = nullptr;
};
