// The map drawn by the viewer's own renderer (its mesh builder, shaders,
// textures, ball and frame) into a framebuffer object of its own, inside a
// context that someone else owns and draws with, such as the editor's
// window. Every GL state it changes is put back before it returns, so that
// the owner's drawing is not affected.
#pragma once

#include "files/viewer_folder.h"
#include "gl/scene.h"
#include "map/map.h"
#include "map/mesh.h"
#include "world/camera.h"
#include "world/sphere.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Shader;

// What one picture shows; the preview draws again only when this changes.
struct PreviewFrame {
    int width = 0;
    int height = 0;
    Camera camera;
    glm::vec3 ballPosition{};
    bool wireframe = false;
};

class Preview {
  public:
    Preview();
    ~Preview(); // deletes its objects: the context must still be current
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    // The shader program and the two textures. False with the reason when the
    // program does not link or a texture has no image (their own messages are
    // printed as the viewer prints them); the preview then draws what it has.
    bool load(const ViewerData& data, std::string& error);

    // The map's mesh to show, as the owner built it, and the revision of the
    // map it was built from: it goes to the GPU only when the revision
    // differs from the last one's, and the next draw shows it.
    void setMesh(const std::vector<MapVertex>& mesh, std::uint64_t revision);

    // Draws the frame when anything differs from the last one drawn (the map,
    // the view, the size, the ball, the polygon mode); true when it drew. A
    // size below 1 draws nothing.
    bool draw(const PreviewFrame& frame);

    // The picture as a texture, for the owner to show (row 0 is the bottom
    // one); 0 before the first draw.
    unsigned int texture() const { return colour_; }
    // The last picture read back: opaque pixels, top row first.
    void readPixels(std::vector<unsigned char>& rgba) const;
    // Meshes taken to the GPU and draws so far, for the tests and the benchmark.
    std::size_t meshUploads() const { return meshUploads_; }
    std::size_t draws() const { return draws_; }

  private:
    void resize(int width, int height);

    std::unique_ptr<Shader> shader_;
    unsigned int ballTexture_ = 0;
    unsigned int mapTexture_ = 0;
    MeshBuffers sphere_;
    std::vector<SphereVertex> sphereVertices_;
    std::vector<unsigned int> sphereIndices_;
    MeshBuffers map_;
    std::size_t mapVertexCount_ = 0;
    std::optional<std::uint64_t> meshRevision_;

    unsigned int framebuffer_ = 0;
    unsigned int colour_ = 0;
    unsigned int depth_ = 0;
    int width_ = 0;
    int height_ = 0;

    bool drawn_ = false;
    PreviewFrame last_;
    std::size_t meshUploads_ = 0;
    std::size_t draws_ = 0;
};
