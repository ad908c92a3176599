/*
 * Writes files into a scratch folder and checks what is on disk afterwards: the bytes, the mode,
 * the links and the list of names. Each test gets a folder of its own from the fixture and writes
 * through its helper, which collects the error and the warning in members. Most checks come in
 * pairs, one for the file asked for and one for what had to stay untouched. Listing the folder
 * whole is how a forgotten temporary is noticed. The last test writes nothing through the helper;
 * it asks which input an output path would overwrite.
 */
#include "files/output_file.h"
#include "scratch_file.h"
#include "unusual_files.h"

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
    // A fatal failure here skips the test's body, so no test writes relative to an empty folder
    // path. TearDown still runs after it.
    void SetUp() override {
        folder = makeScratchFolder("out");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { removeScratchFolder(folder); }

    std::string at(const std::string& name) const { return (folder / name).string(); }
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty string, so a missing file and an empty one look alike here.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Every name in the folder (or a folder under it), temporaries included.
    std::vector<std::string> names(const std::string& sub = "") const {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(folder / sub)) {
            all.push_back(entry.path().filename().string());
        }
        // A directory iterator promises no order, and the tests compare whole lists.
        std::sort(all.begin(), all.end());
        return all;
    }
    // symlink_status looks at the path itself; plain status would follow the link and describe the
    // file behind it.
    static bool isLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }
    bool write(const std::string& path, const std::string& bytes, Link link = Link::WriteThrough) {
        // Starts as junk so that a later check for an empty warning proves the write cleared it.
        // The error is not reset and keeps the text of an earlier failure.
        warning = "left over";
        return writeFileAtomically(path, bytes, link, error, warning);
    }

    std::string error;
    std::string warning;

    fs::path folder;
};

TEST_F(OutputFolder, WritesANewFileWithTheUsualPermissions) {
    ASSERT_TRUE(write(at("plan.svg"), "<svg/>\n")) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(read(at("plan.svg")), "<svg/>\n");
    // umask has no call that merely reads it: setting a new mask returns the old one, which is put
    // back at once because it applies to the whole process.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat info {};
    ASSERT_EQ(stat(at("plan.svg").c_str(), &info), 0);
    // What an ordinary newly created file gets: with a mask of 022 that is 0644. A temporary
    // created private, as 0600, and just renamed would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(names(), std::vector<std::string>{"plan.svg"});
}

TEST_F(OutputFolder, ReplacesAnOldFileWholeAndLeavesNoTemporary) {
    // The unnamed stream is closed at the end of the statement, so the old text is on disk before
    // the write starts. Being longer, it would leave a tail behind if the file were overwritten in
    // place without being cut.
    std::ofstream(at("map.obj")) << "old contents, longer than the new ones\n";
    ASSERT_TRUE(write(at("map.obj"), "new\n")) << error;
    EXPECT_EQ(read(at("map.obj")), "new\n");
    EXPECT_EQ(names(), std::vector<std::string>{"map.obj"});
}

