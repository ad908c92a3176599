// Scratch folders of the tests: under $TMPDIR (or /tmp), named sectorwalk-*,
// and removed when their test ends, passed or failed. SECTORWALK_KEEP_SCRATCH=1
// keeps them for a look; each kept folder is named on standard error.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

inline bool keepScratch() {
    const char* keep = std::getenv("SECTORWALK_KEEP_SCRATCH");
    return keep != nullptr && std::string(keep) == "1";
}

// A new empty folder, "sectorwalk-KIND-XXXXXX"; empty when none can be made.
inline std::filesystem::path makeScratchFolder(const std::string& kind) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/sectorwalk-" + kind + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

inline void removeScratchFolder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return;
    }
    if (keepScratch()) {
        std::cerr << "kept scratch folder " << folder.string() << std::endl;
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A file of its own for each test, map.txt in a scratch folder. Tests may put
// more files beside it; the folder goes with all of them.
class ScratchFile : public testing::Test {
  protected:
    void SetUp() override {
        folder = makeScratchFolder("test");
        ASSERT_FALSE(folder.empty());
        path = (folder / "map.txt").string();
        write("");
    }
    void TearDown() override { removeScratchFolder(folder); }

    // Replaces the file's contents, byte for byte.
    void write(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }

    std::filesystem::path folder;
    std::string path;
};
