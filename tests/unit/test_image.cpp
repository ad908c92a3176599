// The fixtures in tests/data/png/ come from tools/make_png_fixtures.sh, which
// draws every picture with the pattern below ((0, 0) is the top-left pixel).
#include "files/image.h"
#include "scratch_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stb/stb_image.h> // the flip switch that flipImagesOnLoad() sets
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string fixtures = SECTORWALK_SOURCE_DIR "/tests/data/png/";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

enum class Kind { Rgb, Rgba, GreyAlpha, RgbaBinary };

// The pixel as decoded, as RGBA: Rgb pictures decode to 3 channels, the others
// (grey with alpha too) to 4.
std::array<int, 4> pattern(Kind kind, int x, int y) {
    const int r = 20 + 19 * x;
    const int g = 240 - 23 * y;
    const int b = (7 * x * y + 5) % 256;
    const int alpha = 255 - 13 * x - 9 * y;
    switch (kind) {
    case Kind::Rgb:
        return {r, g, b, 255};
    case Kind::Rgba:
        return {r, g, b, alpha};
    case Kind::GreyAlpha: {
        const int grey = (20 + 19 * x + 23 * y) % 256;
        return {grey, grey, grey, alpha};
    }
    case Kind::RgbaBinary:
        break;
    }
    return (x + y) % 3 == 0 ? std::array<int, 4>{255, 255, 255, 0}
                            : std::array<int, 4>{r, g, b, 255};
}

class Decoder : public testing::Test {
  protected:
    void SetUp() override {
        folder = makeScratchFolder("image");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        stbi_set_flip_vertically_on_load(0);
        removeScratchFolder(folder);
    }

    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path folder;
};

struct DecodeCase {
    const char* file;
    Kind kind;
    int width;
    int height;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.file;
}

class Decodes : public Decoder, public testing::WithParamInterface<std::tuple<DecodeCase, bool>> {};

// Every pixel, through the file and the memory entry points, with the flip off
// and on. The limit is the picture's larger side: the bound itself is allowed.
// The loop reads every byte the upload reads, so under AddressSanitizer a
// buffer shorter than width * height * channels is a report.
TEST_P(Decodes, EveryPixelAsTheViewerShowsIt) {
    const auto& [c, flip] = GetParam();
    stbi_set_flip_vertically_on_load(flip ? 1 : 0);
    const int channels = c.kind == Kind::Rgb ? 3 : 4;
    const int maxSize = std::max(c.width, c.height);
    const std::string path = fixtures + c.file;
    const std::string bytes = readFile(path);
    ASSERT_FALSE(bytes.empty()) << path;

    Image fromFile;
    Image fromMemory;
    ASSERT_TRUE(decodeImage(path.c_str(), maxSize, fromFile));
    ASSERT_TRUE(decodeImageMemory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(), maxSize, fromMemory));
    for (const Image* image : {&fromFile, &fromMemory}) {
        SCOPED_TRACE(image == &fromFile ? "decodeImage" : "decodeImageMemory");
        ASSERT_EQ(image->width, c.width);
        ASSERT_EQ(image->height, c.height);
        ASSERT_EQ(image->channels, channels);
        ASSERT_NE(image->pixels, nullptr);
        for (int row = 0; row < c.height; ++row) {
            const int y = flip ? c.height - 1 - row : row;
            for (int x = 0; x < c.width; ++x) {
                const std::array<int, 4> want = pattern(c.kind, x, y);
                const unsigned char* got =
                    image->pixels.get() + (static_cast<std::size_t>(row) * c.width + x) * channels;
                for (int k = 0; k < channels; ++k) {
                    ASSERT_EQ(got[k], want[static_cast<std::size_t>(k)])
                        << "row " << row << " column " << x << " channel " << k;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Png, Decodes,
    testing::Combine(testing::Values(
                         // RGB rows of 15 bytes: no padding between them.
                         DecodeCase{"rgb_odd_width.png", Kind::Rgb, 5, 7},
                         DecodeCase{"rgba.png", Kind::Rgba, 5, 7},
                         // 16 bits a channel, each an 8-bit value times 257.
                         DecodeCase{"rgb16.png", Kind::Rgb, 5, 7},
                         DecodeCase{"rgba16.png", Kind::Rgba, 5, 7},
                         DecodeCase{"palette.png", Kind::Rgb, 5, 7},
                         DecodeCase{"palette_alpha.png", Kind::RgbaBinary, 5, 7},
                         DecodeCase{"grey_alpha.png", Kind::GreyAlpha, 5, 7},
                         // Left to itself the decoder returns 4 channels for this file but
                         // says 3; the key is dropped and the picture stays whole.
                         DecodeCase{"rgb_colour_key.png", Kind::Rgb, 5, 7},
                         DecodeCase{"interlaced.png", Kind::Rgba, 11, 9},
                         DecodeCase{"one_pixel.png", Kind::Rgba, 1, 1}),
                     testing::Bool()),
    [](const auto& info) {
        std::string name = std::get<0>(info.param).file;
        name = name.substr(0, name.find('.'));
        return name + (std::get<1>(info.param) ? "_flipped" : "");
    });

// Each refusal leaves the image empty, even one that held a picture before.
TEST_F(Decoder, RefusesWhatDoesNotDecodeOrIsTooLarge) {
    const std::string good = readFile(fixtures + "rgba.png");
    ASSERT_GT(good.size(), 57u);
    // IHDR ends at 33; IDAT's data starts at 41; IEND is the last 12 bytes.
    const std::size_t idatEnd = good.size() - 12;
    struct Case {
        std::string name;
        std::string bytes;
        int maxSize;
    };
    std::vector<Case> cases = {
        {"empty", "", 100},
        {"not a PNG", "these bytes are no image", 100},
        {"PNG signature, then text", good.substr(0, 8) + "no chunks here", 100},
        {"zero width", readFile(fixtures + "zero_width.png"), 100},
        {"zero height", readFile(fixtures + "zero_height.png"), 100},
        {"declared 100000 x 100000", readFile(fixtures + "huge.png"), 16384},
        // 5 x 7 and 11 x 9 pictures that decode under a larger limit.
        {"higher than the limit", readFile(fixtures + "rgb_odd_width.png"), 6},
        {"wider than the limit", readFile(fixtures + "interlaced.png"), 10},
        {"no size allowed", readFile(fixtures + "one_pixel.png"), 0},
    };
    for (std::size_t cut : {std::size_t{1}, std::size_t{8}, std::size_t{20}, std::size_t{33},
                            std::size_t{45}, idatEnd - 10, idatEnd - 1, idatEnd}) {
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut), 100});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("hostile.png", c.bytes);
        for (bool memory : {false, true}) {
            SCOPED_TRACE(memory ? "decodeImageMemory" : "decodeImage");
            Image image;
            ASSERT_TRUE(decodeImage((fixtures + "rgba.png").c_str(), 100, image));
            const bool decoded =
                memory ? decodeImageMemory(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                           c.bytes.size(), c.maxSize, image)
                       : decodeImage(path.c_str(), c.maxSize, image);
            EXPECT_FALSE(decoded);
            EXPECT_EQ(image.width, 0);
            EXPECT_EQ(image.height, 0);
            EXPECT_EQ(image.channels, 0);
            EXPECT_EQ(image.pixels, nullptr);
        }
    }
}

