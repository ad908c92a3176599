#include "files/output_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class OutputFolder : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/sectorwalk-out-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string at(const std::string& name) const { return (folder / name).string(); }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(folder)) {
            all.push_back(entry.path().filename().string());
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    fs::path folder;
};

TEST_F(OutputFolder, WritesANewFileWithTheUsualPermissions) {
    std::string error;
    ASSERT_TRUE(writeFileAtomically(at("plan.svg"), "<svg/>\n", error)) << error;
    EXPECT_EQ(read(at("plan.svg")), "<svg/>\n");
    const mode_t mask = umask(0);
    umask(mask);
    struct stat info {};
    ASSERT_EQ(stat(at("plan.svg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(names(), std::vector<std::string>{"plan.svg"});
}

TEST_F(OutputFolder, ReplacesAnOldFileWholeAndLeavesNoTemporary) {
    std::ofstream(at("map.obj")) << "old contents, longer than the new ones\n";
    std::string error;
    ASSERT_TRUE(writeFileAtomically(at("map.obj"), "new\n", error)) << error;
    EXPECT_EQ(read(at("map.obj")), "new\n");
    EXPECT_EQ(names(), std::vector<std::string>{"map.obj"});
}

TEST_F(OutputFolder, AReplacedFileKeepsItsMode) {
    std::ofstream(at("map.txt")) << "old\n";
    for (const mode_t mode : {0600, 0640, 0755}) {
        ASSERT_EQ(chmod(at("map.txt").c_str(), mode), 0);
        std::string error;
        ASSERT_TRUE(writeFileAtomically(at("map.txt"), "new\n", error)) << error;
        struct stat info {};
        ASSERT_EQ(stat(at("map.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
    EXPECT_EQ(read(at("map.txt")), "new\n");
}

TEST_F(OutputFolder, FailuresSayWhyAndLeaveTheOldFileOrNone) {
    std::string error;
    EXPECT_FALSE(writeFileAtomically(at("no/such/folder/x.png"), "data", error));
    EXPECT_EQ(error, "cannot write " + at("no/such/folder/x.png") + ": No such file or directory");
    EXPECT_TRUE(names().empty());

    // A folder in the way cannot be replaced by a file: it stays, and the
    // temporary written beside it is removed.
    fs::create_directory(at("taken"));
    std::ofstream(at("taken/inside")) << "kept";
    EXPECT_FALSE(writeFileAtomically(at("taken"), "data", error));
    EXPECT_EQ(error, "cannot write " + at("taken") + ": Is a directory");
    EXPECT_EQ(names(), std::vector<std::string>{"taken"});
    EXPECT_EQ(read(at("taken/inside")), "kept");
}

TEST_F(OutputFolder, FindsTheInputAnOutputWouldOverwrite) {
    std::ofstream(at("map.txt")) << "[SECTOR]\n";
    std::ofstream(at("other.txt")) << "[WALL]\n";
    fs::create_symlink(at("map.txt"), at("link.txt"));
    fs::create_hard_link(at("map.txt"), at("hard.txt"));
    const std::vector<std::string> inputs = {at("other.txt"), at("map.txt")};
    const struct {
        std::string output;
        std::string overwritten;
    } cases[] = {
        {at("map.txt"), at("map.txt")},
        {(folder / "." / "sub" / ".." / "map.txt").string(), at("map.txt")},
        {at("link.txt"), at("map.txt")},
        {at("hard.txt"), at("map.txt")},
        {at("other.txt"), at("other.txt")},
        {at("new.svg"), ""},
        {at("missing/new.svg"), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(overwrittenInput(c.output, inputs), c.overwritten) << c.output;
    }
}

} // namespace
