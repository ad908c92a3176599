/*
 * Turns map vertices, a generated sphere and two picture files into GL buffers and textures, and
 * gathers their names in the FrameScene that a frame is drawn from. Pictures are decoded and
 * shrunk by prepareTexture without any GL call, so that part can run on other threads; the uploads
 * need the thread that has the context. The setUpScene overloads hand on to one another, down to
 * the one that does the uploads. The flip setting is shared by the decodes and has to be made
 * before they start.
 */
#include "gl/scene.h"

#include "files/image.h"
#include "gl/render.h"
#include "gl/shader.h"
#include "map/mesh.h"
#include "world/ball.h"
#include "world/sphere.h"

#include <algorithm>
#include <cstdint>
#include "gl_api.h"
#include <future>
#include <iostream>
#include <stb_image.h>

namespace {

// Both layouts feed the shader's fixed locations: 0 position, 1 normal, 2 uv.
void floatAttribute(GLuint location, GLint components, GLsizei stride, std::size_t offset) {
    // The last argument is a byte offset into the buffer bound to GL_ARRAY_BUFFER, passed as a
    // pointer because the GL call asks for one. The setting is recorded in the bound vertex array,
    // so both must be bound before this is called.
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
    glEnableVertexAttribArray(location);
}

// Binds the buffer to the target and fills it once with the whole array.
template <typename T> void fillBuffer(GLenum target, GLuint buffer, const std::vector<T>& items) {
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(items.size() * sizeof(T)), items.data(),
                 GL_STATIC_DRAW);
}

// Level 0 and every smaller level down to 1 x 1. The driver's
// glGenerateMipmap makes the same levels, but software OpenGL spends a tenth
// of a second a texture on it, the first time it meets each format: most of
// the start-up. Made on the CPU (prepareTexture), each from the one before.
void uploadMipChain(const TexturePicture& picture, GLenum format) {
    // OpenGL ES accepts an unsized internal format only when it equals the pixel format, so one
    // value serves as both.
    const GLint internalFormat = static_cast<GLint>(format);
    int width = picture.image.width;
    int height = picture.image.height;
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE,
                 picture.image.pixels.get());
    GLint index = 1;
    // The sizes are worked out again by the rule prepareTexture used, halving and rounding down
    // but never below 1: 5 x 3 gives 2 x 1, then 1 x 1. The two loops must stay in step, or GL
    // would read a level with the wrong size.
    for (const std::vector<unsigned char>& level : picture.smaller) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        glTexImage2D(GL_TEXTURE_2D, index++, internalFormat, width, height, 0, format,
                     GL_UNSIGNED_BYTE, level.data());
    }
}

// Where the GL has no polygon mode: a vertex array of the same vertices whose
// elements are each triangle's three edges, in the triangle's order.
void addLines(MeshBuffers& buffers, const std::vector<unsigned int>& triangles) {
    if (glapi::HAS_POLYGON_MODE) {
        return;
    }
    std::vector<unsigned int> lines;
    // Three indices become three edges of two ends each, so six.
    lines.reserve(triangles.size() * 2);
    // Written as t + 2 < size so that an empty list cannot wrap below zero. One or two indices
    // left over at the end are dropped.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const unsigned int* corner = &triangles[t];
        lines.insert(lines.end(), {corner[0], corner[1], corner[1], corner[2], corner[2], corner[0]});
    }
    // The new vertex array is still bound on return and has no attributes yet; the caller sets
    // them next, from the vertex buffer bound here.
    glGenVertexArrays(1, &buffers.linesVao);
    glGenBuffers(1, &buffers.linesEbo);
    glBindVertexArray(buffers.linesVao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vbo);
    fillBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.linesEbo, lines);
    buffers.lineIndexCount = lines.size();
}

GLint largestTexture() {
    // Stays 0 if GL writes no answer, and then no picture passes the size check.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return maxSize;
}

} // namespace

