#include "image.h"

bool decodeImage(const char*, int, Image&) {
    return false;
}

bool decodeImageMemory(const unsigned char*, std::size_t, int, Image&) {
    return false;
}
