// The texture decoder, built into the web viewer from the system's header:
// the desktop programs link the shared library built from the same header.
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop
