// The editor's file side without a window: a file another program changed,
// files that are no map, folders, the recovery file's offer and a signal's
// last write. Each case opens a map, works on it, and answers the question
// the file side asks as a dialog would.
#include "scratch_file.h"

#include "document/operations.h"
#include "editor/file_side.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using Question = FileSide::Question;
using Changed = FileSide::ChangedAnswer;

const std::string ROOM =
    "[SECTOR]\n1 0 4 0 3\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";
const std::string THEIRS = "# rewritten by another program\n" + ROOM;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class FileSideTest : public ScratchFile {
  protected:
    // Opens map.txt holding ROOM and draws a second room: unsaved work.
    void openAndDraw() {
        write(ROOM);
        files.open(path);
        ASSERT_EQ(files.question(), Question::None);
        ASSERT_TRUE(session.run([](doc::Document& d, doc::Selection&) {
            return doc::draw_sector(d, {{2, 0}, {4, 0}, {4, 2}, {2, 2}});
        }));
        ours = doc::write_document(session.document());
    }
    std::string at(const char* name) const { return (folder / name).string(); }

    Session session;
    FileSide files{session};
    std::string ours; // the author's map as saved
};

TEST_F(FileSideTest, ASaveOverAFileAnotherProgramChangedAsksFirst) {
    struct Case {
        const char* name;
        std::function<void()> answer;
        const char* file;   // what map.txt holds afterwards: "ours" or "theirs"
        bool edited;        // unsaved changes afterwards
        const char* status; // the status line afterwards, from its start
    };
    const std::vector<Case> cases = {
        {"save over it", [this] { files.answerChanged(Changed::SaveOver); }, "ours", false,
         "Saved "},
        {"cancel", [this] { files.answerChanged(Changed::Cancel); }, "theirs", true, "Not saved: "},
        {"a dismissed dialog is a cancel", [this] { files.dismiss(); }, "theirs", true,
         "Not saved: "},
        {"save as",
         [this] {
             files.answerChanged(Changed::SaveAs);
             ASSERT_EQ(files.question(), Question::SaveAs);
             files.answerPath(at("mine.txt"));
             EXPECT_EQ(contents(at("mine.txt")), ours);
             EXPECT_EQ(files.path(), at("mine.txt"));
         },
         "theirs", false, "Saved "},
        {"reload: one step, undone to the author's work, which then saves without asking",
         [this] {
             files.answerChanged(Changed::Reload);
             EXPECT_EQ(doc::write_document(session.document()), THEIRS);
             EXPECT_FALSE(session.edited());
             EXPECT_EQ(files.title(), "map.txt - sectoredit");
             session.undo();
             EXPECT_EQ(doc::write_document(session.document()), ours);
             EXPECT_TRUE(session.edited());
             files.save();
             EXPECT_EQ(files.question(), Question::None);
         },
         "ours", false, "Saved "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openAndDraw();
        write(THEIRS);
        files.save();
        ASSERT_EQ(files.question(), Question::Changed);
        EXPECT_EQ(files.questionText().at(0),
                  path + " was changed by another program since it was read, and the map here "
                         "has unsaved changes.");
        EXPECT_EQ(contents(path), THEIRS);
        c.answer();
        EXPECT_EQ(files.question(), Question::None);
        EXPECT_EQ(contents(path), std::string(c.file) == "ours" ? ours : THEIRS);
        EXPECT_EQ(session.edited(), c.edited);
        EXPECT_EQ(session.statusText().rfind(c.status, 0), 0u) << session.statusText();
    }
}

// The question says what the other program changed, in diff's words: three
// lines at most.
TEST_F(FileSideTest, TheChangedQuestionSaysWhatChanged) {
    const std::string raised = "[SECTOR]\n1 0 4 0.5 3\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n"
                               "0 2 0 0 0\n";
    struct Case {
        const char* name;
        std::string disk;
        std::vector<std::string> lines; // between the headline and the question
    };
    const std::vector<Case> cases = {
        {"one change", raised, {"What changed: sector 1: floor 0 -> 0.5"}},
        {"four changes",
         "[SECTOR]\n7 0 4 0.5 2\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"
         "[SECTOR]\n2 4 4 0 3\n[WALL]\n5 5 7 5 0\n7 5 7 7 0\n7 7 5 7 0\n5 7 5 5 0\n",
         {"What changed: sector 1: floor 0 -> 0.5", "sector 1: ceiling 3 -> 2", "and 2 more"}},
        {"no map now", "[SECTOR]\n1 0 4 0\n",
         {"It holds no map the viewer loads now: " + path +
          ":2: error: sector record: ceiling_height is missing or not a number"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(ROOM);
        files.open(path);
        write(c.disk);
        files.checkDisk();
        ASSERT_EQ(files.question(), Question::Changed);
        std::vector<std::string> text = files.questionText();
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(text.begin() + 1, text.end() - 1), c.lines);
        files.answerChanged(Changed::Cancel);
    }
}

// Save As onto a file the editor never read asks before it writes over it;
// onto the map's own file it is a plain save.
TEST_F(FileSideTest, SaveAsOntoAnotherFileAsksBeforeReplacingIt) {
    struct Case {
        const char* name;
        bool replace;
        const char* other;  // what other.txt holds afterwards: "ours" or "theirs"
        const char* status; // the status line afterwards, from its start
    };
    const std::vector<Case> cases = {
        {"replace", true, "ours", "Saved "},
        {"cancel", false, "theirs", "Not saved: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openAndDraw();
        const std::string other = at("other.txt");
        std::ofstream(other, std::ios::binary) << THEIRS;
        files.saveAs();
        files.answerPath(other);
        ASSERT_EQ(files.question(), Question::Replace);
        EXPECT_EQ(files.questionText().at(0),
                  other + " already exists, and this editor has not read it.");
        EXPECT_EQ(contents(other), THEIRS);
        files.answerReplace(c.replace);
        EXPECT_EQ(files.question(), Question::None);
        EXPECT_EQ(contents(other), std::string(c.other) == "ours" ? ours : THEIRS);
        EXPECT_EQ(files.path(), c.replace ? other : path);
        EXPECT_EQ(session.statusText().rfind(c.status, 0), 0u) << session.statusText();
        std::filesystem::remove(other);
    }
    openAndDraw();
    files.saveAs();
    files.answerPath(path);
    EXPECT_EQ(files.question(), Question::None);
    EXPECT_EQ(contents(path), ours);
}

TEST_F(FileSideTest, WhatDoesNotChangeTheBytesSavesWithoutAQuestion) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}},
        {"touched", [this] { std::filesystem::last_write_time(path, {}); }},
        {"removed", [this] { std::filesystem::remove(path); }},
        {"saved before, then left alone",
         [this] {
             files.save();
             ASSERT_EQ(files.question(), Question::None);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openAndDraw();
        c.meanwhile();
        files.save();
        EXPECT_EQ(files.question(), Question::None);
        EXPECT_EQ(contents(path), ours);
        EXPECT_FALSE(session.edited());
    }
}

TEST_F(FileSideTest, TheFocusAsksOnceForEachChangeOnDisk) {
    openAndDraw();
    files.checkDisk();
    EXPECT_EQ(files.question(), Question::None);
    write(THEIRS);
    files.checkDisk();
    ASSERT_EQ(files.question(), Question::Changed);
    files.dismiss();
    EXPECT_EQ(session.statusText(),
              path + " stays as the other program left it; a save asks again.");
    files.checkDisk(); // the same bytes: asked already
    EXPECT_EQ(files.question(), Question::None);
    files.save(); // but a save asks again
    EXPECT_EQ(files.question(), Question::Changed);
    files.dismiss();
    write(THEIRS + "# and again\n");
    files.checkDisk();
    EXPECT_EQ(files.question(), Question::Changed);
    files.dismiss();
    std::filesystem::remove(path);
    files.checkDisk();
    EXPECT_EQ(files.question(), Question::None);
    EXPECT_EQ(session.statusText(),
              path + " was removed by another program; a save writes it again.");

    // A new map's file that another program wrote meanwhile is asked about too.
    files.open(at("new.txt"));
    std::ofstream(at("new.txt")) << THEIRS;
    files.checkDisk();
    ASSERT_EQ(files.question(), Question::Changed);
    EXPECT_EQ(files.questionText().at(0),
              at("new.txt") + " was written by another program since it was opened as a new map.");
    files.answerChanged(Changed::Reload);
    EXPECT_EQ(doc::write_document(session.document()), THEIRS);
    openAndDraw();

    // Closing asks about the unsaved work, then about the file: both are answered.
    write(THEIRS);
    files.requestClose();
    ASSERT_EQ(files.question(), Question::Unsaved);
    files.answer(FileSide::Answer::Save);
    ASSERT_EQ(files.question(), Question::Changed);
    EXPECT_FALSE(files.quit());
    files.answerChanged(Changed::SaveOver);
    EXPECT_TRUE(files.quit());
    EXPECT_EQ(contents(path), ours);
}

TEST_F(FileSideTest, WhatIsNoMapIsRefusedAndNeverSavedOver) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    std::ofstream(at("k.png"), std::ios::binary) << png;
    std::filesystem::create_directory(at("adir"));
    const std::string f = folder.string();
    struct Case {
        const char* name;
        std::string path;
        bool refused;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"a PNG", at("k.png"), true,
         f + "/k.png:2: error: not a text file: line 2 holds the control byte 0x1A (kept as it is: "
             "Save As writes elsewhere)"},
        {"a folder", at("adir"), true,
         "cannot read " + f + "/adir: Is a directory (kept as it is: Save As writes elsewhere)"},
        {"a new map in a missing folder", f + "/gone/k.txt", false,
         "New map: " + f + "/gone/k.txt cannot be saved: the folder " + f +
             "/gone does not exist; Save As writes elsewhere."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.open(c.path);
        EXPECT_EQ(files.refused(), c.refused);
        EXPECT_EQ(session.statusText(), c.status);
        EXPECT_TRUE(session.statusRefusal());
        ASSERT_TRUE(session.run([](doc::Document& d, doc::Selection&) {
            return doc::draw_sector(d, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
        }));
        files.save();
        EXPECT_EQ(session.statusText().rfind("Not saved: ", 0), 0u) << session.statusText();
        EXPECT_TRUE(session.edited());
    }
    EXPECT_EQ(contents(at("k.png")), png);
    EXPECT_TRUE(std::filesystem::is_empty(at("adir")));
    EXPECT_FALSE(std::filesystem::exists(at("gone")));

    // Another map opened from the dialog: a folder is refused there, and the
    // map shown stays.
    files.open(at("k.png"));
    files.openAnother();
    files.answerPath(at("adir"));
    EXPECT_EQ(session.statusText(), "Not opened: cannot read " + f + "/adir: Is a directory.");
    EXPECT_EQ(files.path(), at("k.png"));
}

TEST_F(FileSideTest, TheRecoveryOfferSaysWhatItHolds) {
    const std::string recovery = path + ".recovery";
    write(ROOM);
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(1));
    std::ofstream(recovery) << "";
    files.open(path);
    EXPECT_EQ(files.question(), Question::None);
    EXPECT_EQ(session.statusText(),
              "Opened " + path + ". The recovery file is not offered: " + recovery + " is empty.");

    std::ofstream(recovery) << ROOM << "[SECTOR]\n";
    files.open(path);
    ASSERT_EQ(files.question(), Question::Recover);
    ASSERT_EQ(files.questionText().size(), 3u);
    EXPECT_EQ(files.questionText()[0], recovery + " holds unsaved work newer than the map.");
    EXPECT_EQ(files.questionText()[2],
              "It holds 1 sector and 4 walls; the map holds 1 sector and 4 walls.");
    files.answerRecover(true);
    EXPECT_TRUE(session.edited());
    EXPECT_EQ(session.history().steps().back().name, "recover unsaved work");
}

