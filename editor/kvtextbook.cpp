/*
 * Keeps a list of pages in kvbookpages and shows one at a time in a plain text area, with "<<" and
 * ">>" below it and a label above showing pages.label(). Text moves between the Latin-1, CR LF
 * form the pages hold and the LF QString the area shows. storeShownPage writes the area back
 * before each page turn and before getAllElements reads the pages. An edited page that holds a
 * character kvtypedtext refuses also keeps its typed QString in `typed`, so turning back to it
 * shows it as typed and refusedCharacter can still report it.
 */
#include "editor/kvtextbook.h"
#include "editor/kvtypedtext.h"
#include "qtconvert/Latin1.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

QString toShown(const std::string& page) {
    // Pages keep the CR LF line ends the effect data carries; the text area works with LF.
    QString text = qtext(page);
    // fromShown undoes this replacement, so an edited page goes back to the pages with CR LF line
    // ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString shownText(const QTextDocument& document) {
    // The raw text keeps no-break spaces (0xA0), which the plain text turns into blanks.
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

std::string fromShown(QString text) {
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return latin1(text);
}

}  // namespace

kvtextbook::kvtextbook(QWidget* parent, int /*style*/)
    : QWidget(parent),
      textarea(new QPlainTextEdit(this)),
      previousbutton(new QPushButton(QStringLiteral("<<"), this)),
      nextbutton(new QPushButton(QStringLiteral(">>"), this)),
      pagecountlabel(new QLabel(QStringLiteral("User name : "), this)) {
    // Without wrapping each line of a page stays one line on screen, and the area scrolls sideways
    // instead.
    textarea->setLineWrapMode(QPlainTextEdit::NoWrap);
    textarea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textarea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(previousbutton, &QPushButton::clicked, this, &kvtextbook::previous_clicked);
    connect(nextbutton, &QPushButton::clicked, this, &kvtextbook::next_clicked);
}

void kvtextbook::setBounds(int x, int y, int width, int height) {
    setGeometry(x, y, width, height);
    layoutParts();
    // A book with no pages is given one row when it is first placed, so there is a page to show
    // and store into.
    if (pages.count() == 0) pages.addRow(1);
}

void kvtextbook::resizeEvent(QResizeEvent*) { layoutParts(); }

void kvtextbook::layoutParts() {
    const int w = width();
    const int h = height();
    // For a 200 by 150 widget the buttons are 100 wide each at y 125, the label is at y 2, and the
    // text area is 196 by 100 at y 25 between them.
    previousbutton->setGeometry(0, h - 25, w / 2, 25);
    nextbutton->setGeometry(w / 2, h - 25, w / 2, 25);
    textarea->setGeometry(2, 25, w - 4, h - 50);
    pagecountlabel->setGeometry(2, 2, w - 4, 20);
}

void kvtextbook::setElementAt(const std::string& text, std::size_t index) {
    // A kept typed text would be shown in place of the new text, so it is dropped before the page
    // is replaced.
    typed.erase(index);
    pages.setElementAt(text, index);
    if (index == pages.current()) showPage(index);
    updateLabel();
}

std::vector<std::string> kvtextbook::getAllElements() {
    storeShownPage();
    return pages.all();
}

void kvtextbook::setToolTipText(const std::string& text) {
    const QString tip = qtext(text);
    for (QWidget* w : std::initializer_list<QWidget*>{this, textarea, previousbutton, nextbutton, pagecountlabel})
        w->setToolTip(tip);
}

void kvtextbook::setBackground(const QColor& colour) {
    for (QWidget* w : std::initializer_list<QWidget*>{this, textarea, previousbutton, nextbutton, pagecountlabel}) {
        QPalette p = w->palette();
        p.setColor(w->backgroundRole(), colour);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
}

void kvtextbook::previous_clicked() {
    // On the first page the click does nothing: no page is stored or reshown.
    if (pages.current() == 0) return;
    storeShownPage();
    pages.previous();
    showPage(pages.current());
    updateLabel();
}

void kvtextbook::next_clicked() {
    storeShownPage();
    pages.next();
    showPage(pages.current());
    updateLabel();
}

void kvtextbook::showPage(std::size_t index) {
    const auto kept = typed.find(index);
    textarea->setPlainText(kept != typed.end() ? kept->second : toShown(pages.page(index)));
    // Cleared here so that storeShownPage sees only the edits made after this page was shown.
    textarea->document()->setModified(false);
}

void kvtextbook::storeShownPage() {
    // An untouched page goes back byte for byte, whatever line ends it was given with;
    // only a page the user edited takes the text area's text.
    if (!textarea->document()->isModified() && pages.current() < pages.count()) return;
    const QString text = shownText(*textarea->document());
    pages.storeCurrent(fromShown(text));
    // `typed` holds only texts that have a refused character, so a text that no longer has one
    // loses its entry.
    if (kvtypedtext::firstRefused(text).isEmpty())
        typed.erase(pages.current());
    else
        typed[pages.current()] = text;
    textarea->document()->setModified(false);
}

QString kvtextbook::refusedCharacter() const {
    // The shown page counts as the text area has it now, not as it was when last left.
    for (const auto& [index, text] : typed)
        if (index != pages.current()) return kvtypedtext::firstRefused(text);
    return kvtypedtext::firstRefused(textarea->toPlainText());
}

void kvtextbook::updateLabel() { pagecountlabel->setText(QString::fromStdString(pages.label())); }
