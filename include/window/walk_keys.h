// The window system's side of walking, shared by the programs with a window:
// the walking keys as the viewer reads them.
#pragma once

#include "world/player.h"

struct GLFWwindow;

// The walking keys as they are held now: key state, not key events, so a
// held key acts in every frame and one pressed and released between two
// polls is not seen.
KeyStates pollKeys(GLFWwindow* window);
