// The map's plan from above as SVG.
#pragma once

#include <ostream>

struct MapCheck;

// The plan of the checked map, with every diagnostic marked and numbered in
// the order of check's output.
void write_svg(std::ostream& out, const MapCheck& check);
