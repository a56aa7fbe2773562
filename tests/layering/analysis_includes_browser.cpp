// Compiled with the include folders of the analysis layer only: the information page layer stands
// beside it and must not be reachable, so this include has to fail.
#include "browser/informationpage.h"
