/*
 * Checks texture loading and mesh upload by running them in a GL context and reading back what the
 * driver then holds. The texture tests write a PNG or take a fixture, pass its path to loadTexture
 * while catching what it prints, and compare sizes, formats, pixels and mip levels with values
 * from the table, from decodeImage or from the driver's own mipmaps. The mesh tests upload
 * vertices, rebind the vertex array and query attribute layout and buffer sizes. The helpers work
 * through GL's current bindings, so what is bound when one is called, and what it leaves bound,
 * matters to its callers.
 */
#include "gl/scene.h"

#include "files/image.h"
#include "gl_context.h"
#include "map/mesh.h"
#include "world/sphere.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glad/gl.h>
#include <sstream>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Rows top to bottom, as an image viewer shows them.
std::string writePng(const std::string& name, int width, int height, int channels,
                     const std::vector<unsigned char>& pixels) {
    // scratchFile is called for the path it returns; the empty text it is given is then replaced
    // by the picture.
    const std::string path = scratchFile(name, "");
    // The last argument is the row stride in bytes, so the pixels must be packed: 5 RGB pixels
    // take 15 bytes with no padding. stb returns 0 on failure, which fails the test but still lets
    // the path be returned.
    EXPECT_NE(
        stbi_write_png(path.c_str(), width, height, channels, pixels.data(), width * channels), 0);
    return path;
}

// The size stays 0 for a texture without an image, and the failure cases test for exactly that.
struct Uploaded {
    GLint internalFormat = 0;
    GLint width = 0;
    GLint height = 0;
    std::vector<unsigned char> rgba; // level 0, bottom row first
};

// Leaves the texture bound; UploadsAsTheViewerShowsIt relies on this for its later parameter
// queries.
Uploaded readBack(unsigned int texture) {
    Uploaded up;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &up.internalFormat);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &up.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &up.height);
    // Four bytes a pixel whatever the internal format: GL expands to RGBA on the way out and gives
    // 255 as the alpha of an RGB texture.
    up.rgba.resize(static_cast<std::size_t>(up.width * up.height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A failed load has width 0 and thus an empty vector, and there is no image to ask GL for.
    if (!up.rgba.empty()) {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, up.rgba.data());
    }
    return up;
}

class Textures : public testing::Test {
  protected:
    // Runs before every test that uses this fixture or derives from it, so both loadTexture and
    // the direct decodeImage calls give the bottom row first.
    void SetUp() override { flipImagesOnLoad(); }
};

// One picture of two colours: a top row that differs from the rest, so a picture left upside down
// is noticed.
struct ImageCase {
    const char* name;
    // Channels in the file, which can differ from those in the texture: grey is stored with 1 and
    // expected back as RGB.
    int channels;
    GLint internalFormat;
    unsigned char top[4];    // every pixel of the top row, as RGBA after upload
    unsigned char bottom[4]; // every pixel of the other rows
};

class TextureImage : public Textures, public testing::WithParamInterface<ImageCase> {};

