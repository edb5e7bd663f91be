#include "saverstub/TextBox.h"

#include "qtconvert/Latin1.h"
#include "saverstub/model/ReadMeText.h"
#include "saverstub/SaverSystem.h"

namespace saverstub {

TextBox::TextBox(QWidget* parent, SaverSystem& system) : QTextBrowser(parent), system(system) {
    setReadOnly(true);
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    connect(this, &QTextBrowser::anchorClicked, this, &TextBox::linkClicked);
}

void TextBox::setPackageText(const std::string& text) { setHtml(qtext(textBoxHtml(text))); }

void TextBox::linkClicked(const QUrl& url) {
    const std::string address = latin1(url.toString());
    if (isOpenableLink(address)) system.openLink(address);
}

}  // namespace saverstub
