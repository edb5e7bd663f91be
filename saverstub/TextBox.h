#pragma once
// The read-only text box of the install wizard and the About dialog: centred text, a vertical
// scroll bar, no border; web and mail addresses in it open with the user's programs.

#include <string>

#include <QTextBrowser>

namespace saverstub {

class SaverSystem;

class TextBox : public QTextBrowser {
    Q_OBJECT
public:
    TextBox(QWidget* parent, SaverSystem& system);
    // Plain text or RTF, as the package holds it.
    void setPackageText(const std::string& text);
    // What a click on a link does: only web and mail addresses are opened.
    void linkClicked(const QUrl& url);

private:
    SaverSystem& system;
};

}  // namespace saverstub
