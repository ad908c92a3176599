// A file of its own for each test, under /tmp, removed after the test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

class ScratchFile : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/sectorwalk-test-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_NE(fd, -1);
        close(fd);
        path = pattern;
    }
    void TearDown() override { std::remove(path.c_str()); }

    // Replaces the file's contents, byte for byte.
    void write(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }

    std::string path;
};
