#include "shader.h"