// Width 5 makes RGB rows 15 bytes long: read with the default 4-byte unpack
// alignment they would shear. The picture's bottom row becomes row 0 (t = 0).
TEST_P(TextureImage, UploadsAsTheViewerShowsIt) {
    const ImageCase& c = GetParam();
    const int width = 5;
    const int height = 3;
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y) {
        const unsigned char* colour = y == 0 ? c.top : c.bottom;
        for (int x = 0; x < width; ++x) {
            // Cuts the RGBA colour down to what the file stores. Grey takes the first byte, grey
            // with alpha the first and the fourth, so {200, 200, 200, 128} is written as 200, 128;
            // RGB and RGBA take the leading 3 or 4 bytes.
            if (c.channels == 1) {
                pixels.push_back(colour[0]);
            } else if (c.channels == 2) {
                pixels.insert(pixels.end(), {colour[0], colour[3]});
            } else {
                pixels.insert(pixels.end(), colour, colour + c.channels);
            }
        }
    }
    const std::string path =
        writePng(std::string(c.name) + ".png", width, height, c.channels, pixels);
    unsigned int texture = 0;
    EXPECT_EQ(printedBy([&] { texture = loadTexture(path.c_str()); }), "");

    // The sizes are asserted, not just expected, because the loop below indexes rgba by the
    // expected width and height.
    const Uploaded up = readBack(texture);
    EXPECT_EQ(up.internalFormat, c.internalFormat);
    ASSERT_EQ(up.width, width);
    ASSERT_EQ(up.height, height);
    for (int y = 0; y < height; ++y) {
        // The read-back starts at the bottom, so with height 3 the file's top row is expected at y
        // = 2.
        const unsigned char* expected = y == height - 1 ? c.top : c.bottom;
        for (int x = 0; x < width; ++x) {
            // Start of the pixel in the packed RGBA bytes: row 2, column 1 gives (2 * 5 + 1) * 4 =
            // 44.
            const unsigned char* got = &up.rgba[static_cast<std::size_t>((y * width + x) * 4)];
            for (int k = 0; k < 4; ++k) {
                ASSERT_EQ(got[k], expected[k])
                    << "row " << y << " column " << x << " channel " << k;
            }
        }
    }
    // These queries act on the bound texture, which is still the one readBack bound. The variables
    // start at 0, which is none of the expected values.
    GLint wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(wrapS, GL_MIRRORED_REPEAT);
    EXPECT_EQ(wrapT, GL_MIRRORED_REPEAT);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    // Each mip level halves the side and rounds down, so width 5 becomes 2 at level 1. Without
    // mipmaps the width would be 0.
    GLint mipWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &mipWidth);
    EXPECT_EQ(mipWidth, 2) << "mipmaps were made";
}

