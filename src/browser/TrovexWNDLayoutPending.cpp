// Handlers and methods of the browser window that other work in progress defines. Until it is
// merged these weak definitions let the window link; a real definition replaces each one.

#include "browser/TrovexWND.h"

#define PENDING [[gnu::weak]]


