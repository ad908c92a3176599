#include "map_mesh.h"
