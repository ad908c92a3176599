/*
 * Runs the file readers against real files in a scratch folder: a regular file, a link to it,
 * files of unusual kinds and files at and just past the size limits. A test writes through the
 * fixture, calls readMapFile or readRegularFile with an output string and a ReadFailure, then
 * compares the bytes on success, or the failure on refusal. Messages are compared whole, so a
 * change of wording there has to be made here too.
 */
#include "files/input_file.h"
#include "scratch_file.h"
#include "unusual_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

class InputFile : public ScratchFile {
  protected:
    std::string at(const std::string& name) const { return (folder / name).string(); }
};

TEST_F(InputFile, ReadsARegularFileWholeThroughLinks) {
    // The length 12 is passed because the literal holds a NUL: without it the string would end
    // after the 10 bytes of the first line. With the filler the file has 200012 bytes.
    const std::string bytes = std::string("[SECTOR]\r\n\0\xff", 12) + std::string(200000, '#');
    write(bytes);
    std::filesystem::create_symlink(path, at("link.txt"));
    for (const std::string& name : {path, at("link.txt")}) {
        // Old content in the output string has to be replaced, not added to; the empty file below
        // asks the same.
        std::string read = "left over";
        ReadFailure failure;
        ASSERT_TRUE(readMapFile(name, read, failure)) << failure.message(name);
        EXPECT_EQ(read, bytes);
    }
    write("");
    std::string read = "left over";
    ReadFailure failure;
    ASSERT_TRUE(readMapFile(path, read, failure));
    EXPECT_EQ(read, "");
}

// Each is refused at once, without waiting for a writer or reading forever,
// and is left as it was.
TEST_F(InputFile, WhatIsNotARegularFileIsRefusedAtOnce) {
    forEachUnusualFile(folder, [](const UnusualCase& c, const std::string& name) {
        std::string read;
        ReadFailure failure;
        EXPECT_FALSE(readMapFile(name, read, failure));
        EXPECT_EQ(failure.kind, ReadFailure::NOT_REGULAR);
        EXPECT_EQ(failure.message(name), "cannot read " + name + ": " + c.reason);
        EXPECT_EQ(read, "");
    });
}

TEST_F(InputFile, FailuresOfOpenAndReadAreToldApart) {
    const struct {
        std::string path;
        ReadFailure::Kind kind;
        std::string message;
    } cases[] = {
        {at("missing.txt"), ReadFailure::CANNOT_OPEN,
         "cannot open " + at("missing.txt") + ": No such file or directory"},
        {path + "/inside.txt", ReadFailure::CANNOT_OPEN,
         "cannot open " + path + "/inside.txt: Not a directory"},
        // A regular file to stat whose every read fails.
        {"/proc/self/mem", ReadFailure::READ_ERROR,
         "cannot read /proc/self/mem: Input/output error"},
    };
    for (const auto& c : cases) {
        std::string read;
        ReadFailure failure;
        EXPECT_FALSE(readMapFile(c.path, read, failure)) << c.path;
        EXPECT_EQ(failure.kind, c.kind) << c.path;
        EXPECT_EQ(failure.message(c.path), c.message);
    }
    if (geteuid() != 0) { // root reads anything
        write("[SECTOR]\n");
        ASSERT_EQ(chmod(path.c_str(), 0), 0);
        std::string read;
        ReadFailure failure;
        EXPECT_FALSE(readMapFile(path, read, failure));
        EXPECT_EQ(failure.message(path), "cannot open " + path + ": Permission denied");
    }
}

TEST_F(InputFile, AFileOverTheLimitIsRefused) {
    write(std::string(10, 'x'));
    std::string read;
    ReadFailure failure;
    // The limit itself is allowed: 10 bytes pass at 10 and are refused at 9.
    EXPECT_TRUE(readRegularFile(path, 10, read, failure));
    EXPECT_EQ(read, std::string(10, 'x'));
    EXPECT_FALSE(readRegularFile(path, 9, read, failure));
    EXPECT_EQ(failure.kind, ReadFailure::TOO_LARGE);
    EXPECT_EQ(failure.message(path), "cannot read " + path + ": larger than 9 bytes");
    // The string still held the ten bytes of the successful call, so this shows that a refusal
    // empties it.
    EXPECT_EQ(read, "");

    // Its size says nothing (0), so the read itself stops past the limit.
    EXPECT_FALSE(readRegularFile("/proc/self/maps", 9, read, failure));
    EXPECT_EQ(failure.kind, ReadFailure::TOO_LARGE);

    // A sparse file one byte over the map files' bound takes no room.
    ASSERT_EQ(truncate(path.c_str(), MAP_FILE_LIMIT), 0);
    EXPECT_TRUE(readMapFile(path, read, failure));
    EXPECT_EQ(read.size(), MAP_FILE_LIMIT);
    // truncate also lengthens a file, here from exactly the limit to one byte past it.
    ASSERT_EQ(truncate(path.c_str(), MAP_FILE_LIMIT + 1), 0);
    EXPECT_FALSE(readMapFile(path, read, failure));
    EXPECT_EQ(failure.message(path),
              "cannot read " + path + ": larger than 64 MiB, the most a map file may be");
}

} // namespace
