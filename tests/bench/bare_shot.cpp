// The floor of `sectormap shot`: the same surfaceless context and an 800 x 600
// colour and depth framebuffer, one clear, the read-back and a PNG written,
// with the same encoder.
#include "files/image.h"
#include "gl/offscreen.h"

#include <cstdio>
#include <glad/gl.h>
#include <string>
#include <vector>

// Exits with 2 on a wrong argument count, 1 when the context or the output fails, and 0 once the
// PNG is closed.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bare_shot OUTPUT.png\n", stderr);
        return 2;
    }
    std::string error;
    if (!makeOffscreenContext(error)) {
        std::fprintf(stderr, "bare_shot: %s\n", error.c_str());
        return 1;
    }
    const int width = 800;
    const int height = 600;
    GLuint framebuffer = 0;
    GLuint buffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    // Stays bound to the end: the attachments, the clear and the read-back all act on it.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The cast comes first, so the whole product is worked out in size_t: 800 * 600 * 4 =
    // 1,920,000 bytes.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Waits for the clear to finish and fills the rows from the bottom of the picture up.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::string png;
    std::FILE* file = nullptr;
    // The order matters: the file is opened, and so truncated, only after the encoding succeeded.
    // The close is checked too, as buffered bytes may fail to reach the disk only then.
    if (!encodePng(rgba.data(), width, height, png) ||
        (file = std::fopen(argv[1], "wb")) == nullptr ||
        std::fwrite(png.data(), 1, png.size(), file) != png.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "bare_shot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
