// The map in other tools' formats: the viewer's mesh as Wavefront OBJ, and a
// plan view from above as SVG.
#pragma once

#include <ostream>
#include <string>

struct MapCheck;

// The loaded map (`state`, which must have loaded) as OBJ: one "v" and one
// "vt" per vertex of the viewer's mesh in its order, a face per triangle, a
// group per sector. `mtl_file` names the material library; empty for none.
void write_obj(std::ostream& out, const std::string& mtl_file);

// The material library beside an OBJ: one material with `texture_path`.
void write_mtl(std::ostream& out, const std::string& texture_path);

// The plan of the checked map, with every diagnostic marked and numbered in
// the order of check's output.
void write_svg(std::ostream& out, const MapCheck& check);

// The shortest text that reads back as the same float ("0.1", "-2", "1e-07").
std::string floatText(float value);
