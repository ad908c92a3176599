// Texture images decoded to 8-bit pixels, with no GL: the channel handling and
// the size limits that keep the upload inside the decoded pixels.
#pragma once

#include <cstddef>
#include <memory>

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
