#pragma once
// A title-less one-line wait window that long actions show over the main window while they
// run on the user-interface thread.

#include <QString>

class QLabel;
class QWidget;

class JBriefMessage {
public:
    // The second argument is kept for callers that pass one; it means nothing.
    explicit JBriefMessage(QWidget* parent, int unused = 0);
    ~JBriefMessage();
    JBriefMessage(const JBriefMessage&) = delete;
    JBriefMessage& operator=(const JBriefMessage&) = delete;

    void showMessage(const QString& text);
    void setVisible(bool visible);

    QWidget* shell;               // the parent window
    QWidget* JBriefMessageShell;  // the message window itself; callers may hide it directly
    QLabel* messagelabel;
};
