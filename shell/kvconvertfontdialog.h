#pragma once
// Tools > Convert Fonts...: turns a TrueType font into a ".fft" file in the fonts folder with
// the outside converter in the system folder.

#include <QWidget>

#include "shell/kvdialoghost.h"

class QFont;
class kvfilefield;

class kvconvertfontdialog : public QWidget {
    Q_OBJECT

public:
    explicit kvconvertfontdialog(kvdialoghost& owner);

    // The file field comes once the system folder and the fonts are known.
    void createConvertFontFileField(const QFont& font);
    void present();

    void convertbuttonActionPerformed();
    void convertfontcancelbuttonActionPerformed();
    void convertfonthelpbuttonActionPerformed();

private:
    kvdialoghost& owner;
    kvfilefield* convertfontfilefield = nullptr;
};
