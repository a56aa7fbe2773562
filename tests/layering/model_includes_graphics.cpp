// Compiled with the include folders of the model layer only: the drawing layer above it must not
// be reachable, so this include has to fail.
#include "graphics/canvas.h"
