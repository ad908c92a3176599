// Writes the viewer's mesh of each map named on the command line to the
// file named first: a line a map, its vertex count and then the vertex
// buffer's bytes in hex, as the renderer uploads them. Built natively and
// for node by emscripten, so that the two lists can be compared byte for
// byte; a map that does not load gives "refused".
#include "files/input_file.h"
#include "map/map.h"
#include "map/mesh.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mesh_dump OUT MAP...\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    static const char* const HEX = "0123456789abcdef";
    for (int i = 2; i < argc; ++i) {
        std::string text;
        ReadFailure failure;
        MapState map{};
        std::string message;
        if (!readMapFile(argv[i], text, failure) || !load_map_text(map, text, argv[i], message)) {
            std::fprintf(out, "refused\n");
            continue;
        }
        std::vector<MapVertex> mesh;
        build_map_mesh(map, mesh);
        std::string line = std::to_string(mesh.size()) + " ";
        const auto* bytes = reinterpret_cast<const unsigned char*>(mesh.data());
        for (std::size_t b = 0; b < mesh.size() * sizeof(MapVertex); ++b) {
            line += HEX[bytes[b] >> 4];
            line += HEX[bytes[b] & 15];
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
    return std::fclose(out) == 0 ? 0 : 2;
}
