#pragma once
// The About dialog: the package's about text and an OK button.

#include <QDialog>

namespace saverstub {

struct Package;
class SaverSystem;
class TextBox;

class frmConfig : public QDialog {
    Q_OBJECT
public:
    frmConfig(const Package& package, SaverSystem& system);

    TextBox* redConfig = nullptr;
    QWidget* pnlBackground = nullptr;
    class QPushButton* btnOK = nullptr;
};

}  // namespace saverstub
