// The editor's map file: what was read against what is on disk, files that
// are no map text, folders and missing folders, and the recovery file's offer.
#include "scratch_file.h"

#include "document/map_file.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using doc::DiskState;
using doc::MapFile;
using doc::Recovery;

// One sector record naming four walls from wall 0, floor 0 and ceiling 3; the tests below expect
// it to load as 1 sector and 4 walls.
const std::string ROOM =
    "[SECTOR]\n1 0 4 0 3\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";
// Two sectors side by side: the second one's walls start at index 4. The edge between 2 0 and 2 2
// is listed twice, once in each direction, ending in 2 for the first sector's copy and 1 for the
// second's.
const std::string TWO_ROOMS = "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n[WALL]\n0 0 2 0 0\n2 0 2 2 2\n"
                              "2 2 0 2 0\n0 2 0 0 0\n2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 1\n";
const std::string PNG_START = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

class EditorMapFile : public ScratchFile {
  protected:
    void write_at(const std::string& where, const std::string& bytes) const {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before a following set_time; a later flush would overwrite the time it sets.
        std::ofstream(where, std::ios::binary) << bytes;
    }
    // Sets a file's modification time, seconds since the epoch.
    static void set_time(const std::string& where, std::time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        // A failed ASSERT leaves only this helper, not the test that called it; the test carries
        // on, marked as failed.
        ASSERT_EQ(utimensat(AT_FDCWD, where.c_str(), times, 0), 0) << where;
    }
    std::string at(const char* name) const { return (folder / name).string(); }
};

