/*
 * Checks the preview renderer against renderShot, and checks that it leaves the caller's GL state
 * alone, skips needless work and reports data it cannot load. The bundled map is loaded, turned
 * into a mesh and handed over with a revision number; a PreviewFrame then gives size, camera and
 * ball, and the picture comes back as bytes to compare. The order is load, setMesh, draw,
 * readPixels, and the result of draw tells whether it drew anew. The tests share one GL context,
 * so state left behind by one reaches the next.
 */
#include "gl/preview.h"

#include "gl/offscreen.h"
#include "gl_context.h"
#include "map/map.h"
#include "world/ball.h"
#include "world/camera.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <glad/gl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string SOURCE = SECTORWALK_SOURCE_DIR;

// The members are filled by position and are all strings, so two swapped paths would still
// compile.
ViewerData bundledData() {
    return {SOURCE + "/vertexshader.glsl", SOURCE + "/fragmentshader.glsl",
            SOURCE + "/sources/textures/w65b_2.png", SOURCE + "/sources/textures/brks_y.png"};
}

// The bundled map, loaded as the viewer loads it.
MapState bundledMap() {
    MapState map{};
    std::string message;
    // EXPECT, since ASSERT cannot be used in a function that returns a value: after a failure the
    // map is still returned and the test goes on.
    EXPECT_TRUE(load_map(map, (SOURCE + "/map.txt").c_str(), message)) << message;
    return map;
}

// Its mesh, as the editor builds it for the preview.
std::vector<MapVertex> meshOf(const MapState& map) {
    std::vector<MapVertex> mesh;
    build_map_mesh(map, mesh);
    return mesh;
}

// The direction vectors are derived from yaw and pitch, so updateCameraVectors has to come after
// both are set; the field of view is kept in zoom.
Camera cameraAt(glm::vec3 eye, float yaw, float pitch, float fov) {
    Camera cam;
    cam.position = eye;
    cam.yaw = yaw;
    cam.pitch = pitch;
    cam.zoom = fov;
    cam.updateCameraVectors();
    return cam;
}

// The ball is placed from a default camera, not from cam, so it rests at the same spot whatever
// view is drawn.
PreviewFrame frameOf(const Camera& cam, int width, int height) {
    PreviewFrame frame;
    frame.width = width;
    frame.height = height;
    frame.camera = cam;
    frame.ballPosition = ballStartPosition(Camera().position);
    return frame;
}

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores, and no duplicates.
struct ViewCase {
    const char* name;
    glm::vec3 eye;
    float yaw;
    float pitch;
    float fov;
    int width;
    int height;
};

class SameAsShot : public testing::TestWithParam<ViewCase> {};

// The preview and sectormap shot are one renderer: the same map from the same
// camera gives the same picture, up to the odd rounding of the rasteriser.
TEST_P(SameAsShot, PictureMatchesRenderShot) {
    const ViewCase& c = GetParam();
    const MapState map = bundledMap();
    const ViewerData data = bundledData();

    ShotView view;
    view.eye = c.eye;
    view.yaw = c.yaw;
    view.pitch = c.pitch;
    view.fov = c.fov;
    view.width = c.width;
    view.height = c.height;
    view.vertex_shader = data.vertex_shader;
    view.fragment_shader = data.fragment_shader;
    view.ball_texture = data.ball_texture;
    view.map_texture = data.map_texture;
    std::vector<unsigned char> shot;
    std::string error;
    // A failed shot ends the test here, before there is anything to compare.
    ASSERT_TRUE(renderShot(map, view, shot, error)) << error;

    std::vector<unsigned char> previewed;
    {
        Preview preview;
        ASSERT_TRUE(preview.load(data, error)) << error;
        // The revision number is the owner's; for a preview's first mesh any one would do as long
        // as later changes use another.
        preview.setMesh(meshOf(map), 1);
        ASSERT_TRUE(
            preview.draw(frameOf(cameraAt(c.eye, c.yaw, c.pitch, c.fov), c.width, c.height)));
        preview.readPixels(previewed);
    }
    // The loop indexes both buffers up to the size of one, so unequal sizes must stop the test
    // first.
    ASSERT_EQ(previewed.size(), shot.size());
    std::size_t differing = 0;
    int largest = 0;
    for (std::size_t i = 0; i < shot.size(); ++i) {
        const int d = std::abs(int(shot[i]) - int(previewed[i]));
        largest = std::max(largest, d);
        // Counts bytes, not pixels, that are more than 2 levels apart.
        differing += d > 2 ? 1 : 0;
    }
    // One byte in a thousand may differ: at 800 by 600 with four bytes a pixel that is 1920 of
    // 1,920,000.
    EXPECT_LE(differing, shot.size() / 1000) << "largest difference " << largest;
    // Not a blank picture on both sides.
    EXPECT_NE(std::memcmp(shot.data(), shot.data() + 4 * (shot.size() / 8), 4), 0);
}

