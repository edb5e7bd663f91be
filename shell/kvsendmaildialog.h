#pragma once
// Tools > E-mail Flash...: sends a generated movie inside an HTML message, one message per
// recipient, through the SMTP server of the settings.

#include "shell/kvdialogwindow.h"

class QLineEdit;
class QRadioButton;
class QTextEdit;
class velumo;

class kvsendmaildialog : public kvdialogwindow {
    Q_OBJECT

public:
    explicit kvsendmaildialog(velumo& owner);

    void browseflashfilefieldActionPerformed();
    void sendemailbuttonActionPerformed();
    void cancelemailbuttonActionPerformed();
    void helpemailbuttonActionPerformed();

private:
    velumo& owner;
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
