#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The "Generator Log" window: the log of the last generation, to copy into a support e-mail.
// Closing only hides it.
class kvvelumogeneratorlogdialog : public QWidget {
    Q_OBJECT
public:
    kvvelumogeneratorlogdialog(QWidget* owner, const std::string& text);

    // Shows or hides the window; the whole text is selected.
    void setVisible(bool visible) override;
    void setLog(const std::string& text);
    // Adds a line after the text (a message the status line could not show whole).
    void addLine(const QString& line);
    std::string getLog() const;
    void closebuttonActionPerformed();

    QPlainTextEdit* logfield;
    QPushButton* closebutton;
    QLabel* jLabel1;
    QLabel* jLabel11;

protected:
    void closeEvent(QCloseEvent* event) override;
};
