#include "gl_context.h"

#include "../unit/scratch_file.h"
#include "gl/offscreen.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// One folder for the whole process, made on first use (the test tables make
// files while gtest lists the tests, too) and removed at exit, whatever the
// tests' outcome.
struct ScratchFolder {
    std::filesystem::path path;
    ~ScratchFolder() { removeScratchFolder(path); }
} scratchFolder;

} // namespace

std::string scratchFile(const std::string& name, const std::string& text) {
    if (scratchFolder.path.empty()) {
        scratchFolder.path = makeScratchFolder("gl");
    }
    const std::string path = (scratchFolder.path / name).string();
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
