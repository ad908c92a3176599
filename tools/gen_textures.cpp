// Writes the two textures the viewer loads: "w65b_2.png" for the ball and
// "brks_y.png" for the map, into the directory given as the only argument.
//
// The output is deterministic (all noise comes from a hash of the pixel and a
// fixed seed), so regenerating the committed files changes nothing.
//
// Both images are written top row first; the viewer flips them on load, so the
// bottom row of a picture is texture coordinate t = 0.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace {

constexpr uint32_t SEED = 0x5ec70a1u;

uint32_t hash(uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t h = SEED ^ (x * 0x9e3779b1u) ^ (y * 0x85ebca77u) ^ (salt * 0xc2b2ae3du);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// In [-1, 1].
float noise_at(uint32_t x, uint32_t y, uint32_t salt) {
    return static_cast<float>(hash(x, y, salt) & 0xffffu) / 32767.5f - 1.0f;
}

// Smooth value noise with lattice spacing `cell` pixels, in [-1, 1].
float smooth_noise(float x, float y, float cell, uint32_t salt) {
    const float gx = x / cell, gy = y / cell;
    const float fx0 = std::floor(gx), fy0 = std::floor(gy);
    const auto x0 = static_cast<uint32_t>(static_cast<int>(fx0) + 1000);
    const auto y0 = static_cast<uint32_t>(static_cast<int>(fy0) + 1000);
    float fx = gx - fx0, fy = gy - fy0;
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = noise_at(x0, y0, salt), b = noise_at(x0 + 1, y0, salt);
    const float c = noise_at(x0, y0 + 1, salt), d = noise_at(x0 + 1, y0 + 1, salt);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

uint8_t to_byte(float v) {
    if (v < 0.0f) {
        v = 0.0f;
    }
    if (v > 255.0f) {
        v = 255.0f;
    }
    return static_cast<uint8_t>(std::lround(v));
}

// Bricks in running bond, 4 courses of 2 bricks per copy. The map repeats
// this image mirrored, so the mortar layout is made symmetric in both axes:
// the image's top and bottom edges cut through the middle of a course (which
// then joins its own mirror image into one whole course), and the vertical
// joints of each course sit symmetrically about the image's centre line.
// Courses therefore keep alternating across every copy boundary.
std::vector<uint8_t> make_bricks(int size) {
    const float unit = static_cast<float>(size) / 256.0f; // layout below is for 256 pixels
    const float course = 64.0f * unit;
    const float mortar = 8.0f * unit;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(size) * size * 3);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            const float x = static_cast<float>(px) + 0.5f;
            const float y = static_cast<float>(py) + 0.5f;
            // Course boundaries at 32, 96, 160, 224 (in 256-pixel units).
            const float shifted = y + course / 2.0f;
            const int row = static_cast<int>(std::floor(shifted / course));
            const float in_row = shifted - static_cast<float>(row) * course;
            const float to_bed = std::fmin(in_row, course - in_row);
            // Even courses have joints at the image edges and the centre, odd
            // courses at the quarters.
            const float phase = (row % 2 == 0) ? 0.0f : course;
            const float along = std::fmod(x + phase, 2.0f * course);
            const float to_head = std::fmin(along, 2.0f * course - along);
            const int brick = static_cast<int>(std::floor((x + phase) / (2.0f * course)));
            const float to_joint = std::fmin(to_bed, to_head);

            float r, g, b;
            if (to_joint < mortar / 2.0f) {
                const float grain = 6.0f * noise_at(px, py, 7) + 5.0f * smooth_noise(x, y, 6, 8);
                const float groove = 10.0f * (1.0f - to_joint / (mortar / 2.0f));
                r = 168.0f + grain - groove;
                g = 160.0f + grain - groove;
                b = 142.0f + grain - groove;
            } else {
                // Per-brick tint, then a soft mottle and a fine grain.
                const auto brick_id = static_cast<uint32_t>(row * 8 + brick + 16);
                const float tint = 9.0f * noise_at(brick_id, 0, 1);
                const float warm = 8.0f * noise_at(brick_id, 0, 2);
                const float mottle =
                    10.0f * smooth_noise(x, y, 18, 3) + 5.0f * smooth_noise(x, y, 5, 4);
                const float grain = 5.0f * noise_at(px, py, 5);
                // Edges of a brick a little darker, so the pattern reads at a distance.
                const float edge = to_joint - mortar / 2.0f;
                const float rim = edge < 4.0f * unit ? 16.0f * (1.0f - edge / (4.0f * unit)) : 0.0f;
                const float shade = tint + mottle + grain - rim;
                r = 204.0f + shade + warm;
                g = 158.0f + shade * 0.85f;
                b = 70.0f + shade * 0.5f - warm * 0.5f;
            }
            const std::size_t i = (static_cast<std::size_t>(py) * size + px) * 3;
            pixels[i] = to_byte(r);
            pixels[i + 1] = to_byte(g);
            pixels[i + 2] = to_byte(b);
        }
    }
    return pixels;
}

