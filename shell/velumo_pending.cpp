// Features of the main object that this build does not have yet. Each menu command says so
// in the error box; each start-up step leaves its part of the window empty. A feature that
// is built takes its functions out of this file.

#include "shell/velumo.h"

