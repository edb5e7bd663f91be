/*
 * The E-mail Flash menu command only reports that it is unavailable; the mail dialog's handlers do
 * nothing.
 */
#include "shell/velumo.h"

void velumo::defineSendMailDialog() {}
void velumo::emailflashitemActionPerformed() { notAvailable("E-mail Flash..."); }
void velumo::browseflashfilefieldActionPerformed() {}
void velumo::sendemailbuttonActionPerformed() {}
void velumo::cancelemailbuttonActionPerformed() {}
