/*
 * Builds the About dialog at a fixed 246 by 253 pixels, kept on top: a text box filled with the
 * package's about text above a bottom panel whose OK button accepts the dialog, with the title and
 * button text taken from the package's captions.
 */
#include "saverstub/frmConfig.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "qtconvert/Latin1.h"
#include "saverstub/model/Common.h"
#include "saverstub/TextBox.h"

namespace saverstub {

frmConfig::frmConfig(const Package& package, SaverSystem& system)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmConfig");
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(246, 253);
    // Centred by half the fixed size; without a primary screen the dialog keeps its default
    // position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(246 / 2, 253 / 2));

    redConfig = new TextBox(this, system);
    redConfig->setObjectName("redConfig");
    redConfig->setGeometry(4, 4, 237, 209);
    pnlBackground = new QWidget(this);
    pnlBackground->setObjectName("pnlBackground");
    // The panel starts at y 215, just below the text box, which ends at 4 + 209 = 213.
    pnlBackground->setGeometry(0, 253 - 38, 246, 38);
    btnOK = new QPushButton(pnlBackground);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(162, 5, 75, 25);
    btnOK->setDefault(true);  // Enter presses it; Esc closes the dialog as the cancel button would
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    setWindowTitle(qtext(package.caption(AboutCaption)));
    redConfig->setPackageText(package.AboutText);
    btnOK->setText(qtext(package.caption(OKCaption)));
    btnOK->setFocus();
}

}  // namespace saverstub