TEST_F(Decoder, FilesThatCannotBeReadAreRefused) {
    for (const std::string& path : {std::string("/nonexistent/texture.png"), folder.string()}) {
        SCOPED_TRACE(path);
        Image image;
        EXPECT_FALSE(decodeImage(path.c_str(), 100, image));
        EXPECT_EQ(image.pixels, nullptr);
    }
    Image image;
    EXPECT_FALSE(decodeImageMemory(nullptr, 0, 100, image));
}

// Each new pixel is the sample at its centre; the GL tests hold whole
// chains against the driver's.
TEST(HalveImage, SamplesEachNewPixelAtItsCentre) {
    struct Case {
        const char* name;
        int width;
        int height;
        int channels;
        std::vector<unsigned char> pixels;
        std::vector<unsigned char> halved;
    };
    const std::vector<Case> cases = {
        {"a pair, half rounded up", 2, 1, 1, {10, 13}, {12}},
        {"a column pair", 1, 2, 1, {13, 10}, {12}},
        {"rows first, then between them", 2, 2, 1, {0, 1, 1, 1}, {1}},
        {"channels apart", 2, 1, 3, {0, 10, 255, 255, 20, 255}, {128, 15, 255}},
        {"three: the middle one", 3, 1, 1, {10, 200, 30}, {200}},
        {"five: a quarter off the pairs", 5, 1, 1, {0, 100, 0, 0, 200}, {75, 50}},
        {"one pixel stays", 1, 1, 2, {7, 9}, {7, 9}},
        {"4 x 2 to 2 x 1", 4, 2, 1, {0, 2, 4, 6, 8, 10, 12, 14}, {5, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> out{1, 2, 3}; // replaced, not appended to
        halveImage(c.pixels.data(), c.width, c.height, c.channels, out);
        EXPECT_EQ(out, c.halved);
    }
}

// The encoder is built around zlib here, a large picture deflated in pieces
// on several threads: what it writes must decode to the very pixels, after
// whatever the string held.
TEST(EncodePng, DecodesToTheSamePixels) {
    for (const auto& [width, height] : {std::pair{7, 5}, std::pair{512, 400}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::vector<unsigned char> rgba;
        unsigned int seed = 7;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::array<int, 4> p = pattern(Kind::Rgba, x % 12, y % 9);
                seed = seed * 1103515245u + 12345u;
                rgba.insert(rgba.end(), p.begin(), p.end());
                rgba.back() = static_cast<unsigned char>(seed >> 16); // some noise
            }
        }
        std::string png = "kept";
        ASSERT_TRUE(encodePng(rgba.data(), width, height, png));
        ASSERT_EQ(png.substr(0, 4), "kept");
        Image image;
        ASSERT_TRUE(decodeImageMemory(reinterpret_cast<const unsigned char*>(png.data()) + 4,
                                      png.size() - 4, 1000, image));
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        ASSERT_EQ(image.channels, 4);
        EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), image.pixels.get()));
    }

    const std::vector<unsigned char> rgba(4 * 7 * 5);
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{7, 0}}) {
        std::string none;
        EXPECT_FALSE(encodePng(rgba.data(), w, h, none)) << w << " x " << h;
        EXPECT_EQ(none, "");
    }
}

} // namespace