// The map is drawn without indices, so no element buffer is made. Vertices have no normal, and
// location 1 stays disabled.
MeshBuffers uploadMapMesh(const std::vector<MapVertex>& mesh) {
    MeshBuffers buffers;
    glGenVertexArrays(1, &buffers.vao);
    glGenBuffers(1, &buffers.vbo);
    glBindVertexArray(buffers.vao);
    fillBuffer(GL_ARRAY_BUFFER, buffers.vbo, mesh);
    floatAttribute(0, 3, sizeof(MapVertex), offsetof(MapVertex, position));
    floatAttribute(2, 2, sizeof(MapVertex), offsetof(MapVertex, uv));
    if (!glapi::HAS_POLYGON_MODE) {
        // Line drawing needs indices, so the unindexed vertices are numbered in order: six
        // vertices give 0 to 5, two triangles.
        std::vector<unsigned int> triangles(mesh.size());
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            triangles[i] = static_cast<unsigned int>(i);
        }
        addLines(buffers, triangles);
        // Attributes belong to a vertex array, and addLines has bound a new one, so they are set a
        // second time.
        floatAttribute(0, 3, sizeof(MapVertex), offsetof(MapVertex, position));
        floatAttribute(2, 2, sizeof(MapVertex), offsetof(MapVertex, uv));
    }
    return buffers;
}

MeshBuffers uploadSphere(const std::vector<SphereVertex>& vertices,
                         const std::vector<unsigned int>& indices) {
    MeshBuffers buffers;
    glGenVertexArrays(1, &buffers.vao);
    glGenBuffers(1, &buffers.vbo);
    glGenBuffers(1, &buffers.ebo);
    glBindVertexArray(buffers.vao);
    fillBuffer(GL_ARRAY_BUFFER, buffers.vbo, vertices);
    // Bound while the vertex array is, so the array records it.
    fillBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.ebo, indices);
    floatAttribute(0, 3, sizeof(SphereVertex), offsetof(SphereVertex, position));
    floatAttribute(1, 3, sizeof(SphereVertex), offsetof(SphereVertex, normal));
    floatAttribute(2, 2, sizeof(SphereVertex), offsetof(SphereVertex, uv));
    if (!glapi::HAS_POLYGON_MODE) {
        // Only after the triangle array is complete: from here on the lines' vertex array is the
        // bound one, and the attributes below go to it.
        addLines(buffers, indices);
        floatAttribute(0, 3, sizeof(SphereVertex), offsetof(SphereVertex, position));
        floatAttribute(1, 3, sizeof(SphereVertex), offsetof(SphereVertex, normal));
        floatAttribute(2, 2, sizeof(SphereVertex), offsetof(SphereVertex, uv));
    }
    return buffers;
}

// The caller's vectors receive the sphere and are then uploaded. They have to keep their contents
// until setUpScene has taken the index count from them.
MeshBuffers uploadBall(std::vector<SphereVertex>& vertices, std::vector<unsigned int>& indices) {
    generateSphere(BALL_RADIUS, 36, 18, vertices, indices);
    return uploadSphere(vertices, indices);
}

void deleteMesh(MeshBuffers& buffers) {
    glDeleteVertexArrays(1, &buffers.vao);
    glDeleteBuffers(1, &buffers.vbo);
    glDeleteBuffers(1, &buffers.ebo);
    glDeleteVertexArrays(1, &buffers.linesVao);
    glDeleteBuffers(1, &buffers.linesEbo);
    // GL may hand out a deleted name again, so the old names are forgotten; a second call would
    // otherwise delete an object that belongs to something else.
    buffers = MeshBuffers();
}

void flipImagesOnLoad() {
    // GL takes the first row of a picture as the bottom one, while image files start at the top.
    stbi_set_flip_vertically_on_load(1);
}