// The ball's sphere maps s around its axis and t from pole to pole, so the
// picture has coloured segments side by side, a cap at each pole in a
// different colour, and one black spot on the red segment's equator that
// gives away any turn.
std::vector<uint8_t> make_ball(int width, int height) {
    struct Rgb {
        float r, g, b;
    };
    const Rgb segment[] = {{220, 40, 40},  {245, 240, 225}, {40, 90, 210},
                           {245, 200, 40}, {40, 160, 70},   {245, 240, 225}};
    const int segments = sizeof segment / sizeof segment[0];
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const float s = (static_cast<float>(px) + 0.5f) / static_cast<float>(width);
            // Row 0 of the file is the top of the picture, t = 1 after the flip.
            const float t = 1.0f - (static_cast<float>(py) + 0.5f) / static_cast<float>(height);
            const float at = s * static_cast<float>(segments);
            const int k = static_cast<int>(at) % segments;
            const float frac = at - std::floor(at);
            Rgb c = segment[k];
            if (t < 0.12f) {
                c = {250, 250, 250}; // north cap
            } else if (t > 0.88f) {
                c = {60, 60, 70}; // south cap
            } else if (frac < 0.06f || frac > 0.94f) {
                c = {30, 30, 30}; // seams between segments
            }
            const float ds = (s - 0.5f / static_cast<float>(segments)) * 2.0f;
            const float dt = t - 0.5f;
            if (ds * ds + dt * dt < 0.07f * 0.07f) {
                c = {10, 10, 10};
            }
            const float grain = 4.0f * noise_at(px, py, 11);
            const std::size_t i = (static_cast<std::size_t>(py) * width + px) * 4;
            pixels[i] = to_byte(c.r + grain);
            pixels[i + 1] = to_byte(c.g + grain);
            pixels[i + 2] = to_byte(c.b + grain);
            pixels[i + 3] = 255;
        }
    }
    return pixels;
}

bool write_png(const std::string& path, int width, int height, int channels,
               const std::vector<uint8_t>& pixels) {
    if (stbi_write_png(path.c_str(), width, height, channels, pixels.data(), width * channels) ==
        0) {
        std::printf("could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: %s OUTPUT_DIRECTORY\n", argc > 0 ? argv[0] : "gen_textures");
        return 2;
    }
    const std::string dir = argv[1];
    constexpr int BALL_WIDTH = 256, BALL_HEIGHT = 256, BRICKS = 256;
    const bool ok = write_png(dir + "/w65b_2.png", BALL_WIDTH, BALL_HEIGHT, 4,
                              make_ball(BALL_WIDTH, BALL_HEIGHT)) &&
                    write_png(dir + "/brks_y.png", BRICKS, BRICKS, 3, make_bricks(BRICKS));
    return ok ? 0 : 1;
}
