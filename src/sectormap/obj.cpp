// obj: the viewer's mesh as Wavefront OBJ, with its material file beside it.
#include "command.h"

#include "files/output_file.h"
#include "map/map.h"
#include "map/mesh.h"
#include "map/obj.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The material file is named like the OBJ file, with ".mtl" for its extension.
std::string mtlPathFor(const std::string& objPath) {
    return fs::path(objPath).replace_extension(".mtl").string();
}

// Control characters shown as C escapes, so that a message stays one line.
std::string escapedName(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", u);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// Why `text` cannot stand in an OBJ or MTL line as `what`: a line break would
// start a line of its own, and mtllib reads a space as the end of one name.
std::string nameRefusal(const std::string& text, const std::string& what, bool spaces) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return what + " holds a control character (a line break or a tab), which the "
                          "material file's lines cannot hold: " +
                   escapedName(text);
        }
        if (spaces && c == ' ') {
            return what + " holds a space, which the OBJ file's mtllib line reads as the end "
                          "of a name: " +
                   text;
        }
    }
    return "";
}

} // namespace

int runObj(const Options& o) {
    if (streamDescriptor(o.output) >= 0) {
        return fail("cannot write the OBJ file to a stream (" + o.output +
                    "): its material file goes beside it, under its name; without -o the "
                    "OBJ file alone goes to standard output");
    }
    MapState map{};
    std::string reason;
    if (!loadUsableMap(o.map, map, reason)) {
        return fail(reason);
    }
    // OBJ has no word for infinity: a wall too long for a float's square.
    std::vector<MapVertex> mesh;
    build_map_mesh(map, mesh);
    for (const MapVertex& v : mesh) {
        if (!std::isfinite(v.uv.x) || !std::isfinite(v.uv.y)) {
            return fail("cannot write the mesh as OBJ: a texture coordinate is not finite (check "
                        "names the walls whose squared length overflows a float)");
        }
    }
    std::string error;
    if (o.output.empty()) {
        std::ostringstream obj;
        write_obj(obj, map, "");
        return emit(o.output, obj.str(), {o.map}, error) ? EXIT_OK : fail(error);
    }
    const std::string mtlPath = mtlPathFor(o.output);
    if (mtlPath == o.output) {
        return fail("the OBJ file needs a name other than its material file " + mtlPath);
    }
    const std::string mtlName = fs::path(mtlPath).filename().string();
    if (const std::string refusal = nameRefusal(mtlName, "the material file's name", true);
        !refusal.empty()) {
        return fail(refusal);
    }
    // Both files are checked before either is written.
    for (const std::string& path : {o.output, mtlPath}) {
        const std::string refusal = overwriteRefusal(path, {o.map});
        if (!refusal.empty()) {
            return fail(refusal);
        }
    }
    // The texture as seen from the material file, so that the two can move together.
    std::string lookedAt;
    fs::path texture = findDataFile(o, MAP_TEXTURE, lookedAt);
    if (texture.empty()) {
        // The material still names the texture where the viewer would read it.
        texture = fs::path(o.data.empty() ? fs::path(o.map).parent_path().string() : o.data) /
                  MAP_TEXTURE;
        warn(mtlPath + " points at " + texture.string() + ", which does not exist");
    }
    const fs::path mtlFolder = fs::absolute(mtlPath).parent_path();
    const std::string texturePath =
        fs::proximate(fs::absolute(texture), mtlFolder).generic_string();
    if (const std::string refusal = nameRefusal(texturePath, "the texture's path", false);
        !refusal.empty()) {
        return fail(refusal);
    }
    std::ostringstream mtl, obj;
    write_mtl(mtl, texturePath);
    write_obj(obj, map, mtlName);
    // Both files or neither: a full disk must not leave a new material file
    // beside the old OBJ file, or replace one the author made.
    std::vector<std::string> warnings;
    if (!writeFilesAtomically({{o.output, obj.str()}, {mtlPath, mtl.str()}}, Link::WriteThrough,
                              error, warnings)) {
        return fail(error);
    }
    for (const std::string& warning : warnings) {
        warn(warning);
    }
    return EXIT_OK;
}
