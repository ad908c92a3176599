#include "image.h"

#include <climits>
#include <cstdio>
#include <stb_image.h>
#include <utility>

namespace {

// The decoder is always told how many channels to return, so the buffer holds
// exactly width * height * that many bytes, whatever the file holds. Without a
// request it returns a colour-keyed RGB file (tRNS) as 4 channels while
// reporting the file's 3.
int channelsFor(int fileChannels) {
    return fileChannels == 2 || fileChannels == 4 ? 4 : 3;
}

bool sizeAllowed(int width, int height, int maxSize) {
    return width >= 1 && height >= 1 && width <= maxSize && height <= maxSize;
}

// Takes ownership of the decoder's pixels; refuses a picture whose size is not
// the one checked before decoding.
bool keep(unsigned char* decoded, int width, int height, int checkedWidth, int checkedHeight,
          int channels, Image& image) {
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(decoded, stbi_image_free);
    if (pixels == nullptr || width != checkedWidth || height != checkedHeight) {
        return false;
    }
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.pixels = std::move(pixels);
    return true;
}

} // namespace

// Info and decoding read the one open file, so the size checked is the size of
// the picture decoded.
bool decodeImage(const char* path, int maxSize, Image& image) {
    image = Image{};
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    bool decoded = false;
    if (stbi_info_from_file(file, &width, &height, &channels) &&
        sizeAllowed(width, height, maxSize)) {
        const int wanted = channelsFor(channels);
        int gotWidth = 0;
        int gotHeight = 0;
        unsigned char* pixels = stbi_load_from_file(file, &gotWidth, &gotHeight, &channels, wanted);
        decoded = keep(pixels, gotWidth, gotHeight, width, height, wanted, image);
    }
    std::fclose(file);
    return decoded;
}

bool decodeImageMemory(const unsigned char* data, std::size_t size, int maxSize, Image& image) {
    image = Image{};
    // The decoder counts bytes in an int.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int length = static_cast<int>(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) ||
        !sizeAllowed(width, height, maxSize)) {
        return false;
    }
    const int wanted = channelsFor(channels);
    int gotWidth = 0;
    int gotHeight = 0;
    unsigned char* pixels =
        stbi_load_from_memory(data, length, &gotWidth, &gotHeight, &channels, wanted);
    return keep(pixels, gotWidth, gotHeight, width, height, wanted, image);
}
