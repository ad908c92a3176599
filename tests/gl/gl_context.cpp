#include "gl_context.h"

#include "gl/offscreen.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

std::string scratchFile(const std::string& name, const std::string& text) {
    static std::string folder;
    if (folder.empty()) {
        char pattern[] = "/tmp/sectorwalk-gl-XXXXXX";
        folder = mkdtemp(pattern);
    }
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

namespace {

// Set up only when tests run, not when they are listed at build time.
class GLContext : public testing::Environment {
  public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(makeOffscreenContext(error)) << "cannot run GL tests: " << error;
    }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new GLContext);
    return RUN_ALL_TESTS();
}