TEST_F(OutputFolder, AReplacedFileKeepsItsMode) {
    std::ofstream(at("map.txt")) << "old\n";
    // 0600 is tighter than a usual new file, and 0755 has execute bits that creating with 0666
    // cannot give, so the mode has to be copied from the old file.
    for (const mode_t mode : {0600, 0640, 0755}) {
        ASSERT_EQ(chmod(at("map.txt").c_str(), mode), 0);
        ASSERT_TRUE(write(at("map.txt"), "new\n")) << error;
        struct stat info {};
        ASSERT_EQ(stat(at("map.txt").c_str(), &info), 0);
        // The wider mask also takes in the set-user, set-group and sticky bits, which must stay
        // clear.
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
    EXPECT_EQ(read(at("map.txt")), "new\n");
}

TEST_F(OutputFolder, FailuresSayWhyAndLeaveTheOldFileOrNone) {
    EXPECT_FALSE(write(at("no/such/folder/x.png"), "data"));
    // The message names the path as the caller spelled it, followed by the system's own text for
    // the error.
    EXPECT_EQ(error, "cannot write " + at("no/such/folder/x.png") + ": No such file or directory");
    EXPECT_TRUE(names().empty());

    // A folder in the way cannot be replaced by a file, by either kind of
    // write; named with a slash at the end, it is still a folder.
    fs::create_directory(at("taken"));
    // Something inside makes it visible if the folder were emptied or swapped for another.
    std::ofstream(at("taken/inside")) << "kept";
    for (const Link link : {Link::WriteThrough, Link::Replace}) {
        for (const std::string& name : {at("taken"), at("taken") + "/"}) {
            EXPECT_FALSE(write(name, "data", link));
            EXPECT_EQ(error, "cannot write " + name + ": Is a directory");
            // A failed write must clean up too: no temporary may be left beside the folder, nor
            // inside it.
            EXPECT_EQ(names(), std::vector<std::string>{"taken"});
            EXPECT_EQ(names("taken"), std::vector<std::string>{"inside"});
        }
    }
    EXPECT_EQ(read(at("taken/inside")), "kept");

    // A file is not a folder to write in.
    std::ofstream(at("file")) << "kept";
    EXPECT_FALSE(write(at("file") + "/x.png", "data"));
    EXPECT_EQ(error, "cannot write " + at("file") + "/x.png: Not a directory");
    EXPECT_EQ(read(at("file")), "kept");
}

// Refused before anything is written, and left as they were: the type, the
// device numbers and the inode are the same afterwards.
TEST_F(OutputFolder, WhatIsNotARegularFileIsRefusedAndLeftAsItWas) {
    forEachUnusualFile(folder, [this](const UnusualCase& c, const std::string& name) {
        // Asked beforehand, writeRefusal gives the same words as the write itself, so a caller can
        // report the problem before doing any work.
        EXPECT_EQ(writeRefusal(name), "cannot write " + name + ": " + c.reason);
        EXPECT_FALSE(write(name, "data"));
        EXPECT_EQ(error, "cannot write " + name + ": " + c.reason);
    });
    EXPECT_TRUE(names().empty());
    // Looked at only, never written, so this is safe to ask as root.
    EXPECT_EQ(writeRefusal("/dev/null"),
              "cannot write /dev/null: a character device, not a regular file");
}

TEST_F(OutputFolder, AReadOnlyFileIsRefusedAndKept) {
    std::ofstream(at("map.txt")) << "old\n";
    // Renaming a new file over this one needs write permission on the folder, not on the file, so
    // the mode would not stop the replacement by itself. The refusal has to come from a check of
    // its own.
    ASSERT_EQ(chmod(at("map.txt").c_str(), 0444), 0);
    EXPECT_EQ(writeRefusal(at("map.txt")),
              "cannot write " + at("map.txt") + ": the file is read-only");
    EXPECT_FALSE(write(at("map.txt"), "new\n"));
    EXPECT_EQ(error, "cannot write " + at("map.txt") + ": the file is read-only");
    EXPECT_EQ(read(at("map.txt")), "old\n");
    EXPECT_EQ(names(), std::vector<std::string>{"map.txt"});
}

// Through one link or several, relative or absolute, to a file that exists
// or not yet: the file at the end is written, beside itself, keeping its
// mode, and the links stay links.
TEST_F(OutputFolder, ALinkIsWrittenThroughToItsFile) {
    fs::create_directory(at("maps"));
    fs::create_directory(at("work"));
    std::ofstream(at("maps/map.txt")) << "old\n";
    ASSERT_EQ(chmod(at("maps/map.txt").c_str(), 0640), 0);
    // A relative link is resolved from the folder that holds it: work/../maps/map.txt, not a path
    // from the current folder.
    fs::create_symlink("../maps/map.txt", at("work/link.txt"));
    // Two hops, an absolute one and then the relative one above, so each hop must be resolved from
    // its own link's folder.
    fs::create_symlink(at("work/link.txt"), at("chain.txt"));
    // The target does not exist yet; writing through the link creates it in maps.
    fs::create_symlink("maps/new.txt", at("dangling.txt"));

    ASSERT_TRUE(write(at("work/link.txt"), "one\n")) << error;
    EXPECT_EQ(read(at("maps/map.txt")), "one\n");
    ASSERT_TRUE(write(at("chain.txt"), "two\n")) << error;
    EXPECT_EQ(read(at("maps/map.txt")), "two\n");
    ASSERT_TRUE(write(at("dangling.txt"), "three\n")) << error;
    EXPECT_EQ(read(at("maps/new.txt")), "three\n");
    EXPECT_EQ(warning, "");

    for (const char* link : {"work/link.txt", "chain.txt", "dangling.txt"}) {
        EXPECT_TRUE(isLink(at(link))) << link;
    }
    struct stat info {};
    ASSERT_EQ(stat(at("maps/map.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Exact lists again: the temporaries were made and removed without a trace in the target's
    // folder or in the link's.
    EXPECT_EQ(names("maps"), (std::vector<std::string>{"map.txt", "new.txt"}));
    EXPECT_EQ(names("work"), std::vector<std::string>{"link.txt"});

    // A link to a read-only file, or round in a loop, is refused.
    ASSERT_EQ(chmod(at("maps/map.txt").c_str(), 0444), 0);
    EXPECT_FALSE(write(at("chain.txt"), "four\n"));
    // The read-only mode is found on the file at the end, but the message names the link that was
    // asked for.
    EXPECT_EQ(error, "cannot write " + at("chain.txt") + ": the file is read-only");
    EXPECT_EQ(read(at("maps/map.txt")), "two\n");
    // The link names itself, so following it must stop with an error and not run on forever.
    fs::create_symlink("loop.txt", at("loop.txt"));
    EXPECT_FALSE(write(at("loop.txt"), "five\n"));
    EXPECT_EQ(error, "cannot write " + at("loop.txt") + ": Too many levels of symbolic links");
    EXPECT_TRUE(isLink(at("loop.txt")));
}

// The editor's recovery file: a link planted at its path is never written
// through, whatever it names.
TEST_F(OutputFolder, AReplacingWriteReplacesTheLinkItself) {
    std::ofstream(at("elsewhere.txt")) << "not yours\n";
    fs::create_symlink(at("elsewhere.txt"), at("map.txt.recovery"));
    // Following this link would end at a device, which the other kind of write refuses; a
    // replacing write must succeed because it does not look past the link.
    fs::create_symlink("/dev/zero", at("zero.recovery"));
    for (const char* name : {"map.txt.recovery", "zero.recovery"}) {
        ASSERT_TRUE(write(at(name), "recovered\n", Link::Replace)) << error;
        EXPECT_FALSE(isLink(at(name)));
        EXPECT_EQ(read(at(name)), "recovered\n");
    }
    EXPECT_EQ(read(at("elsewhere.txt")), "not yours\n");
}

// The other names keep the old text whole; the write says so.
TEST_F(OutputFolder, AFileWithOtherNamesIsReplacedUnderThisNameWithAWarning) {
    std::ofstream(at("map.txt")) << "old\n";
    // Both names now lead to one file. Renaming a new file over map.txt changes that name alone,
    // which is why copy.txt keeps the old text.
    fs::create_hard_link(at("map.txt"), at("copy.txt"));
    ASSERT_TRUE(write(at("map.txt"), "new\n")) << error;
    EXPECT_EQ(warning, at("map.txt") +
                           " had 1 other name (a hard link), which keeps the old "
                           "text; " +
                           at("map.txt") + " is now a file of its own");
    EXPECT_EQ(read(at("map.txt")), "new\n");
    EXPECT_EQ(read(at("copy.txt")), "old\n");
    ASSERT_TRUE(write(at("map.txt"), "newer\n")) << error;
    // The first write left map.txt with a single name, so a second one has nothing to warn about.
    EXPECT_EQ(warning, "");

    // copy.txt was down to one name after the first part. Two more make a link count of 3, so 2
    // others, which also brings in the plural wording.
    fs::create_hard_link(at("copy.txt"), at("third.txt"));
    fs::create_hard_link(at("copy.txt"), at("fourth.txt"));
    ASSERT_TRUE(write(at("copy.txt"), "new\n")) << error;
    EXPECT_NE(warning.find(" had 2 other names (hard links), which keep the old text; "),
              std::string::npos)
        << warning;
    EXPECT_EQ(read(at("third.txt")), "old\n");
}

// The temporary's name is short, so a name as long as the folder takes can
// be written.
TEST_F(OutputFolder, ANameAsLongAsTheSystemTakesCanBeWritten) {
    // 251 + 4 = 255 bytes, the usual limit for one name. A temporary named after the file with
    // anything added would be too long to create.
    const std::string name = std::string(251, 'm') + ".txt";
    std::ofstream(at(name)) << "old\n";
    ASSERT_TRUE(write(at(name), "new\n")) << error;
    EXPECT_EQ(read(at(name)), "new\n");
    EXPECT_EQ(names(), std::vector<std::string>{name});
}

TEST_F(OutputFolder, FindsTheInputAnOutputWouldOverwrite) {
    std::ofstream(at("map.txt")) << "[SECTOR]\n";
    std::ofstream(at("other.txt")) << "[WALL]\n";
    fs::create_symlink(at("map.txt"), at("link.txt"));
    fs::create_hard_link(at("map.txt"), at("hard.txt"));
    // The answer is the input as spelled in this list, not the output's spelling, so a message can
    // name the file the user gave.
    const std::vector<std::string> inputs = {at("other.txt"), at("map.txt")};
    // Files are matched by what they are, since a symbolic link and a hard link both count as
    // map.txt. The folder "sub" is never created, so the path through "sub/.." has to be tidied as
    // text before it can be found. An empty string means nothing would be overwritten, also when
    // the output's folder does not exist.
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