// The first two sizes are both 4:3 and the last is not, so an aspect ratio fixed at 4:3 would show
// in the third view.
INSTANTIATE_TEST_SUITE_P(
    Views, SameAsShot,
    testing::Values(
        ViewCase{"start_view", {1.0f, 0.5f, 1.0f}, -90.0f, 0.0f, 90.0f, 800, 600},
        ViewCase{
            "across_the_hall_looking_down", {6.0f, 4.0f, 3.0f}, 200.0f, -35.0f, 70.0f, 640, 480},
        ViewCase{"odd_size_narrow_view", {1.0f, 2.0f, 1.0f}, -60.0f, 10.0f, 30.0f, 333, 211}),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

// What the owner of the context set is what it finds after a draw: the
// editor's interface is drawn right after the preview, with that state.
TEST(Preview, PutsBackTheStateItChanges) {
    const MapState map = bundledMap();
    std::string error;
    Preview preview;
    ASSERT_TRUE(preview.load(bundledData(), error)) << error;
    preview.setMesh(meshOf(map), 1);

    // Generated names are never zero, so a draw that merely reset the bindings to zero would fail
    // the checks below.
    GLuint framebuffer = 0;
    GLuint colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 64);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    GLuint texture = 0;
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    glGenTextures(1, &texture);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A texture binding belongs to the active unit. Units 3 and 0 both get the texture, and unit 3
    // is left active, so the draw has to restore the unit as well as the bindings.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE3);
    glUseProgram(0);
    glViewport(3, 4, 50, 40);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_SCISSOR_TEST);
    // Scissoring also limits clears: left on during the draw, this box would let a single pixel
    // change.
    glScissor(0, 0, 1, 1);
    // Lines here but wireframe false in the frame, so the draw has to choose filled polygons
    // itself and then put lines back.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    PreviewFrame frame = frameOf(Camera(), 200, 150);
    frame.wireframe = false;
    // load and setMesh ran before this state was set, so the checks below speak for draw alone.
    ASSERT_TRUE(preview.draw(frame));

    // Some queries write more than one value, GL_POLYGON_MODE two in some drivers, so there is
    // room for four; the first is returned.
    const auto integer = [](GLenum name) {
        GLint v[4] = {};
        glGetIntegerv(name, v);
        return v[0];
    };
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), GLint(framebuffer));
    EXPECT_EQ(integer(GL_RENDERBUFFER_BINDING), GLint(colour));
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), GLint(vertexArray));
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), GLint(buffer));
    // Read before the test itself changes the unit. The next check then sees unit 3's texture, and
    // the one after glActiveTexture sees unit 0's.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GLint(GL_TEXTURE3));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(texture));
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(texture));
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(integer(GL_POLYGON_MODE), GLint(GL_LINE));
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 4);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 50, 40}));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // These values are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4),
              (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 1.0f}));

    // The owner's scissor and blending did not reach the picture: it is the
    // same as one drawn from a clean state.
    std::vector<unsigned char> drawnOverState;
    // Read back only after the state checks, so that reading cannot affect them.
    preview.readPixels(drawnOverState);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // A second preview is needed, because the first would find the frame unchanged and draw
    // nothing.
    Preview clean;
    ASSERT_TRUE(clean.load(bundledData(), error)) << error;
    clean.setMesh(meshOf(map), 1);
    ASSERT_TRUE(clean.draw(frame));
    std::vector<unsigned char> drawnClean;
    clean.readPixels(drawnClean);
    // Both pictures come from the same renderer and context, so every byte must agree, unlike the
    // comparison with renderShot.
    EXPECT_TRUE(drawnOverState == drawnClean);

    // The context outlives this test. Deleting the bound objects also returns their bindings to
    // zero.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
}

// draws is what the second call of draw must return; newMap raises the revision from 1 to 2 and
// expects one upload.
struct ChangeCase {
    const char* name;
    std::function<void(MapState&, PreviewFrame&)> change;
    bool draws;
    bool newMap; // the owner gives a new revision with the mesh
};

class Redraw : public testing::TestWithParam<ChangeCase> {};

