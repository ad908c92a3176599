// The map's mesh in Wavefront OBJ, for other tools.
#pragma once

#include <ostream>
#include <string>

struct MapState;

// A loaded map as OBJ: one "v" and one "vt" per vertex of the viewer's mesh
// in its order, a face per triangle, a group per sector. `mtl_file` names the
// material library; empty for none.
void write_obj(std::ostream& out, const MapState& map, const std::string& mtl_file);

// The material library beside an OBJ: one material with `texture_path`.
void write_mtl(std::ostream& out, const std::string& texture_path);
