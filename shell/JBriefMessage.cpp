#include "shell/JBriefMessage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "shell/kvfonts.h"

JBriefMessage::JBriefMessage(QWidget* parent, int)
    : shell(parent),
      JBriefMessageShell(new QFrame(parent, Qt::Window | Qt::FramelessWindowHint)),
      messagelabel(new QLabel("Message", JBriefMessageShell)) {
    auto* frame = static_cast<QFrame*>(JBriefMessageShell);
    frame->setObjectName("JBriefMessageShell");
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    // A close request (Alt+F4) only hides a Qt window that is not deleted on close.
    frame->hide();
    frame->resize(375, 30);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    messagelabel->setObjectName("messagelabel");
    messagelabel->setAlignment(Qt::AlignCenter);
    messagelabel->setFont(kvfont("Dialog", 14, true));
    layout->addWidget(messagelabel);
}

// The window belongs to its parent, which outlives every wait; it is never disposed early.
JBriefMessage::~JBriefMessage() = default;

void JBriefMessage::showMessage(const QString& text) {
    messagelabel->setText(text);
    const QRect outer = shell ? shell->frameGeometry() : QRect();
    JBriefMessageShell->move(outer.x() + (outer.width() - 300) / 2, outer.y() + outer.height() / 2);
    JBriefMessageShell->show();
}

void JBriefMessage::setVisible(bool visible) { JBriefMessageShell->setVisible(visible); }
