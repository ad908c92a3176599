// GPU resources, created once at start-up. Nothing is deleted one by one: the
// objects go with the GL context when the window system shuts down.
#pragma once

#include "files/image.h"

#include <cstddef>
#include <future>
#include <string>
#include <vector>

struct FrameScene;
struct MapVertex;
struct SphereVertex;
class Shader;

struct MeshBuffers {
    unsigned int vao = 0;
    unsigned int vbo = 0;
    unsigned int ebo = 0;
    // The triangles' edges as lines, where the GL has no polygon mode.
    unsigned int linesVao = 0;
    unsigned int linesEbo = 0;
    std::size_t lineIndexCount = 0;
};

MeshBuffers uploadMapMesh(const std::vector<MapVertex>& mesh);
MeshBuffers uploadSphere(const std::vector<SphereVertex>& vertices,
                         const std::vector<unsigned int>& indices);
// The ball's sphere, generated into the caller's arrays and uploaded.
MeshBuffers uploadBall(std::vector<SphereVertex>& vertices, std::vector<unsigned int>& indices);
// For the programs that replace a mesh while they run.
void deleteMesh(MeshBuffers& buffers);

// Creates a mirrored-repeat, mipmapped 2D texture from a PNG file. A file that
// does not decode prints "Failed to load texture" and leaves the texture empty.
unsigned int loadTexture(const char* path);

// A texture's picture with every mipmap level made, all without GL, so that
// it can be made on a thread of its own while the context is being made.
// `image` holds nothing when the file does not decode or is wider or higher
// than the size it was prepared for.
struct TexturePicture {
    Image image;                                     // level 0
    std::vector<std::vector<unsigned char>> smaller; // levels 1 on, down to 1 x 1
};
TexturePicture prepareTexture(const std::string& path, int maxSize);

// loadTexture for a prepared picture: a picture larger than the driver holds
// fails as one that does not decode.
unsigned int uploadTexture(const TexturePicture& picture);

// The scene's two pictures, prepared on threads of their own from the moment
// they are asked for, before there is a context: at most the size every
// OpenGL of ours renders (the upload checks the driver's own).
struct ScenePictures {
    std::future<TexturePicture> ball;
    std::future<TexturePicture> map;
};
constexpr int PREPARED_TEXTURE_SIZE = 16384;
ScenePictures prepareScenePictures(const std::string& ballTexturePath,
                                   const std::string& mapTexturePath);

// Vertical flipping for every image decoded after it (texture t = 0 is the
// picture's bottom row).
void flipImagesOnLoad();
void enableDepthTest();

// The frame's scene of uploaded meshes and textures.
FrameScene sceneOf(Shader& shader, const MeshBuffers& map, unsigned int mapTexture,
                   std::size_t mapVertexCount, const MeshBuffers& sphere, unsigned int ballTexture,
                   std::size_t sphereIndexCount);

// Why a set-up scene would not show the map as the viewer does: the shader
// program did not link, or a texture has no image. Empty when it would.
std::string sceneProblem(const Shader& shader, const std::string& vertexPath,
                         const std::string& fragmentPath, unsigned int ballTexture,
                         const std::string& ballPath, unsigned int mapTexture,
                         const std::string& mapPath);

// What the viewer builds between its map mesh and its first frame, in its
// order: the mesh's upload, the ball's sphere and its upload (into the
// caller's arrays, which the caller keeps for the run), the ball's and the
// map's textures from dataPrefix + "sources/textures/", the sampler on unit 0
// and depth testing. dataPrefix ends with the separator ("../" for the
// viewer). Texture problems are printed, as loadTexture does.
FrameScene setUpScene(Shader& shader, const std::vector<MapVertex>& mapMesh,
                      const std::string& dataPrefix, std::vector<SphereVertex>& sphereVertices,
                      std::vector<unsigned int>& sphereIndices);

// The same with the two texture files named one by one.
FrameScene setUpScene(Shader& shader, const std::vector<MapVertex>& mapMesh,
                      const std::string& ballTexturePath, const std::string& mapTexturePath,
                      std::vector<SphereVertex>& sphereVertices,
                      std::vector<unsigned int>& sphereIndices);

// The same with the pictures prepared beforehand.
FrameScene setUpScene(Shader& shader, const std::vector<MapVertex>& mapMesh,
                      ScenePictures&& pictures, std::vector<SphereVertex>& sphereVertices,
                      std::vector<unsigned int>& sphereIndices);

// The same, giving the map's and the ball's buffers too, for a program that
// replaces the map as it runs.
FrameScene setUpScene(Shader& shader, const std::vector<MapVertex>& mapMesh,
                      ScenePictures&& pictures, std::vector<SphereVertex>& sphereVertices,
                      std::vector<unsigned int>& sphereIndices, MeshBuffers& map,
                      MeshBuffers& sphere);

// The scene with another map mesh: `map`, its buffers, deleted and made again.
FrameScene withMapMesh(const FrameScene& scene, MeshBuffers& map,
                       const std::vector<MapVertex>& mapMesh);