// The editor calls draw in every frame it makes: the preview draws only what
// changed, and takes the mesh to the GPU only for a new revision of the map.
TEST_P(Redraw, DrawsOnlyWhenSomethingChanged) {
    const ChangeCase& c = GetParam();
    MapState map = bundledMap();
    std::string error;
    Preview preview;
    ASSERT_TRUE(preview.load(bundledData(), error)) << error;
    preview.setMesh(meshOf(map), 1);
    PreviewFrame frame = frameOf(Camera(), 120, 90);
    ASSERT_TRUE(preview.draw(frame));
    std::vector<unsigned char> before;
    preview.readPixels(before);
    // Uploads are counted from here, so the first mesh does not enter the result.
    const std::size_t uploads = preview.meshUploads();

    c.change(map, frame);
    // The mesh is rebuilt from the changed map in either case; only the number tells the preview
    // whether to take it.
    preview.setMesh(meshOf(map), c.newMap ? 2 : 1);
    EXPECT_EQ(preview.draw(frame), c.draws);
    // Checked after draw, so it holds whether the upload happens in setMesh or in draw.
    EXPECT_EQ(preview.meshUploads() - uploads, c.newMap ? 1u : 0u);
    std::vector<unsigned char> after;
    preview.readPixels(after);
    // A wider frame has a longer buffer, 72,000 bytes against 43,200, which would differ whatever
    // was drawn, so that case is left out.
    if (c.draws && frame.width == 120) {
        EXPECT_TRUE(before != after) << "a change that draws shows";
    }
    EXPECT_FALSE(preview.draw(frame)) << "the same frame again draws nothing";
}

// The two flags ending each row are draws and newMap. The camera, ball, wireframe and size rows
// draw again with the mesh already uploaded.
INSTANTIATE_TEST_SUITE_P(
    Changes, Redraw,
    testing::Values(
        ChangeCase{"nothing", [](MapState&, PreviewFrame&) {}, false, false},
        // The same revision with another mesh: the owner says nothing changed.
        ChangeCase{"same_revision",
                   [](MapState& map, PreviewFrame&) { map.sectors.items[1].floor_height += 0.6f; },
                   false, false},
        // The hall's north-east corner, in view from the start, moves.
        ChangeCase{"a_wall_moves",
                   [](MapState& map, PreviewFrame&) {
                       // Two walls share the corner: the first starts there and the last ends
                       // there. Both ends move together to keep the outline closed, and the index
                       // counts on sector 1's walls starting at 0 in the table.
                       map.walls.items[0].start.x -= 1.5f;
                       map.walls.items[map.sectors.items[1].wall_count - 1].end.x -= 1.5f;
                   },
                   true, true},
        ChangeCase{"a_floor_rises",
                   [](MapState& map, PreviewFrame&) { map.sectors.items[1].floor_height += 0.6f; },
                   true, true},
        ChangeCase{"the_camera_turns",
                   [](MapState&, PreviewFrame& frame) {
                       // Without the update the vectors would still point the old way.
                       frame.camera.yaw += 20.0f;
                       frame.camera.updateCameraVectors();
                   },
                   true, false},
        ChangeCase{"the_zoom", [](MapState&, PreviewFrame& frame) { frame.camera.zoom = 45.0f; },
                   true, false},
        ChangeCase{"the_ball_falls",
                   [](MapState&, PreviewFrame& frame) {
                       // The new place has to be in view of the default camera, since the test
                       // wants the pixels to change.
                       frame.ballPosition = {1.0f, 0.95f, 0.6f};
                   },
                   true, false},
        ChangeCase{"wireframe", [](MapState&, PreviewFrame& frame) { frame.wireframe = true; },
                   true, false},
        ChangeCase{"the_panel_grows", [](MapState&, PreviewFrame& frame) { frame.width = 200; },
                   true, false}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Data that does not give the viewer's picture is reported as sectormap shot
// reports it; the preview still draws what it has.
TEST(Preview, ReportsDataThatDoesNotLoad) {
    // The version line is valid, so it is the second line that stops the compiler.
    const std::string broken = scratchFile("broken.glsl", "#version 330 core\nnot glsl\n");
    const std::string notPng = scratchFile("not.png", "no picture");
    struct Case {
        const char* name;
        ViewerData data;
        std::string error;
        const char* printed;
    };
    // Each case spoils one path in a copy of the good data, so the error can have only one cause.
    ViewerData badShader = bundledData();
    badShader.fragment_shader = broken;
    ViewerData badTexture = bundledData();
    badTexture.map_texture = notPng;
    const Case cases[] = {
        {"shader", badShader,
         "the shader program of " + badShader.vertex_shader + " and " + broken + " does not link",
         "ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT"},
        {"texture", badTexture, "the texture " + notPng + " has no image",
         "Failed to load texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preview preview;
        std::string error;
        // Starts as true, so only a load that really returned false passes the check.
        bool loaded = true;
        // Standard output is captured just while load runs; its result leaves the lambda by
        // reference.
        const std::string printed = printedBy([&] { loaded = preview.load(c.data, error); });
        EXPECT_FALSE(loaded);
        EXPECT_EQ(error, c.error);
        // Only a part is looked for, as the rest of the output, such as the compiler's log,
        // depends on the driver.
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        // A failed load must still leave a preview that takes a mesh and draws a frame.
        preview.setMesh(meshOf(bundledMap()), 1);
        EXPECT_TRUE(preview.draw(frameOf(Camera(), 32, 24)));
    }
}

} // namespace
