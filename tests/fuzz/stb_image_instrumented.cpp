// The decoder itself, built into the image target with the coverage hooks and
// the sanitizers: its reads are checked, and its branches guide the search.
// These definitions take the place of those in the shared library, which is
// built from the same header.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
