// The PNG encoder: stb_image_write around zlib, kept apart from the decoder
// so that a build without zlib (the web viewer's) still decodes textures.
#include "files/image.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

// The PNG encoder's own deflate takes over a tenth of a second for a picture
// the size of the viewer's window; zlib at its fastest setting takes a fifth
// of that and still makes a smaller file, and in pieces on several cores a
// fraction again. Rows are filtered one way (each byte less the one to its
// left), which suits rendered pictures and saves trying all five.
namespace {

// Below this a piece is not worth a thread of its own.
constexpr std::size_t PIECE_BYTES = 256 * 1024;
constexpr unsigned MOST_PIECES = 8;

struct Piece {
    const unsigned char* data = nullptr;
    std::size_t length = 0;
    bool last = false;
    std::vector<unsigned char> deflated;
    uLong adler = 0;
    bool done = false;
};

// Raw deflate blocks of one piece, with no reference to any other: all but
// the last end with a full flush on a byte boundary, so the next piece's
// blocks can follow them; the last ends with the final block.
void deflatePiece(Piece& piece) {
    piece.adler = adler32_z(adler32(0, nullptr, 0), piece.data, piece.length);
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return;
    }
    try {
        // The bound leaves room for the flush's empty block as well.
        piece.deflated.resize(deflateBound(&stream, piece.length) + 16);
    } catch (const std::bad_alloc&) {
        deflateEnd(&stream);
        return;
    }
    stream.next_in = const_cast<Bytef*>(piece.data);
    stream.avail_in = static_cast<uInt>(piece.length);
    stream.next_out = piece.deflated.data();
    stream.avail_out = static_cast<uInt>(piece.deflated.size());
    const int status = deflate(&stream, piece.last ? Z_FINISH : Z_FULL_FLUSH);
    piece.done = stream.avail_in == 0 &&
                 (piece.last ? status == Z_STREAM_END : status == Z_OK && stream.avail_out > 0);
    piece.deflated.resize(piece.deflated.size() - stream.avail_out);
    deflateEnd(&stream);
}

// A zlib stream of `data`, as the encoder asks for it: malloc'd, or null.
unsigned char* deflateFast(unsigned char* data, int length, int* outLength, int) {
    const std::size_t size = static_cast<std::size_t>(length);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count =
        std::clamp<std::size_t>(size / PIECE_BYTES, 1, std::min(cores, MOST_PIECES));
    std::vector<Piece> pieces(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t begin = size * k / count;
        pieces[k].data = data + begin;
        pieces[k].length = size * (k + 1) / count - begin;
        pieces[k].last = k + 1 == count;
    }
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < count; ++k) {
        try {
            threads.emplace_back(deflatePiece, std::ref(pieces[k]));
        } catch (const std::system_error&) {
            deflatePiece(pieces[k]); // no thread to be had: here, then
        }
    }
    deflatePiece(pieces[0]);
    for (std::thread& thread : threads) {
        thread.join();
    }

    std::size_t total = 2 + 4;
    uLong adler = adler32(0, nullptr, 0);
    for (const Piece& piece : pieces) {
        if (!piece.done) {
            return nullptr;
        }
        total += piece.deflated.size();
        adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.length));
    }
    if (total > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    auto* out = static_cast<unsigned char*>(std::malloc(total));
    if (out == nullptr) {
        return nullptr;
    }
    // The header: deflate with a 32 KiB window, the fastest level.
    unsigned char* at = out;
    *at++ = 0x78;
    *at++ = 0x01;
    for (const Piece& piece : pieces) {
        at = std::copy(piece.deflated.begin(), piece.deflated.end(), at);
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
        *at++ = static_cast<unsigned char>(adler >> shift);
    }
    *outLength = static_cast<int>(total);
    return out;
}

} // namespace

// The encoder is built here, around zlib, private to this file; the header
// is the system's own, so its warnings are not ours.
#define STBIW_ZLIB_COMPRESS deflateFast
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

} // namespace

bool encodePng(const unsigned char* rgba, int width, int height, std::string& png) {
    if (width < 1 || height < 1 || width > INT_MAX / 4) {
        return false;
    }
    stbi_write_force_png_filter = 1;
    return stbi_write_png_to_func(appendBytes, &png, width, height, 4, rgba, width * 4) != 0;
}