// One case for each channel count from 1 to 4. Where the file has no alpha the expected alpha is
// 255. The names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Channels, TextureImage,
    testing::Values(ImageCase{"grey", 1, GL_RGB, {200, 200, 200, 255}, {40, 40, 40, 255}},
                    ImageCase{"grey_alpha", 2, GL_RGBA, {200, 200, 200, 128}, {40, 40, 40, 255}},
                    ImageCase{"rgb", 3, GL_RGB, {255, 0, 0, 255}, {0, 0, 255, 255}},
                    ImageCase{"rgba", 4, GL_RGBA, {0, 255, 0, 64}, {10, 20, 30, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixtures of tests/data/png/; the unit tests check their every pixel.
const fs::path fixtures = fs::path(SECTORWALK_SOURCE_DIR) / "tests" / "data" / "png";

// Gives an empty string when the file can't be opened, so callers must check the size before
// cutting the text up.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// glGetError hands out one recorded flag a call and several can be waiting, hence the loop.
void clearGLErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// A file that decodes is uploaded whole at its size, in the format of its
// decoded channels, rows packed; any other prints the one line and leaves the
// texture without an image. The driver is never handed a call it refuses.
TEST_F(Textures, HostileFilesUploadWholeOrAreReported) {
    const std::string good = readFile(fixtures / "rgba.png");
    // Guards the cuts below: with more than 57 bytes idatEnd is at least 46, so it lies beyond the
    // cut at 45 and the four cuts differ.
    ASSERT_GT(good.size(), 57u);
    // A PNG ends in an empty IEND chunk of 12 bytes: length, type and checksum, 4 bytes each. This
    // cut removes just that chunk.
    const std::size_t idatEnd = good.size() - 12;
    struct Case {
        std::string name;
        std::string path;
        GLint format; // 0: the load fails
        int width;
        int height;
    };
    const auto fixture = [](const char* name) { return (fixtures / name).string(); };
    // The loads that succeed name the format and size expected of the texture. Those that fail
    // carry zeros, and the truncated files are added after the table.
    std::vector<Case> cases = {
        {"rgb, odd width", fixture("rgb_odd_width.png"), GL_RGB, 5, 7},
        {"rgba", fixture("rgba.png"), GL_RGBA, 5, 7},
        {"rgb16", fixture("rgb16.png"), GL_RGB, 5, 7},
        {"rgba16", fixture("rgba16.png"), GL_RGBA, 5, 7},
        {"palette", fixture("palette.png"), GL_RGB, 5, 7},
        {"palette with alpha", fixture("palette_alpha.png"), GL_RGBA, 5, 7},
        {"grey with alpha", fixture("grey_alpha.png"), GL_RGBA, 5, 7},
        {"rgb with a colour key", fixture("rgb_colour_key.png"), GL_RGB, 5, 7},
        {"interlaced", fixture("interlaced.png"), GL_RGBA, 11, 9},
        {"1 x 1", fixture("one_pixel.png"), GL_RGBA, 1, 1},
        {"missing", "/nonexistent/texture.png", 0, 0, 0},
        {"a directory", fixtures.string(), 0, 0, 0},
        {"empty", scratchFile("empty.png", ""), 0, 0, 0},
        {"not a PNG", scratchFile("not.png", "these bytes are no image"), 0, 0, 0},
        {"zero width", fixture("zero_width.png"), 0, 0, 0},
        {"zero height", fixture("zero_height.png"), 0, 0, 0},
        {"declared 100000 x 100000", fixture("huge.png"), 0, 0, 0},
    };
    // Cut at 8 the file holds the PNG signature alone; at 33 it also has the 25-byte IHDR chunk.
    for (std::size_t cut : {std::size_t{8}, std::size_t{33}, std::size_t{45}, idatEnd}) {
        const std::string name = "cut at " + std::to_string(cut);
        cases.push_back({name, scratchFile(name + ".png", good.substr(0, cut)), 0, 0, 0});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors left by an earlier case would otherwise be blamed on this load. For the same
        // reason the error check comes before readBack, which makes GL calls of its own.
        clearGLErrors();
        unsigned int texture = 0;
        const std::string out = printedBy([&] { texture = loadTexture(c.path.c_str()); });
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Holds for failed loads too: the caller gets a texture name even when there is no image
        // behind it.
        EXPECT_NE(texture, 0u);
        const Uploaded up = readBack(texture);
        if (c.format == 0) {
            EXPECT_EQ(out, "Failed to load texture\n");
            EXPECT_EQ(up.width, 0);
            // There are no pixels to compare, and decodeImage would not succeed on these files.
            continue;
        }
        EXPECT_EQ(out, "");
        EXPECT_EQ(up.internalFormat, c.format);
        ASSERT_EQ(up.width, c.width);
        ASSERT_EQ(up.height, c.height);
        Image decoded;
        // Decodes the same file a second time, so the comparison tests the upload and not the
        // decoder.
        ASSERT_TRUE(decodeImage(c.path.c_str(), 100, decoded));
        for (int i = 0; i < c.width * c.height; ++i) {
            for (int k = 0; k < 4; ++k) {
                // The decoded pixels have their own channel count and the texture has 4. With 3
                // channels, pixel 2 channel 1 is byte 2 * 3 + 1 = 7, and channel 3 must be 255.
                const int want =
                    k < decoded.channels ? decoded.pixels.get()[i * decoded.channels + k] : 255;
                ASSERT_EQ(up.rgba[static_cast<std::size_t>(i * 4 + k)], want)
                    << "pixel " << i << " channel " << k;
            }
        }
    }
}

// Sizes are checked against the driver's own limit before decoding: one
// pixel more than it holds is a failed load, not a call the driver refuses.
TEST_F(Textures, SizesAboveTheDriversLimitAreAFailedLoad) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    struct Case {
        int width;
        int height;
        bool loads;
    };
    // Strips one pixel thick reach the limit without much memory: for a limit of 16384, the strip
    // one too long takes 16385 * 3 = 49155 bytes. Width and height are each exceeded alone, so a
    // check of only one side fails; the last case shows that the limit itself is allowed.
    for (const Case& c :
         {Case{maxSize + 1, 1, false}, Case{1, maxSize + 1, false}, Case{maxSize, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The cast comes first so that the whole product is computed in size_t. The vector's zero
        // bytes are the black pixels.
        const std::vector<unsigned char> black(static_cast<std::size_t>(c.width) * c.height * 3);
        const std::string path = writePng("limit.png", c.width, c.height, 3, black);
        // An oversized image handed to glTexImage2D would leave GL_INVALID_VALUE, so a clean error
        // state afterwards shows the size was caught earlier.
        clearGLErrors();
        unsigned int texture = 0;
        const std::string out = printedBy([&] { texture = loadTexture(path.c_str()); });
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(out, c.loads ? "" : "Failed to load texture\n");
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, c.loads ? c.width : 0);
    }
}

// Stride and offset are in bytes. For floats a stride of 20 means 5 values a vertex, and offset 12
// skips the first 3.
struct Attribute {
    GLuint location;
    GLint components;
    GLint stride;
    std::uintptr_t offset;
};

// Reads the vertex array bound at the time of the call, so the caller must bind the one it means.
void expectLayout(const std::vector<Attribute>& enabled, const std::vector<GLuint>& disabled) {
    for (const Attribute& a : enabled) {
        // The start values fail the checks below, so a query that writes nothing can't pass.
        GLint on = 0, size = 0, stride = 0, type = 0, normalised = 1;
        void* offset = nullptr;
        glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalised);
        glGetVertexAttribPointerv(a.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        EXPECT_TRUE(on) << "attribute " << a.location;
        EXPECT_EQ(size, a.components) << "attribute " << a.location;
        EXPECT_EQ(stride, a.stride) << "attribute " << a.location;
        EXPECT_EQ(type, GL_FLOAT) << "attribute " << a.location;
        EXPECT_FALSE(normalised) << "attribute " << a.location;
        // With a vertex buffer in use GL keeps the offset as a pointer, so it is turned back into
        // a number to compare.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(offset), a.offset) << "attribute " << a.location;
    }
    for (GLuint location : disabled) {
        GLint on = 1;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        EXPECT_FALSE(on) << "attribute " << location;
    }
}

GLint bufferSize(GLenum target) {
    // No buffer has size -1, so a query that GL refuses, as with nothing bound, shows up as a
    // mismatch.
    GLint size = -1;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    return size;
}

TEST(MeshUpload, MapLayoutFeedsPositionAndUvOnly) {
    // Six vertices of 5 floats, 20 bytes each, are the 120 bytes expected of the buffer.
    const std::vector<MapVertex> mesh(6, MapVertex{{1, 2, 3}, {4, 5}});
    const MeshBuffers map = uploadMapMesh(mesh);
    // The layout must come back from the array object alone, whatever the upload left bound.
    glBindVertexArray(0);
    glBindVertexArray(map.vao);
    expectLayout({{0, 3, 20, 0}, {2, 2, 20, 12}}, {1});
    // The GL_ARRAY_BUFFER binding is not part of a vertex array, so the buffer has to be bound by
    // hand before its size is asked.
    glBindBuffer(GL_ARRAY_BUFFER, map.vbo);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER), 120);
}

TEST(MeshUpload, SphereArrayRecordsItsElementBuffer) {
    std::vector<SphereVertex> vertices;
    std::vector<unsigned int> indices;
    generateSphere(0.05f, 36, 18, vertices, indices);
    const MeshBuffers sphere = uploadSphere(vertices, indices);
    // The order matters: the element buffer binding belongs to the bound vertex array, so clearing
    // it with the sphere's array still bound would erase what the test looks for.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(sphere.vao);
    // Three attributes of 3, 3 and 2 floats fill the 32-byte stride: they start at 0, 12 and 24
    // and end at 32.
    expectLayout({{0, 3, 32, 0}, {1, 3, 32, 12}, {2, 2, 32, 24}}, {});
    GLint elements = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(static_cast<unsigned int>(elements), sphere.ebo);
    // The indices are 4 bytes each. The 3672 are 1224 triangles, and the 703 vertices below are 37
    // * 19, one more than each of the counts given to generateSphere.
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER), 3672 * 4);
    glBindBuffer(GL_ARRAY_BUFFER, sphere.vbo);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER), 703 * 32);
}

