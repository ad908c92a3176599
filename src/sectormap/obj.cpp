// obj: the viewer's mesh as Wavefront OBJ, with its material file beside it.
#include "command.h"

#include "map/check.h"
#include "map/map.h"
#include "map/obj.h"

#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The material file is named like the OBJ file, with ".mtl" for its extension.
std::string mtlPathFor(const std::string& objPath) {
    return fs::path(objPath).replace_extension(".mtl").string();
}

} // namespace

int runObj(const Options& o) {
    MapCheck check;
    MapState map{};
    std::string reason;
    if (!loadUsableMap(o.map, check, map, reason)) {
        return fail(reason);
    }
    std::string error;
    std::string mtlName;
    if (!o.output.empty()) {
        const std::string mtlPath = mtlPathFor(o.output);
        if (mtlPath == o.output) {
            return fail("the OBJ file needs a name other than its material file " + mtlPath);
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
        std::ostringstream mtl;
        write_mtl(mtl, fs::proximate(fs::absolute(texture), mtlFolder).generic_string());
        if (!emit(mtlPath, mtl.str(), {o.map}, error)) {
            return fail(error);
        }
        mtlName = fs::path(mtlPath).filename().string();
    }
    std::ostringstream obj;
    write_obj(obj, map, mtlName);
    if (!emit(o.output, obj.str(), {o.map}, error)) {
        return fail(error);
    }
    return EXIT_OK;
}
