// Features of the main object that this build does not have yet. Each menu command says so
// in the error box; each start-up step leaves its part of the window empty. A feature that
// is built takes its functions out of this file.

#include "shell/velumo.h"

void velumo::defineSettingsDialog() {}
void velumo::defineScreensaverDialog() {}
void velumo::defineConvertFontDialog() {}
void velumo::defineSendMailDialog() {}
void velumo::loadSettings() {}
void velumo::readAppletDefinitions() {}
void velumo::initializeMenu() {}
void velumo::createConvertFontFileField() {}

void velumo::openexistingfileitemActionPerformed() { notAvailable("Open Existing File..."); }
void velumo::saveasitemActionPerformed() { notAvailable("Save File As ..."); }
void velumo::settingsitemActionPerformed() { notAvailable("Settings..."); }
void velumo::convertfontsitemActionPerformed() { notAvailable("Convert Fonts..."); }
void velumo::emailflashitemActionPerformed() { notAvailable("E-mail Flash..."); }
void velumo::screensaveritemActionPerformed() { notAvailable("Screensaver..."); }
void velumo::vlhelpitemActionPerformed() { notAvailable("User Guide"); }
void velumo::tutorialitemActionPerformed() { notAvailable("Tutorial"); }
void velumo::previewAppletActionPerformed(QTreeWidgetItem*) { notAvailable("Preview"); }
void velumo::itemDoubleClicked(QTreeWidgetItem*) { notAvailable("Edit"); }

// The browser and the screen-saver builder: the editor calls these after a generation.
void velumo::executeLocalURL(const std::string& address) { notAvailable("Open in browser: " + address); }
void velumo::runAppletBrowser(const std::string& path) { executeLocalURL("file://" + path); }
void velumo::createScreenSaver(const std::string&) {}
