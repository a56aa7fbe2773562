// Compiled with the include folders of the information page layer only: the drawing layer stands
// beside it and must not be reachable, so this include has to fail.
#include "graphics/canvas.h"
