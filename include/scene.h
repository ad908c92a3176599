// GPU resources, created once at start-up. Nothing is deleted one by one: the
// objects go with the GL context when the window system shuts down.
#pragma once

#include <vector>

struct MapVertex;
struct SphereVertex;

struct MeshBuffers {
    unsigned int vao = 0;
    unsigned int vbo = 0;
    unsigned int ebo = 0;
};

MeshBuffers uploadMapMesh(const std::vector<MapVertex>& mesh);
MeshBuffers uploadSphere(const std::vector<SphereVertex>& vertices,
                         const std::vector<unsigned int>& indices);

// Creates a mirrored-repeat, mipmapped 2D texture from a PNG file. A file that
// does not decode prints "Failed to load texture" and leaves the texture empty.
unsigned int loadTexture(const char* path);

// Vertical flipping for every image decoded after it (texture t = 0 is the
// picture's bottom row).
void flipImagesOnLoad();
void enableDepthTest();
