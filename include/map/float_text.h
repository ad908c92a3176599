// Numbers as the tools print them.
#pragma once

#include <string>

// The shortest text that reads back as the same float ("0.1", "-2", "1e-07").
std::string floatText(float value);
