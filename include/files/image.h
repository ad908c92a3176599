// Images with no GL: texture files decoded to 8-bit pixels, with the channel
// handling and the size limits that keep the upload inside the decoded
// pixels, mipmap levels made from them, and pictures encoded as PNG.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    int channels = 0; // 3 or 4 once decoded
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, nullptr};
};

// Decodes a PNG file flipped as set by flipImagesOnLoad(). Grey and
// grey-alpha images come out as RGB and RGBA. False, with nothing decoded,
// for a file that does not decode or is wider or higher than `maxSize`.
bool decodeImage(const char* path, int maxSize, Image& image);

// The same from bytes in memory.
bool decodeImageMemory(const unsigned char* data, std::size_t size, int maxSize, Image& image);

// The next smaller mipmap level of a tightly packed image: each side halves,
// rounding down, to no less than 1. Each new pixel samples the image at its
// centre, linearly between the nearest pixels, as a GL sampler does (weights
// in 256ths, each pass rounded half up): where a side is even that is the
// mean of a pixel pair. `out` gets the level's pixels.
void halveImage(const unsigned char* pixels, int width, int height, int channels,
                std::vector<unsigned char>& out);

// Appends a PNG of `width` × `height` RGBA pixels, top row first, to `png`.
// False when it cannot be encoded.
bool encodePng(const unsigned char* rgba, int width, int height, std::string& png);
