// OBJ: the viewer's world coordinates as they are (x, height, map y; y up,
// which is what OBJ importers assume), texture coordinates in world units.
#include "map/obj.h"

#include "map/float_text.h"
#include "map/map.h"
#include "map/mesh.h"

#include <cstddef>
#include <vector>

namespace {

// Used by usemtl in write_obj and by newmtl in write_mtl; an importer matches the two by this
// name.
const char* const MATERIAL = "map";

} // namespace

// Built sector by sector with the calls build_map_mesh makes, so that each
// sector's vertices are known.
void write_obj(std::ostream& out, const MapState& map, const std::string& mtl_file) {
    std::vector<MapVertex> mesh;
    // ends[s - 1] is the vertex count once slot s is built, so a sector's vertices run from the
    // previous end up to its own. The whole mesh is built before any output, because the header
    // states its totals.
    std::vector<std::size_t> ends;
    for (std::size_t s = 1; s < map.sectors.count; ++s) {
        build_sector_mesh(map, s, mesh);
        ends.push_back(mesh.size());
    }
    out << "# sectorwalk map mesh: " << mesh.size() << " vertices, " << mesh.size() / 3
        << " triangles, in the viewer's order\n"
        << "# x and z are the map's x and y, y is up; texture coordinates in world units\n";
    // An empty name leaves out both mtllib and the usemtl lines below, so the file refers to no
    // material.
    if (!mtl_file.empty()) {
        out << "mtllib " << mtl_file << '\n';
    }
    std::size_t begin = 0;
    for (std::size_t s = 1; s < map.sectors.count; ++s) {
        const std::size_t end = ends[s - 1];
        // A sector that added no vertices gets a remark in place of an empty group.
        if (end == begin) {
            out << "# sector " << s << ": no geometry\n";
            continue;
        }
        out << "g sector_" << s << '\n';
        if (!mtl_file.empty()) {
            out << "usemtl " << MATERIAL << '\n';
        }
        for (std::size_t i = begin; i < end; ++i) {
            const glm::vec3& p = mesh[i].position;
            out << "v " << floatText(p.x) << ' ' << floatText(p.y) << ' ' << floatText(p.z) << '\n';
        }
        for (std::size_t i = begin; i < end; ++i) {
            const glm::vec2& uv = mesh[i].uv;
            out << "vt " << floatText(uv.x) << ' ' << floatText(uv.y) << '\n';
        }
        // OBJ counts vertices from 1 through the whole file, hence begin + 1: vertices 0 to 5 give
        // the faces 1 2 3 and 4 5 6, and the next sector starts at 7. Positions and texture
        // coordinates are written in equal numbers, so one index serves for both.
        for (std::size_t i = begin + 1; i + 2 <= end; i += 3) {
            out << "f " << i << '/' << i << ' ' << i + 1 << '/' << i + 1 << ' ' << i + 2 << '/'
                << i + 2 << '\n';
        }
        begin = end;
    }
}

void write_mtl(std::ostream& out, const std::string& texture_path) {
    out << "# The map's texture, one copy per world unit. The viewer mirrors it at every\n"
           "# repeat; most importers repeat it plainly, so the seams may differ.\n"
        << "newmtl " << MATERIAL << '\n'
        << "Ka 1 1 1\n"
           "Kd 1 1 1\n"
           "Ks 0 0 0\n"
           "d 1\n"
           "illum 1\n"
        << "map_Kd " << texture_path << '\n';
}
