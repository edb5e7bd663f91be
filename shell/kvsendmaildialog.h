#pragma once
// Tools > E-mail Flash...: sends a generated movie inside an HTML message, one message per
// recipient, through the SMTP server of the settings.

#include "shell/kvdialoghost.h"
#include "shell/kvdialogwindow.h"

class QLineEdit;
class QRadioButton;
class QTextEdit;
struct kvsettings;

class kvsendmaildialog : public kvdialogwindow {
    Q_OBJECT

public:
    kvsendmaildialog(kvdialoghost& owner, const kvsettings& settings);

    void browseflashfilefieldActionPerformed();
    void sendemailbuttonActionPerformed();
    void cancelemailbuttonActionPerformed();
    void helpemailbuttonActionPerformed();

private:
    kvdialoghost& owner;
    const kvsettings& settings;
    QTextEdit* commentsfield = nullptr;
    QLineEdit* emailnamefield = nullptr;
    QLineEdit* senderemailfield = nullptr;
    QLineEdit* recipientsfield = nullptr;
    QLineEdit* emailflashfilefield = nullptr;
    QRadioButton* rightradiobutton = nullptr;
    QRadioButton* leftradiobutton = nullptr;
    QRadioButton* upperradiobutton = nullptr;
    QRadioButton* bottomradiobutton = nullptr;
};
