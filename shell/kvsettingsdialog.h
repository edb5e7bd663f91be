#pragma once
// File > Settings...: the browser and the SMTP access. The values live in the main object, which
// reads and writes "settings.dat"; the dialog shows them and hands back what was confirmed.

#include "shell/kvdialogwindow.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class velumo;

class kvsettingsdialog : public kvdialogwindow {
    Q_OBJECT

public:
    explicit kvsettingsdialog(velumo& owner);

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
    velumo& owner;
    QLineEdit* browserpathfield = nullptr;
    QPushButton* searchbrowserpathbutton = nullptr;
    QCheckBox* usedefaultbrowsercheckbox = nullptr;
    QCheckBox* browserkillcheckbox = nullptr;
    QLineEdit* smtpserverfield = nullptr;
    QLineEdit* smtpusernamefield = nullptr;
    QLineEdit* smtppasswordfield = nullptr;
};