// Every level of a texture as RGBA, bottom row first, largest level first.
struct Level {
    GLint width = 0;
    GLint height = 0;
    std::vector<unsigned char> rgba;
};

// Leaves the texture bound and the pack alignment at 1. A texture without an image gives an empty
// list.
std::vector<Level> readLevels(unsigned int texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<Level> levels;
    for (GLint index = 0;; ++index) {
        // A fresh Level each time, so its sides are 0 unless GL writes them; that ends the loop
        // after the last level. A 5 x 3 texture gives 5 x 3, 2 x 1 and 1 x 1.
        Level level;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, index, GL_TEXTURE_WIDTH, &level.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, index, GL_TEXTURE_HEIGHT, &level.height);
        if (level.width == 0 || level.height == 0) {
            return levels;
        }
        level.rgba.resize(static_cast<std::size_t>(level.width) * level.height * 4);
        glGetTexImage(GL_TEXTURE_2D, index, GL_RGBA, GL_UNSIGNED_BYTE, level.rgba.data());
        levels.push_back(std::move(level));
    }
}

// The texture as the driver would make it: level 0 and glGenerateMipmap.
unsigned int driverMipmapped(const char* path) {
    Image image;
    EXPECT_TRUE(decodeImage(path, 1 << 14, image));
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Fits pictures decoded to 3 or 4 channels, as the callers' files are.
    const GLenum format = image.channels == 4 ? GL_RGBA : GL_RGB;
    // Needed for RGB rows whose length is no multiple of 4: 255 pixels take 765 bytes, and at the
    // default alignment GL would step 768.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image.width, image.height, 0, format,
                 GL_UNSIGNED_BYTE, image.pixels.get());
    // No filter is set, since the levels are read back and never sampled.
    glGenerateMipmap(GL_TEXTURE_2D);
    return texture;
}

