// The texture decoding path on arbitrary bytes: decode, channel handling and
// size limit, without GL. A decoded picture must be one the upload can read
// whole, the limit must refuse exactly the pictures larger than it, and the
// vertical flip must only reverse the rows (abort otherwise).
#include "files/image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stb_image.h>

namespace {

// Large enough for any picture a small input can hold, small enough that a
// declared size near it stays a cheap allocation.
constexpr int MAX_SIZE = 1024;

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

std::size_t byteCount(const Image& image) {
    return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
           static_cast<std::size_t>(image.channels);
}

void requireUploadable(const Image& image, int maxSize) {
    require(image.channels == 3 || image.channels == 4);
    require(image.width >= 1 && image.width <= maxSize);
    require(image.height >= 1 && image.height <= maxSize);
    require(image.pixels != nullptr);
    // The upload reads every byte up to the last: ASan stops a short buffer here.
    volatile unsigned char last = image.pixels.get()[byteCount(image) - 1];
    (void)last;
}

} // namespace

// Flipped as the viewer decodes its textures.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    stbi_set_flip_vertically_on_load(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image image;
    if (!decodeImageMemory(data, size, MAX_SIZE, image)) {
        Image smaller;
        require(!decodeImageMemory(data, size, 1, smaller));
        require(smaller.pixels == nullptr);
        return 0;
    }
    requireUploadable(image, MAX_SIZE);

    // At a limit of the picture's own larger side it still decodes, unflipped
    // to the same rows in reverse order; one below, it is refused.
    const int side = std::max(image.width, image.height);
    Image unflipped;
    stbi_set_flip_vertically_on_load(0);
    const bool decoded = decodeImageMemory(data, size, side, unflipped);
    stbi_set_flip_vertically_on_load(1);
    require(decoded);
    requireUploadable(unflipped, side);
    require(unflipped.width == image.width && unflipped.height == image.height &&
            unflipped.channels == image.channels);
    const std::size_t row = byteCount(image) / static_cast<std::size_t>(image.height);
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* flipped = image.pixels.get() + row * static_cast<std::size_t>(y);
        const unsigned char* plain =
            unflipped.pixels.get() + row * static_cast<std::size_t>(image.height - 1 - y);
        require(std::memcmp(flipped, plain, row) == 0);
    }

    Image refused;
    require(!decodeImageMemory(data, size, side - 1, refused));
    require(refused.pixels == nullptr);
    return 0;
}