TEST_F(FileSideTest, ASignalWritesTheUnsavedWorkToTheRecoveryFile) {
    const std::string recovery = path + ".recovery";
    write(ROOM);
    files.open(path);
    EXPECT_EQ(files.endBySignal(SIGTERM), "ended by signal 15 (Terminated); nothing was unsaved.");
    EXPECT_FALSE(std::filesystem::exists(recovery));
    openAndDraw();
    EXPECT_EQ(files.endBySignal(SIGHUP),
              "ended by signal 1 (Hangup); the unsaved work is in " + recovery + ".");
    EXPECT_EQ(contents(recovery), ours);
    EXPECT_EQ(contents(path), ROOM);
}

// A map named near the file system's 255-byte limit has no room for the 9
// bytes of ".recovery": the editor says so on opening, at each write it
// tries, and when a signal ends it, and the map itself still saves.
TEST_F(FileSideTest, ARecoveryFileWhoseNameIsTooLongIsToldInTheStatusLine) {
    struct Case {
        std::size_t name; // bytes of the map's file name
        bool kept;        // its recovery file can be written
    };
    for (const Case c : {Case{246, true}, Case{247, false}, Case{255, false}}) {
        SCOPED_TRACE(c.name);
        const std::string map = (folder / (std::string(c.name - 4, 'm') + ".txt")).string();
        const std::string recovery = map + ".recovery";
        std::ofstream(map) << ROOM;
        Session session;
        FileSide files{session};
        files.tick(0.0);
        files.open(map);
        EXPECT_EQ(session.statusText(), "Opened " + map + "." +
                                            (c.kept ? ""
                                                    : " No recovery file can be kept for it: " +
                                                          recovery + ": File name too long."));
        EXPECT_EQ(session.statusRefusal(), !c.kept);
        ASSERT_TRUE(session.run([](doc::Document& d, doc::Selection&) {
            return doc::draw_sector(d, {{2, 0}, {4, 0}, {4, 2}, {2, 2}});
        }));
        EXPECT_TRUE(files.tick(31.0));
        if (c.kept) {
            EXPECT_EQ(contents(recovery), doc::write_document(session.document()));
            EXPECT_EQ(files.endBySignal(SIGTERM),
                      "ended by signal 15 (Terminated); the unsaved work is in " + recovery + ".");
        } else {
            EXPECT_EQ(session.statusText(),
                      "The recovery file could not be written: cannot write " + recovery +
                          ": File name too long");
            EXPECT_TRUE(session.statusRefusal());
            EXPECT_EQ(files.endBySignal(SIGTERM),
                      "ended by signal 15 (Terminated); the unsaved work could not be kept.");
        }
        files.save();
        EXPECT_EQ(session.statusText(), "Saved " + map + ".");
        EXPECT_FALSE(session.edited());
        std::error_code unused;
        EXPECT_FALSE(std::filesystem::exists(recovery, unused));
    }
}

} // namespace
