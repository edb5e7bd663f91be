/*
 * Shows the log of the last generation in a fixed-size dialog that belongs to the editor. setLog
 * replaces the whole text, and addLine appends a line to it. getLog reads the text back as
 * Latin-1. Each change and each showing selects all the text, so it can be copied at once. Closing
 * the window by its button or its frame only hides it, so the same window is reused.
 */
#include "editor/kvvelumogeneratorlogdialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "qtconvert/Latin1.h"

namespace {
// The log's lines end in CR LF; the text box wants LF alone.
QString shown(const std::string& text) { return qtext(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
}  // namespace

kvvelumogeneratorlogdialog::kvvelumogeneratorlogdialog(QWidget* owner, const std::string& text)
    : QWidget(owner, Qt::Dialog) {
    setWindowTitle("Generator Log");
    setFixedSize(400, 360);
    logfield = new QPlainTextEdit(shown(text), this);
    logfield->setGeometry(10, 60, 380, 220);
    logfield->setLineWrapMode(QPlainTextEdit::NoWrap);
    logfield->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logfield->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    jLabel1 = new QLabel("This is the generator output of your last generation. Send this to ", this);
    jLabel1->setGeometry(10, 10, 380, 16);
    jLabel11 = new QLabel("support if a problem occurs (Copy and paste it into an e-mail).", this);
    jLabel11->setGeometry(10, 30, 380, 16);
    closebutton = new QPushButton("Close", this);
    closebutton->setGeometry(150, 290, 100, 26);
    connect(closebutton, &QPushButton::clicked, this, &kvvelumogeneratorlogdialog::closebuttonActionPerformed);
    QWidget::setVisible(false);
}

void kvvelumogeneratorlogdialog::setVisible(bool visible) {
    // It comes up over the main window, wherever that stands now.
    if (visible && !isVisible() && parentWidget()) {
        // Centre the frame, title bar included, on the owner's top-level window. This happens only
        // on going from hidden to shown, so a window the user has moved stays where it is.
        QRect r(QPoint(0, 0), frameGeometry().size());
        r.moveCenter(parentWidget()->window()->frameGeometry().center());
        move(r.topLeft());
    }
    QWidget::setVisible(visible);
    logfield->selectAll();
}

void kvvelumogeneratorlogdialog::setLog(const std::string& text) {
    logfield->setPlainText(shown(text));
    logfield->selectAll();
}

void kvvelumogeneratorlogdialog::addLine(const QString& line) {
    QString text = logfield->toPlainText();
    // A break is added only after non-empty text that lacks one: "a" plus "b" gives "a\nb\n",
    // while an empty log gives just "b\n".
    if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
    logfield->setPlainText(text + line + '\n');
    logfield->selectAll();
}

std::string kvvelumogeneratorlogdialog::getLog() const { return latin1(logfield->toPlainText()); }

void kvvelumogeneratorlogdialog::closebuttonActionPerformed() { hide(); }

void kvvelumogeneratorlogdialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window from closing, so hiding it leaves the window and its
    // text ready for the next showing.
    event->ignore();
    hide();
}
