#pragma once
// The player form: the movie full screen and on top, the cursor hidden, the overlay picture
// over the movie, closed by the first real input. As the saver itself (the main form) it asks
// the system's password check before it closes; as the install wizard's preview it does not.

#include <QPoint>
#include <QWidget>

#include "saverstub/model/Common.h"

class QLabel;

namespace saverstub {

class SaverSystem;
class TSimpleShockwaveFlash;

// Where the overlay goes on one axis: `code` from the package, F the form's and I the
// picture's extent. -32768 centres, -32767..-1 count from the far edge, anything else from
// the near edge.
int watermarkPosition(std::int32_t code, int formExtent, int pictureExtent);

class frmOrvellaEngine : public QWidget {
    Q_OBJECT
public:
    frmOrvellaEngine(const Package& package, SaverSystem& system, bool isMainForm);
    ~frmOrvellaEngine() override;

    TSimpleShockwaveFlash* flash() const { return FFlash; }
    QLabel* watermark() const { return imgWatermark; }
    bool hookInstalled() const { return hooked; }

    // True when the saver may close.
    bool CheckSaverPassword();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The application-wide hook while the form is shown; never takes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void AppMessage(QEvent* event);

    const Package& package;
    SaverSystem& system;
    bool mainForm;
    QWidget* pnlBackground = nullptr;
    TSimpleShockwaveFlash* FFlash = nullptr;
    QLabel* imgWatermark = nullptr;
    QPoint FCursorPos;
    bool hooked = false;
    bool cursorHidden = false;
};

}  // namespace saverstub
