#include "shell/velumo.h"

void velumo::defineSettingsDialog() {}
void velumo::loadSettings() {}
void velumo::saveSettings() {}
void velumo::settingsitemActionPerformed() { notAvailable("Settings..."); }
void velumo::okbuttonActionPerformed() {}
void velumo::cancelbuttonActionPerformed() {}
void velumo::usedefaultbrowsercheckboxActionPerformed() {}
void velumo::searchbrowserpathbuttonActionPerformed() {}
