/*
 * Draws the scene into a texture of its own and leaves the context's state as it found it. load
 * supplies the shader and textures and must come before draw; setMesh supplies the map. Both clear
 * drawn_, so the next draw renders again, while a frame equal to the last one is skipped.
 * SavedState brackets the GL work of load, setMesh, draw and readPixels, and resize relies on the
 * one that draw holds.
 */
#include "gl/preview.h"

#include "gl/offscreen.h"
#include "gl/render.h"
#include "gl/shader.h"
#include "world/ball.h"

#include "gl_api.h"
#include <utility>

namespace {

// What drawFrame reads of the camera.
bool sameView(const Camera& a, const Camera& b) {
    // The comparison is exact, so the smallest movement counts as a new view.
    return a.position == b.position && a.front == b.front && a.up == b.up && a.zoom == b.zoom;
}

bool sameFrame(const PreviewFrame& a, const PreviewFrame& b) {
    return a.width == b.width && a.height == b.height && sameView(a.camera, b.camera) &&
           a.ballPosition == b.ballPosition && a.wireframe == b.wireframe;
}

// The state the scene's drawing changes, taken before it and put back after.
class SavedState {
  public:
    // Needs the context current, here and in the destructor. The element buffer binding is not
    // kept, because it belongs to the vertex array object.
    SavedState() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
        // The active unit is read before switching to unit 0, so texture_ is the binding of unit
        // 0; other units are not kept.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer_);
        glGetIntegerv(GL_POLYGON_MODE, polygonMode_);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour_);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask_);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment_);
        for (std::size_t i = 0; i < CAPABILITIES; ++i) {
            enabled_[i] = glIsEnabled(capabilities_[i]);
        }
        // The scene draws as it would in a fresh context.
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
    }
    ~SavedState() {
        for (std::size_t i = 0; i < CAPABILITIES; ++i) {
            (enabled_[i] ? glEnable : glDisable)(capabilities_[i]);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment_);
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment_);
        glDepthMask(depthMask_);
        glColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]);
        glClearColor(clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode_[0]));
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_));
        // This must come before the active unit is put back: the saved texture belongs to unit 0,
        // which has to be active still.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glActiveTexture(static_cast<GLenum>(activeTexture_));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
        glBindVertexArray(static_cast<GLuint>(vertexArray_));
        glUseProgram(static_cast<GLuint>(program_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        // Read and draw targets are restored apart, since they may have differed and binding
        // GL_FRAMEBUFFER overwrote both.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

  private:
    static constexpr std::size_t CAPABILITIES = 5;
    const GLenum capabilities_[CAPABILITIES] = {GL_DEPTH_TEST, GL_BLEND, GL_SCISSOR_TEST,
                                                GL_CULL_FACE, GL_STENCIL_TEST};
    GLboolean enabled_[CAPABILITIES] = {};
    GLint drawFramebuffer_ = 0;
    GLint readFramebuffer_ = 0;
    GLint viewport_[4] = {};
    GLint program_ = 0;
    GLint vertexArray_ = 0;
    GLint arrayBuffer_ = 0;
    GLint activeTexture_ = 0;
    GLint texture_ = 0;
    GLint renderbuffer_ = 0;
    // Two places, because a GL with separate front and back modes answers with both.
    GLint polygonMode_[2] = {GL_FILL, GL_FILL};
    GLfloat clearColour_[4] = {};
    GLboolean colourMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask_ = GL_TRUE;
    GLint packAlignment_ = 4;
    GLint unpackAlignment_ = 4;
};

} // namespace

Preview::Preview() = default;

