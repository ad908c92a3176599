#include "files/image.h"

#include "files/input_file.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stb_image.h>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Textures are PNG files. The decoder also reads JPEG, GIF, BMP and more, and
// some of those readers write out of bounds on a few hostile bytes, so nothing
// but a PNG reaches it.
constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t PALETTE_ENTRIES = 256;

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void appendBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// The decoder trusts the file in two ways that a hostile one exploits: it
// reserves the memory a chunk claims before it finds the bytes missing, and a
// pixel naming a palette entry that the file does not give reads
// uninitialised memory. So the file is checked and mended on a copy first:
// every chunk must lie inside the file, and a short palette is padded with
// opaque black to 256 entries, so that every index names a defined colour.
// The decoder does not check CRCs, so the padded chunk's is left as it was.
bool preparePng(const unsigned char* data, std::size_t size, Bytes& png) {
    if (size < sizeof PNG_SIGNATURE || std::memcmp(data, PNG_SIGNATURE, sizeof PNG_SIGNATURE)) {
        return false;
    }
    png.assign(data, data + sizeof PNG_SIGNATURE);
    std::size_t at = sizeof PNG_SIGNATURE;
    // Length and type before the chunk's data, its CRC after.
    while (size - at >= 8) {
        const std::uint32_t length = bigEndian(data + at);
        const unsigned char* type = data + at + 4;
        if (size - at < 12 || length > size - at - 12) {
            return false;
        }
        const unsigned char* body = type + 4;
        const unsigned char* crc = body + length;
        if (std::memcmp(type, "PLTE", 4) == 0 && length % 3 == 0 && length < 3 * PALETTE_ENTRIES) {
            appendBigEndian(png, 3 * PALETTE_ENTRIES);
            png.insert(png.end(), type, body + length);
            png.insert(png.end(), 3 * PALETTE_ENTRIES - length, 0);
        } else {
            png.insert(png.end(), data + at, crc);
        }
        png.insert(png.end(), crc, crc + 4);
        at += 12 + length;
        if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
    }
    return true;
}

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

} // namespace

bool decodeImage(const char* path, int maxSize, Image& image) {
    image = Image{};
    // The decoder counts bytes in an int, so no more.
    std::string bytes;
    ReadFailure failure;
    return readRegularFile(path, INT_MAX, bytes, failure) &&
           decodeImageMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             maxSize, image);
}

bool decodeImageMemory(const unsigned char* data, std::size_t size, int maxSize, Image& image) {
    image = Image{};
    Bytes png;
    if (data == nullptr || size > static_cast<std::size_t>(INT_MAX) ||
        !preparePng(data, size, png) || png.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int length = static_cast<int>(png.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // The declared size is checked before anything is decoded or reserved.
    if (!stbi_info_from_memory(png.data(), length, &width, &height, &channels) ||
        !sizeAllowed(width, height, maxSize)) {
        return false;
    }
    const int wanted = channelsFor(channels);
    int gotWidth = 0;
    int gotHeight = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load_from_memory(png.data(), length, &gotWidth, &gotHeight, &channels, wanted),
        stbi_image_free);
    if (pixels == nullptr || gotWidth != width || gotHeight != height) {
        return false;
    }
    image.width = width;
    image.height = height;
    image.channels = wanted;
    image.pixels = std::move(pixels);
    return true;
}

namespace {

// Where a new pixel's centre falls among the pixels of the level above, on
// one side of n pixels halved to m: the pixel before it and the fraction of
// the way to the next one, in 256ths.
struct Tap {
    int first;
    int second;
    int weight;
};

std::vector<Tap> tapsFor(int n, int m) {
    std::vector<Tap> taps(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        // 256 * ((i + 0.5) * n / m - 0.5), rounded.
        const std::int64_t scaled = (std::int64_t{2 * i + 1} * n * 128 + m / 2) / m - 128;
        const int at = static_cast<int>(std::max<std::int64_t>(0, scaled));
        const int first = std::min(at >> 8, n - 1);
        taps[static_cast<std::size_t>(i)] = {first, std::min(first + 1, n - 1), at & 255};
    }
    return taps;
}

// From a towards b by weight / 256, rounding half up.
int lerp(int a, int b, int weight) {
    return a + (((b - a) * weight + 128) >> 8);
}

} // namespace

void halveImage(const unsigned char* pixels, int width, int height, int channels,
                std::vector<unsigned char>& out) {
    const int outWidth = std::max(1, width / 2);
    const int outHeight = std::max(1, height / 2);
    out.resize(static_cast<std::size_t>(outWidth) * outHeight * channels);
    const std::vector<Tap> columns = tapsFor(width, outWidth);
    const std::vector<Tap> rows = tapsFor(height, outHeight);
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    unsigned char* to = out.data();
    for (const Tap& row : rows) {
        const unsigned char* lower = pixels + static_cast<std::size_t>(row.first) * stride;
        const unsigned char* upper = pixels + static_cast<std::size_t>(row.second) * stride;
        for (const Tap& column : columns) {
            const std::size_t left = static_cast<std::size_t>(column.first) * channels;
            const std::size_t right = static_cast<std::size_t>(column.second) * channels;
            for (int c = 0; c < channels; ++c) {
                const int near = lerp(lower[left + c], lower[right + c], column.weight);
                const int far = lerp(upper[left + c], upper[right + c], column.weight);
                *to++ = static_cast<unsigned char>(lerp(near, far, row.weight));
            }
        }
    }
}
