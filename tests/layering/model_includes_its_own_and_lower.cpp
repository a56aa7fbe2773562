// Compiled with the include folders of the model layer only: its own headers and those of the
// layers below are reachable, so the failures of the other probes are the guard's own.
#include "appearance/graphicsoptions.h"
#include "model/project.h"
#include "settings/settingsstore.h"
#include "support/strlib.h"