// A picture with detail at every scale, so that a level taken from the wrong
// pixels shows.
std::string noisyPng(int width, int height, int channels) {
    std::vector<unsigned char> pixels;
    // A fixed seed gives the same picture on every run, so a failure can be repeated.
    unsigned int seed = 12345;
    for (int i = 0; i < width * height * channels; ++i) {
        // Unsigned arithmetic wraps without harm. The byte is taken from bit 16 up because the low
        // bits of such a generator repeat after few steps.
        seed = seed * 1103515245u + 12345u;
        pixels.push_back(static_cast<unsigned char>(seed >> 16));
    }
    // Size and channels go into the name because all the files are written before the first is
    // loaded; a shared name would leave only the last picture.
    return writePng(std::to_string(width) + "x" + std::to_string(height) + "_" +
                        std::to_string(channels) + ".png",
                    width, height, channels, pixels);
}

// The levels are made on the CPU; they must be the driver's own, so that
// nothing the user sees changes. Where a level halves even sides any driver
// averages pixel pairs, and the two agree to rounding. Where a side is odd
// the filter is the driver's business; llvmpipe samples at each new pixel's
// centre as this code does, and there they agree to rounding as well.
TEST_F(Textures, MipLevelsAreTheDriversOwn) {
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool samplesOddSides = renderer.find("llvmpipe") != std::string::npos;
    const fs::path bundled = fs::path(SECTORWALK_SOURCE_DIR) / "sources" / "textures";
    struct Case {
        std::string name;
        std::string path;
    };
    // The sizes cover halving even sides, sides that turn odd on the way down, strips of height 1,
    // and a single pixel with no further level.
    const std::vector<Case> cases = {
        {"bundled ball", (bundled / "w65b_2.png").string()},
        {"bundled walls", (bundled / "brks_y.png").string()},
        {"64 x 16 rgb", noisyPng(64, 16, 3)},
        {"8 x 32 rgba", noisyPng(8, 32, 4)},
        {"255 x 1 rgb", noisyPng(255, 1, 3)},
        {"3 x 5 rgba", noisyPng(3, 5, 4)},
        {"37 x 100 rgb", noisyPng(37, 100, 3)},
        {"1 x 1 rgba", noisyPng(1, 1, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned int ours = 0;
        EXPECT_EQ(printedBy([&] { ours = loadTexture(c.path.c_str()); }), "");
        const std::vector<Level> got = readLevels(ours);
        const std::vector<Level> want = readLevels(driverMipmapped(c.path.c_str()));
        // Both lists are indexed together below, so a missing or extra level has to stop the test
        // here.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t index = 0; index < got.size(); ++index) {
            SCOPED_TRACE("level " + std::to_string(index));
            ASSERT_EQ(got[index].width, want[index].width);
            ASSERT_EQ(got[index].height, want[index].height);
            // Level 0 is the upload itself. Any other level is judged by the one it was made from:
            // 64 x 16 shrinks to 8 x 2, then 4 x 1, so 4 x 1 is compared on every driver but 2 x 1
            // only on llvmpipe.
            const bool evenSides =
                index == 0 || (got[index - 1].width % 2 == 0 && got[index - 1].height % 2 == 0);
            if (!evenSides && !samplesOddSides) {
                continue;
            }
            for (std::size_t i = 0; i < got[index].rgba.size(); ++i) {
                // The bytes widen to int before the subtraction, so a negative difference survives
                // until std::abs.
                ASSERT_LE(std::abs(got[index].rgba[i] - want[index].rgba[i]), 1) << "byte " << i;
            }
        }
    }
}

} // namespace