// The context that owns these objects must be current. Deleting the name 0 is ignored by GL, so
// textures and buffers that were never made need no test; the program is reached through a pointer
// and does.
Preview::~Preview() {
    deleteMesh(map_);
    deleteMesh(sphere_);
    glDeleteTextures(1, &ballTexture_);
    glDeleteTextures(1, &mapTexture_);
    glDeleteTextures(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteFramebuffers(1, &framebuffer_);
    if (shader_) {
        glDeleteProgram(shader_->programId);
    }
}

// Can be called again to replace the shader and the textures; the old ones are deleted first.
bool Preview::load(const ViewerData& data, std::string& error) {
    const SavedState saved;
    if (shader_) {
        glDeleteProgram(shader_->programId);
    }
    glDeleteTextures(1, &ballTexture_);
    glDeleteTextures(1, &mapTexture_);
    shader_ = std::make_unique<Shader>(data.vertex_shader.c_str(), data.fragment_shader.c_str());
    // The ball's mesh does not depend on data, so it is uploaded once and kept through later
    // loads.
    if (sphere_.vao == 0) {
        sphere_ = uploadBall(sphereVertices_, sphereIndices_);
    }
    flipImagesOnLoad();
    ballTexture_ = loadTexture(data.ball_texture.c_str());
    mapTexture_ = loadTexture(data.map_texture.c_str());
    shader_->activate();
    shader_->setUniformInt("textureimg", 0);
    drawn_ = false;
    error = sceneProblem(*shader_, data.vertex_shader, data.fragment_shader, ballTexture_,
                         data.ball_texture, mapTexture_, data.map_texture);
    return error.empty();
}

// The revision alone decides: a changed mesh under the same number is ignored, and the same mesh
// under a new number is uploaded again.
void Preview::setMesh(const std::vector<MapVertex>& mesh, std::uint64_t revision) {
    if (meshRevision_ == revision) {
        return;
    }
    const SavedState saved;
    deleteMesh(map_);
    map_ = uploadMapMesh(mesh);
    mapVertexCount_ = mesh.size();
    meshRevision_ = revision;
    drawn_ = false;
    ++meshUploads_;
}

// Gives the existing objects new storage instead of making new ones, so colour_ keeps its name at
// every size. It changes bindings, which the caller's SavedState puts back.
void Preview::resize(int width, int height) {
    if (framebuffer_ != 0 && width == width_ && height == height_) {
        return;
    }
    if (framebuffer_ == 0) {
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &colour_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; with only level 0 the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    width_ = width;
    height_ = height;
}

// True means that a new picture was drawn. False covers both a frame that cannot be drawn and one
// equal to the last, whose picture is still in the texture.
bool Preview::draw(const PreviewFrame& frame) {
    if (frame.width < 1 || frame.height < 1 || !shader_) {
        return false;
    }
    if (drawn_ && sameFrame(frame, last_)) {
        return false;
    }
    const SavedState saved;
    if (map_.vao == 0) {
        map_ = uploadMapMesh({}); // no mesh given yet: the ball alone
    }
    resize(frame.width, frame.height);
    // resize returns early at an unchanged size without binding anything, so the framebuffer is
    // bound here.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    setViewport(frame.width, frame.height);
    // SavedState records the depth test but does not set it.
    glEnable(GL_DEPTH_TEST);
    setWireframe(frame.wireframe);
    const FrameScene scene = sceneOf(*shader_, map_, mapTexture_, mapVertexCount_, sphere_,
                                     ballTexture_, sphereIndices_.size());
    drawFrame(scene, frame.width, frame.height, frame.camera, frame.ballPosition);
    // Opaque, as a window shows it, whatever alpha the shader wrote.
    setWireframe(false);
    // With only alpha writable, the clear sets it to 1 and leaves the colours alone. It reaches
    // the whole picture because SavedState turned the scissor test off.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    last_ = frame;
    drawn_ = true;
    ++draws_;
    return true;
}

// After load or setMesh the result is empty until draw has run again, so an outdated picture is
// not handed out.
void Preview::readPixels(std::vector<unsigned char>& rgba) const {
    if (!drawn_) {
        rgba.clear();
        return;
    }
    // Also restores the pack alignment that the free readPixels changes.
    const SavedState saved;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    ::readPixels(width_, height_, rgba);
}
