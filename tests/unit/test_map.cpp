#include "map.h"

#include <gtest/gtest.h>
