// Opening map texts into documents, the canonical writer and the compile.
#include "document_support.h"
#include "scratch_file.h"

#include "document/document.h"
#include "document/operations.h"
#include "map/map.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

// Binary mode keeps the bytes as they are, so texts compare exactly. A file that cannot be opened
// gives an empty string, not a failure.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The viewer's tables for a text.
bool load_text(const std::string& text, MapState& out) {
    // Starts from empty tables, so nothing left from an earlier load can reach the comparison. The
    // loader's message is dropped: callers here use only the yes or no.
    out = MapState{};
    std::string message;
    return load_map_text(out, text, "test.map", message);
}

std::vector<std::string> repository_maps() {
    std::vector<std::string> maps = {SECTORWALK_SOURCE_DIR "/map.txt"};
    for (const auto& entry :
         std::filesystem::directory_iterator(SECTORWALK_SOURCE_DIR "/tests/fuzz/corpus/fuzz_map")) {
        maps.push_back(entry.path().string());
    }
    // A folder's entries come in no set order; sorting makes the maps run in the same order each
    // time.
    std::sort(maps.begin(), maps.end());
    return maps;
}

TEST(DocumentFile, EveryMapTheViewerLoadsRoundTrips) {
    int opened = 0;
    for (const std::string& path : repository_maps()) {
        SCOPED_TRACE(path);
        const std::string text = read_file(path);
        MapState loaded;
        doc::Document d;
        std::string reason;
        const bool loads = load_text(text, loaded);
        // Opening must accept exactly the texts the loader accepts, and a refusal must name the
        // file.
        ASSERT_EQ(doc::open_document(text, path, d, reason), loads) << reason;
        if (!loads) {
            EXPECT_NE(reason.find(path + ":"), std::string::npos) << reason;
            continue;
        }
        ++opened;
        const std::string saved = doc::write_document(d);
        MapState reloaded;
        ASSERT_TRUE(load_text(saved, reloaded)) << saved;
        // Compared with the compiled document, not with the tables first loaded: walls that two
        // sectors share in the text are counted once for each in the document, so the tables may
        // differ.
        EXPECT_TRUE(same_tables(reloaded, compiled(d)));
        const doc::Document again = open_text(saved);
        EXPECT_TRUE(again == d) << saved;
        // Saved text is a fixed point: opened and written again, it changes by no byte.
        EXPECT_EQ(doc::write_document(again), saved);
        EXPECT_TRUE(same_tables(compiled(again), compiled(d)));
        EXPECT_EQ(check_text(again).find("error"), std::string::npos) << check_text(again);
    }
    // Without this count the test would also pass if every map were refused.
    EXPECT_GT(opened, 5);
}

TEST(DocumentFile, TheBundledMapCompilesToTheLoadersTables) {
    const std::string text = read_file(SECTORWALK_SOURCE_DIR "/map.txt");
    MapState loaded;
    ASSERT_TRUE(load_text(text, loaded));
    const doc::Document d = open_text(text);
    EXPECT_TRUE(same_tables(compiled(d), loaded));
    EXPECT_TRUE(d.open_report.empty());
    // Tied to the bundled map: a sector added there, or a new comment on its first sector, must be
    // followed here. The note keeps the two spaces before its #.
    EXPECT_EQ(d.sectors.size(), 18u);
    EXPECT_EQ(d.sectors[0].notes.after, "  # Hall: the tall start room; the ball drops here");
    EXPECT_NE(d.header.find("# sectorwalk: the bundled map."), std::string::npos);
}

TEST(DocumentFile, AnIdWiderThan32BitsIsKeptAsWritten) {
    // Laid out as the writer lays it out, so the saved text can be compared with it whole.
    const std::string text = "[SECTOR]\n99999999999 0 4 0 3\n[WALL]\n0 0 4 0 0\n4 0 4 4 0\n"
                             "4 4 0 4 0\n0 4 0 0 0\n";
    MapState loaded;
    ASSERT_TRUE(load_text(text, loaded));
    const doc::Document d = open_text(text);
    EXPECT_EQ(d.sectors[0].id, 99999999999);
    EXPECT_EQ(doc::write_document(d), text);
    // Compiled as the loader reads it, its low 32 bits.
    EXPECT_TRUE(same_tables(compiled(d), loaded));
    // 23 * 2^32 is 98784247808, which leaves 1215752191 of 99999999999. Compiled items count from
    // 1, so items[1] is the document's sectors[0].
    EXPECT_EQ(compiled(d).sectors.items[1].id, 1215752191);
}

class DocumentSave : public ScratchFile {};

TEST_F(DocumentSave, ReplacesTheFileWholeAndKeepsItsMode) {
    write("old\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    doc::Document d;
    ASSERT_TRUE(doc::draw_sector(d, square(0, 0)).ok);
    std::string reason;
    std::string warning;
    ASSERT_TRUE(doc::save_document(d, path, reason, warning)) << reason;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(read_file(path), doc::write_document(d));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A document over the wall table is not saved, and the file stays.
    std::string file = "[SECTOR]\n1 0 70 0 4\n2 0 70 0 4\n[WALL]\n";
    // Both sectors name the same 70 walls, so the text itself is within the table and opens; the
    // document gives each sector its own, 2 * 70 = 140.
    for (int i = 0; i < 70; ++i) {
        file += std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0 0\n";
    }
    EXPECT_FALSE(doc::save_document(open_text(file), path, reason, warning));
    EXPECT_EQ(reason,
              "cannot save " + path + ": too many walls: the map has 140, and the table holds 128");
    EXPECT_EQ(read_file(path), doc::write_document(d));
    // Only map.txt may be in the folder: neither the save that worked nor the refused one leaves a
    // working file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

// As a text editor saves: through a link to the file it names, which keeps
// its mode; the link stays a link. A hard link broken is told.
TEST_F(DocumentSave, SavesThroughALinkAndTellsOfAHardLink) {
    write("old\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string link = (folder / "link.txt").string();
    // The target is relative, so it has to be resolved from the link's folder, not from the
    // working directory.
    std::filesystem::create_symlink("map.txt", link);
    doc::Document d;
    ASSERT_TRUE(doc::draw_sector(d, square(0, 0)).ok);
    std::string reason;
    std::string warning;
    ASSERT_TRUE(doc::save_document(d, link, reason, warning)) << reason;
    EXPECT_EQ(warning, "");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(path), doc::write_document(d));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const std::string other = (folder / "other.txt").string();
    std::filesystem::create_hard_link(path, other);
    // A second sector makes the new text differ from the old, so the two names can be told apart
    // after the save.
    doc::Document bigger = d;
    ASSERT_TRUE(doc::draw_sector(bigger, square(10, 0)).ok);
    ASSERT_TRUE(doc::save_document(bigger, link, reason, warning)) << reason;
    EXPECT_EQ(warning, link + " had 1 other name (a hard link), which keeps the old text; " + link +
                           " is now a file of its own");
    EXPECT_EQ(read_file(path), doc::write_document(bigger));
    EXPECT_EQ(read_file(other), doc::write_document(d));

    // The save puts a new file in place, which the folder's permissions alone would allow; the
    // file's own mode must still refuse it.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(doc::save_document(d, link, reason, warning));
    EXPECT_EQ(reason, "cannot write " + link + ": the file is read-only");
}

} // namespace
