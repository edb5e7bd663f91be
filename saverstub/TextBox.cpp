#include "saverstub/TextBox.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "qtconvert/Latin1.h"
#include "saverstub/model/ReadMeText.h"
#include "saverstub/SaverSystem.h"

namespace saverstub {

namespace {

Qt::Alignment blockAlignment(RtfParagraph::Align a) {
    switch (a) {
        case RtfParagraph::Align::Left: return Qt::AlignLeft;
        case RtfParagraph::Align::Right: return Qt::AlignRight;
        case RtfParagraph::Align::Justify: return Qt::AlignJustify;
        case RtfParagraph::Align::Centre: break;
    }
    return Qt::AlignHCenter;
}

// Qt lays a word out in time that grows with the square of its length: a longer one gets an
// invisible place to break now and then.
constexpr std::size_t kLongestWord = 256;

}  // namespace

TextBox::TextBox(QWidget* parent, SaverSystem& system) : QTextBrowser(parent), system(system) {
    setReadOnly(true);
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    connect(this, &QTextBrowser::anchorClicked, this, &TextBox::linkClicked);
}

// The document is built once, paragraph by paragraph: markup for Qt to parse would cost many
// times the text, and its parser more than the text's length warrants.
void TextBox::setPackageText(const std::string& text) {
    QTextDocument* doc = document();
    doc->clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    bool first = true;
    for (const RtfParagraph& p : textBoxParagraphs(text)) {
        QTextBlockFormat block;
        block.setAlignment(blockAlignment(p.align));
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, QTextCharFormat());
        first = false;
        std::size_t sinceBreak = 0;
        for (const RtfRun& r : p.runs) {
            QTextCharFormat format;
            if (r.bold) format.setFontWeight(QFont::Bold);
            if (r.italic) format.setFontItalic(true);
            if (r.underline) format.setFontUnderline(true);
            if (r.halfPoints > 0) format.setFontPointSize(r.halfPoints / 2.0);
            if (r.color >= 0) format.setForeground(QColor(QRgb(static_cast<unsigned>(r.color))));
            if (!r.link.empty()) {
                format.setAnchor(true);
                format.setAnchorHref(qtext(r.link));
                format.setFontUnderline(true);
                format.setForeground(palette().color(QPalette::Link));
            }
            QString piece;
            piece.reserve(static_cast<qsizetype>(r.text.size() + r.text.size() / kLongestWord + 1));
            for (char c : r.text) {
                // A line break stays inside its paragraph.
                piece +=
                    c == '\n' ? QChar(QChar::LineSeparator) : QChar(codepage::toUnicode(static_cast<unsigned char>(c)));
                if (c == ' ' || c == '\t' || c == '\n') {
                    sinceBreak = 0;
                } else if (++sinceBreak == kLongestWord) {
                    piece += QChar(0x200B);  // zero width space: a place to break the line
                    sinceBreak = 0;
                }
            }
            cursor.insertText(piece, format);
        }
    }
    cursor.endEditBlock();
}

void TextBox::linkClicked(const QUrl& url) {
    const std::string address = latin1(url.toString());
    if (isOpenableLink(address)) system.openLink(address);
}

}  // namespace saverstub
