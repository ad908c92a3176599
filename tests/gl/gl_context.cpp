#include "gl_context.h"

#include "gl/offscreen.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::string folder; // made on first use, removed after the last test

} // namespace

std::string scratchFile(const std::string& name, const std::string& text) {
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
    void TearDown() override {
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new GLContext);
    return RUN_ALL_TESTS();
}