TEST_F(EditorMapFile, ComparesWhatWasReadWithTheDisk) {
    struct Case {
        const char* name;
        const char* before; // nullptr: no file when it is read
        // Runs between the read and the comparison, playing the part of another program.
        std::function<void()> meanwhile;
        DiskState state;
        const char* now; // the bytes found then (nullptr: nothing readable)
    };
    // The inner lambda copies the pointer, since the parameter is gone by the time a row runs it.
    // Pass string literals, which outlive the table.
    const auto rewrite = [this](const char* bytes) { return [this, bytes] { write(bytes); }; };
    const std::vector<Case> cases = {
        {"left alone", "abc\n", [] {}, DiskState::Unchanged, "abc\n"},
        {"touched, the same bytes", "abc\n", [this] { set_time(path, 2000000000); },
         DiskState::Unchanged, "abc\n"},
        {"rewritten, another size", "abc\n", rewrite("abcd\n"), DiskState::Changed, "abcd\n"},
        {"rewritten, the same size and time", "abc\n",
         [this] {
             struct stat info {};
             ASSERT_EQ(stat(path.c_str(), &info), 0);
             write("xyz\n");
             // Puts back both times down to the nanosecond. With 4 bytes before and after, size
             // and modification time match the first read, so a comparison resting on those two
             // alone would report Unchanged.
             const timespec times[2] = {info.st_atim, info.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         DiskState::Changed, "xyz\n"},
        {"removed", "abc\n", [this] { std::filesystem::remove(path); }, DiskState::Gone, nullptr},
        {"replaced by a folder", "abc\n",
         [this] {
             // The file has to go first, because create_directory cannot replace it. The row
             // expects Changed and not Gone: something still stands at the path, though it has no
             // readable bytes.
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         DiskState::Changed, nullptr},
        {"none then, none now", nullptr, [] {}, DiskState::Unchanged, nullptr},
        {"none then, one now", nullptr, rewrite("new\n"), DiskState::Changed, "new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have left a file or a folder; remove_all takes either and accepts a
        // missing path.
        std::filesystem::remove_all(path);
        if (c.before != nullptr) {
            write(c.before);
        }
        const doc::FileRead read = doc::read_file(path);
        EXPECT_EQ(read.present, c.before != nullptr);
        c.meanwhile();
        doc::FileRead now;
        EXPECT_EQ(doc::compare_with_disk(path, read, &now), c.state);
        if (c.now != nullptr) {
            EXPECT_EQ(now.bytes, c.now);
            EXPECT_EQ(now.error, "");
        } else {
            EXPECT_EQ(now.bytes, "");
        }
        // What a save wrote is what is on disk.
        std::filesystem::remove_all(path);
        // The record from written_file must match these bytes on disk, or the editor's own save
        // would look like a change from outside.
        write("saved\n");
        EXPECT_EQ(doc::compare_with_disk(path, doc::written_file(path, "saved\n")),
                  DiskState::Unchanged);
    }
}

TEST(MapText, TextHoldsNoNulNorControlBytes) {
    struct Case {
        const char* name;
        // A std::string and not a pointer, so that the rows with NUL bytes keep their full length.
        std::string bytes;
        const char* fault;
        long line;
    };
    const std::vector<Case> cases = {
        {"a map", ROOM, "", 0},
        {"carriage returns, tabs, a form feed", "[SECTOR]\r\n1\t0 4 0 3\f\r\n", "", 0},
        {"UTF-8 and Latin-1 comments", "# caf\xc3\xa9\n# caf\xe9\n", "", 0},
        {"nothing", "", "", 0},
        {"a NUL in line 3", std::string("a\nb\nc\0d\n", 8),
         "not a text file: line 3 holds a NUL byte", 3},
        {"a PNG", PNG_START, "not a text file: line 2 holds the control byte 0x1A", 2},
        {"an escape", "# \x1b[1mbold\n", "not a text file: line 1 holds the control byte 0x1B", 1},
        {"a DEL", "a\n\x7f", "not a text file: line 2 holds the control byte 0x7F", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no row expects, so text_fault must also set the line to 0 when it
        // finds no fault.
        long line = -1;
        EXPECT_EQ(doc::text_fault(c.bytes, line), c.fault);
        EXPECT_EQ(line, c.line);
    }
}

TEST_F(EditorMapFile, OpensMapsAndRefusesWhatIsNoMap) {
    // Opening a FIFO to read normally waits for a writer, so a hang here means it was opened
    // before its type was checked.
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
    // The device never reaches an end of file. The link is followed: the reason names the link's
    // path but the target's type.
    ASSERT_EQ(symlink("/dev/zero", at("zero").c_str()), 0);
    std::filesystem::create_directory(at("adir"));
    write_at(at("k.png"), PNG_START);
    // The record stops after four numbers, leaving out the fifth, the ceiling height.
    write_at(at("bad.txt"), "[SECTOR]\n1 0 4 0\n");
    write_at(at("room.txt"), ROOM);
    write_at(at("file"), "");
    struct Case {
        const char* name;
        std::string path;
        MapFile::Kind kind;
        // Not only for refusals: a new file whose folder is missing stays New and carries a reason
        // as well.
        std::string reason;
        std::size_t diagnostics;
    };
    const std::string f = folder.string();
    const std::vector<Case> cases = {
        {"a map", at("room.txt"), MapFile::Kind::Map, "", 0},
        {"a new file", at("new.txt"), MapFile::Kind::New, "", 0},
        {"a new file in a missing folder", f + "/gone/new.txt", MapFile::Kind::New,
         "the folder " + f + "/gone does not exist", 0},
        {"a new file under a file", f + "/file/new.txt", MapFile::Kind::New,
         f + "/file is not a folder", 0},
        {"a folder", at("adir"), MapFile::Kind::Refused,
         "cannot read " + f + "/adir: Is a directory", 0},
        {"a FIFO", at("fifo"), MapFile::Kind::Refused,
         "cannot read " + f + "/fifo: a FIFO, not a regular file", 0},
        {"a link to /dev/zero", at("zero"), MapFile::Kind::Refused,
         "cannot read " + f + "/zero: a character device, not a regular file", 0},
        {"a PNG", at("k.png"), MapFile::Kind::Refused,
         f + "/k.png:2: error: not a text file: line 2 holds the control byte 0x1A", 1},
        {"a map the viewer refuses", at("bad.txt"), MapFile::Kind::Refused,
         f + "/bad.txt:2: error: sector record: ceiling_height is missing or not a number", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MapFile opened = doc::open_map_file(c.path);
        EXPECT_EQ(opened.kind, c.kind);
        EXPECT_EQ(opened.reason, c.reason);
        EXPECT_EQ(opened.diagnostics.size(), c.diagnostics);
        EXPECT_EQ(opened.document.sectors.size(), c.kind == MapFile::Kind::Map ? 1u : 0u);
        // Only the map row is held to ROOM; for the others the expected value is the bytes
        // themselves.
        EXPECT_EQ(opened.read.bytes, c.kind == MapFile::Kind::Map ? ROOM : opened.read.bytes);
    }
    // What a refused map's problems say.
    const MapFile png = doc::open_map_file(at("k.png"));
    // Stops the test before the indexing below if the list is empty.
    ASSERT_EQ(png.diagnostics.size(), 1u);
    EXPECT_EQ(png.diagnostics[0].line, 2);
    // The text alone, without the path, line and "error:" that the reason puts before it.
    EXPECT_EQ(png.diagnostics[0].text, "not a text file: line 2 holds the control byte 0x1A");
}

TEST_F(EditorMapFile, OffersARecoveryFileNewerThanTheMapWithWhatItHolds) {
    // The expected details spell out clock times, which would otherwise shift with the machine's
    // time zone.
    setenv("TZ", "UTC", 1);
    tzset();
    constexpr std::time_t MAP_TIME = 1700000000;      // 2023-11-14 22:13:20
    constexpr std::time_t RECOVERY_TIME = 1700000100; // 100 s later
    const std::string recovery = path + ".recovery";
    struct Case {
        const char* name;
        std::function<void()> make; // the recovery file
        bool map_saved;             // a map file exists (or the map is new)
        Recovery::Kind kind;
        // Filled for an Offer only, as the reason below is for Unusable only; None leaves both
        // empty.
        std::vector<std::string> details;
        std::string reason;
    };
    // The default time equals RECOVERY_TIME and gives the 22:15:00 in the expected details, so
    // change them together.
    const auto file = [&](std::string bytes, std::time_t time = 1700000100) {
        return [this, &recovery, bytes, time] {
            write_at(recovery, bytes);
            // Must follow the write, which stamps the current time and would make the row 5
            // seconds older than the map look newer.
            set_time(recovery, time);
        };
    };
    const std::vector<Case> cases = {
        {"none", [] {}, true, Recovery::Kind::None, {}, ""},
        {"older than the map", file(TWO_ROOMS, MAP_TIME - 5), true, Recovery::Kind::None, {}, ""},
        {"newer, holding a map",
         file(TWO_ROOMS),
         true,
         Recovery::Kind::Offer,
         {"Written 2023-11-14 22:15:00, after the map's last change at 2023-11-14 22:13:20.",
          "It holds 2 sectors and 8 walls; the map holds 1 sector and 4 walls."},
         ""},
        {"for a new map",
         file(ROOM),
         false,
         Recovery::Kind::Offer,
         {"Written 2023-11-14 22:15:00; the map has not been saved yet.",
          "It holds 1 sector and 4 walls; the map is new."},
         ""},
        {"empty", file(""), true, Recovery::Kind::Unusable, {}, recovery + " is empty"},
        {"not text",
         file(PNG_START),
         true,
         Recovery::Kind::Unusable,
         {},
         recovery + ":2: error: not a text file: line 2 holds the control byte 0x1A"},
        {"no map the viewer loads",
         file("[SECTOR]\n1 0 4 0\n"),
         true,
         Recovery::Kind::Unusable,
         {},
         recovery + ":2: error: sector record: ceiling_height is missing or not a number"},
        {"a FIFO",
         [&] {
             ASSERT_EQ(mkfifo(recovery.c_str(), 0600), 0);
             // Sets the time through the path, without opening the FIFO.
             set_time(recovery, RECOVERY_TIME);
         },
         true,
         Recovery::Kind::Unusable,
         {},
         "cannot read " + recovery + ": a FIFO, not a regular file"},
        {"a folder",
         [&] {
             std::filesystem::create_directory(recovery);
             set_time(recovery, RECOVERY_TIME);
         },
         true,
         Recovery::Kind::Unusable,
         {},
         "cannot read " + recovery + ": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(recovery);
        std::filesystem::remove_all(path);
        if (c.map_saved) {
            write(ROOM);
            set_time(path, MAP_TIME);
        }
        c.make();
        // Opened once the map's time is set: find_recovery is not given the map's path, so the
        // time it compares comes from this read. With no map file, the recovery file is offered
        // without a comparison.
        const MapFile map = doc::open_map_file(path);
        const Recovery found = doc::find_recovery(recovery, map.read, map.document);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(found.details, c.details);
        EXPECT_EQ(found.reason, c.reason);
        // An offer carries the recovered document: TWO_ROOMS beside a saved map, ROOM for a new
        // one. Otherwise it stays empty.
        EXPECT_EQ(found.document.sectors.size(),
                  c.kind == Recovery::Kind::Offer ? (c.map_saved ? 2u : 1u) : 0u);
    }
}

} // namespace