// Makes no GL call, which lets it run on a thread without a context. The size limit therefore
// comes in as a parameter. A failed decode returns early with no smaller levels, and uploadTexture
// recognises it by its missing pixels.
TexturePicture prepareTexture(const std::string& path, int maxSize) {
    TexturePicture picture;
    if (!decodeImage(path.c_str(), maxSize, picture.image)) {
        return picture;
    }
    const Image& image = picture.image;
    int width = image.width;
    int height = image.height;
    const unsigned char* pixels = image.pixels.get();
    // Runs until both sides are 1, so a 4 x 1 picture gets 2 x 1 and 1 x 1, and a 1 x 1 picture
    // gets no smaller level.
    while (width > 1 || height > 1) {
        picture.smaller.emplace_back();
        halveImage(pixels, width, height, image.channels, picture.smaller.back());
        // Points into the level just made, the source of the next. It stays valid when the outer
        // vector grows, because the inner vectors are moved and keep their memory.
        pixels = picture.smaller.back().data();
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return picture;
}

// Can be called before there is a context: the limit is a constant, and uploadTexture compares the
// result with the driver's own. The paths are copied into the tasks, so the caller's strings may
// go.
ScenePictures prepareScenePictures(const std::string& ballTexturePath,
                                   const std::string& mapTexturePath) {
    // Set before the threads start, which read it.
    flipImagesOnLoad();
    // Where no thread can be had, each is made when it is asked for.
    return {std::async(prepareTexture, ballTexturePath, PREPARED_TEXTURE_SIZE),
            std::async(prepareTexture, mapTexturePath, PREPARED_TEXTURE_SIZE)};
}

unsigned int loadTexture(const char* path) {
    // A picture the driver cannot hold is refused before it is decoded, like
    // one that does not decode.
    return uploadTexture(prepareTexture(path, largestTexture()));
}

// Returns a texture name even when the picture is missing or too large. Such a texture has no
// image, which sceneProblem can find later.
unsigned int uploadTexture(const TexturePicture& picture) {
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    // This filter needs every level down to 1 x 1; with one missing the texture is incomplete and
    // does not show its picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    const Image& image = picture.image;
    const GLint maxSize = largestTexture();
    if (image.pixels != nullptr && image.width <= maxSize && image.height <= maxSize) {
        const GLenum format = image.channels == 4 ? GL_RGBA : GL_RGB;
        // Decoded rows are tightly packed, whatever their width.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        uploadMipChain(picture, format);
    } else {
        std::cout << "Failed to load texture" << std::endl;
    }
    return texture;
}

void enableDepthTest() {
    glEnable(GL_DEPTH_TEST);
}

// The scene keeps the shader's address, so the shader must outlive it and stay in place.
FrameScene sceneOf(Shader& shader, const MeshBuffers& map, unsigned int mapTexture,
                   std::size_t mapVertexCount, const MeshBuffers& sphere, unsigned int ballTexture,
                   std::size_t sphereIndexCount) {
    // Filled by position: the order here has to follow the order of the fields in FrameScene.
    return FrameScene{&shader,         map.vao,        mapTexture,          mapVertexCount,
                      sphere.vao,      ballTexture,    sphereIndexCount,    map.linesVao,
                      map.lineIndexCount, sphere.linesVao, sphere.lineIndexCount};
}

// Gives an empty string when the program links and both textures have an image, otherwise the
// first problem found. The ball's texture is looked at before the map's.
std::string sceneProblem(const Shader& shader, const std::string& vertexPath,
                         const std::string& fragmentPath, unsigned int ballTexture,
                         const std::string& ballPath, unsigned int mapTexture,
                         const std::string& mapPath) {
    GLint linked = GL_FALSE;
    glGetProgramiv(shader.programId, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        return "the shader program of " + vertexPath + " and " + fragmentPath + " does not link";
    }
    // The check has to bind each texture, so the caller's binding is remembered and put back. For
    // that reason the loop does not return early.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    std::string problem;
    for (const auto& [texture, path] :
         {std::pair(ballTexture, ballPath), std::pair(mapTexture, mapPath)}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        if (!glapi::boundTextureHasImage() && problem.empty()) {
            problem = "the texture " + path + " has no image";
        }
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return problem;
}

FrameScene setUpScene(Shader& shader, const std::vector<MapVertex>& mapMesh,
                      const std::string& dataPrefix, std::vector<SphereVertex>& sphereVertices,
                      std::vector<unsigned int>& sphereIndices) {
    // The prefix is joined as it stands, so it has to be empty or end in a slash: "data/" gives
    // "data/sources/textures/".
    const std::string textures = dataPrefix + "sources/textures/";
    return setUpScene(shader, mapMesh, textures + "w65b_2.png", textures + "brks_y.png",
                      sphereVertices, sphereIndices);
}

FrameScene setUpScene(Shader& shader, const std::vector<MapVertex>& mapMesh,
                      const std::string& ballTexturePath, const std::string& mapTexturePath,
                      std::vector<SphereVertex>& sphereVertices,
                      std::vector<unsigned int>& sphereIndices) {
    flipImagesOnLoad();
    // Asked here, on the thread with the context, because the decoding threads have none.
    const GLint maxSize = largestTexture();
    // Both decoded at once, each on a thread of its own.
    ScenePictures pictures{std::async(prepareTexture, ballTexturePath, maxSize),
                           std::async(prepareTexture, mapTexturePath, maxSize)};
    return setUpScene(shader, mapMesh, std::move(pictures), sphereVertices, sphereIndices);
}

FrameScene setUpScene(Shader& shader, const std::vector<MapVertex>& mapMesh,
                      ScenePictures&& pictures, std::vector<SphereVertex>& sphereVertices,
                      std::vector<unsigned int>& sphereIndices) {
    // These are dropped on return, so the caller gets the vertex arrays but not the buffer names.
    // The overload below hands them out, as withMapMesh and deleteMesh need them.
    MeshBuffers map;
    MeshBuffers sphere;
    return setUpScene(shader, mapMesh, std::move(pictures), sphereVertices, sphereIndices, map,
                      sphere);
}

FrameScene setUpScene(Shader& shader, const std::vector<MapVertex>& mapMesh,
                      ScenePictures&& pictures, std::vector<SphereVertex>& sphereVertices,
                      std::vector<unsigned int>& sphereIndices, MeshBuffers& map,
                      MeshBuffers& sphere) {
    map = uploadMapMesh(mapMesh);

    sphere = uploadBall(sphereVertices, sphereIndices);

    // Waits for the picture if it is still being made; the meshes were uploaded in the meantime. A
    // future gives its value once, so the pictures cannot be used for a second scene.
    const unsigned int ballTexture = uploadTexture(pictures.ball.get());
    const unsigned int mapTexture = uploadTexture(pictures.map.get());
    // The uniform is written to the program in use, so the shader is activated first. The 0 is the
    // texture unit that drawFrame selects with GL_TEXTURE0.
    shader.activate();
    shader.setUniformInt("textureimg", 0);
    enableDepthTest();

    return sceneOf(shader, map, mapTexture, mapMesh.size(), sphere, ballTexture,
                   sphereIndices.size());
}

// Changes only the map's mesh; shader, textures and sphere are carried over. The map buffers must
// be those of the scene passed in, whose vertex arrays are deleted here, so only the returned
// scene may be drawn afterwards.
FrameScene withMapMesh(const FrameScene& scene, MeshBuffers& map,
                       const std::vector<MapVertex>& mapMesh) {
    deleteMesh(map);
    map = uploadMapMesh(mapMesh);
    FrameScene next = scene;
    next.mapVAO = map.vao;
    next.mapVertexCount = mapMesh.size();
    next.mapLinesVAO = map.linesVao;
    next.mapLineIndexCount = map.lineIndexCount;
    return next;
}
