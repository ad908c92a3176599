#include "sphere.h"
