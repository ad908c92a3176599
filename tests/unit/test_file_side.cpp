// The editor's file side without a window: a file another program changed,
// files that are no map, folders, the recovery file's offer and a signal's
// last write. Each case opens a map, works on it, and answers the question
// the file side asks as a dialog would.
#include "scratch_file.h"

#include "document/operations.h"
#include "editor/file_side.h"
#include "editor/question_keys.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

using Question = FileSide::Question;
using Changed = FileSide::ChangedAnswer;

// A square from 0,0 to 2,2: the sector record gives number 1, first wall 0, 4 walls, floor 0 and
// ceiling 3, and each wall starts where the one before it ends. It is spelled as the editor writes
// it, so tests can compare whole files byte for byte.
const std::string ROOM =
    "[SECTOR]\n1 0 4 0 3\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";
// The same room with one comment line more: the map's shape is equal and only the bytes differ.
// That is enough to count as a change, and since the document keeps comment lines, a reload must
// write back exactly this text.
const std::string THEIRS = "# rewritten by another program\n" + ROOM;

// Reads the whole file in binary, so no byte is translated. A file that is missing or cannot be
// opened gives an empty string rather than a failure, so a comparison with non-empty text fails in
// that case too.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One session and one file side serve a whole test, and the table tests run round after round on
// them. Each round therefore has to bring map.txt, the open path and the session back to a known
// state, which openAndDraw does.
class FileSideTest : public ScratchFile {
  protected:
    // Opens map.txt holding ROOM and draws a second room: unsaved work.
    void openAndDraw() {
        // The file is written before it is opened, so ROOM is what the file side remembers as
        // read. A test that writes map.txt after this call plays the other program.
        write(ROOM);
        files.open(path);
        // An assertion here leaves only this helper, not the calling test, which runs on with its
        // failure recorded. It also catches an offer, such as one for a recovery file, that would
        // stand in the way of the questions under test.
        ASSERT_EQ(files.question(), Question::None);
        // The new room spans x from 2 to 4 and shares the edge from 2,0 to 2,2 with ROOM. It goes
        // through session.run, so it becomes a step that can be undone and marks the session as
        // edited.
        ASSERT_TRUE(session.run([](doc::Document& d, doc::Selection&) {
            return doc::draw_sector(d, {{2, 0}, {4, 0}, {4, 2}, {2, 2}});
        }));
        // Taken after the drawing: these are the bytes a save must put on disk, while map.txt
        // still holds ROOM.
        ours = doc::write_document(session.document());
    }
    std::string at(const char* name) const { return (folder / name).string(); }

    // Declared before files, which is built on it: members are constructed in this order and
    // destroyed in reverse, so the session outlives the file side that uses it.
    Session session;
    FileSide files{session};
    std::string ours; // the author's map as saved
};

// Each case starts from the same conflict, unsaved work here and other bytes on disk, and gives
// one answer. The table then tells which side's bytes map.txt ends with, whether work is still
// unsaved and how the status line begins.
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
             // Save As only leads on to the path question, so the save is complete after
             // answerPath. The map then belongs to mine.txt, and map.txt keeps the other program's
             // bytes.
             files.answerChanged(Changed::SaveAs);
             ASSERT_EQ(files.question(), Question::SaveAs);
             files.answerPath(at("mine.txt"));
             EXPECT_EQ(contents(at("mine.txt")), ours);
             EXPECT_EQ(files.path(), at("mine.txt"));
         },
         "theirs", false, "Saved "},
        {"reload: one step, undone to the author's work, which then saves without asking",
         [this] {
             // Reload replaces the document in one undoable step and leaves nothing unsaved.
             // Undoing it brings back the drawn room as unsaved work, and the save that follows
             // asks nothing, because the reload made THEIRS the known content of the file.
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
        // Must come after openAndDraw: only bytes that differ from those read at opening raise the
        // question on the save below.
        write(THEIRS);
        files.save();
        ASSERT_EQ(files.question(), Question::Changed);
        EXPECT_EQ(files.questionText().at(0),
                  path + " was changed by another program since it was read, and the map here "
                         "has unsaved changes.");
        // Asking must not write: until an answer is given, the file still holds the other
        // program's bytes.
        EXPECT_EQ(contents(path), THEIRS);
        c.answer();
        EXPECT_EQ(files.question(), Question::None);
        EXPECT_EQ(contents(path), std::string(c.file) == "ours" ? ours : THEIRS);
        EXPECT_EQ(session.edited(), c.edited);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the status line begins with the expected words.
        EXPECT_EQ(session.statusText().rfind(c.status, 0), 0u) << session.statusText();
    }
}

// The question says what the other program changed, in diff's words: three
// lines at most.
TEST_F(FileSideTest, TheChangedQuestionSaysWhatChanged) {
    // ROOM with only the floor height changed, from 0 to 0.5, so exactly one difference is to be
    // named.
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
        // Nothing is drawn here: the question comes up through checkDisk even when the map has no
        // unsaved changes.
        write(ROOM);
        files.open(path);
        write(c.disk);
        files.checkDisk();
        ASSERT_EQ(files.question(), Question::Changed);
        std::vector<std::string> text = files.questionText();
        // Guards the range below, which drops the first and the last line; with fewer than two
        // lines its begin would lie past its end.
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(text.begin() + 1, text.end() - 1), c.lines);
        // Closes the question, so that the next round opens the map with none pending.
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
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the file side looks at the path.
        std::ofstream(other, std::ios::binary) << THEIRS;
        files.saveAs();
        files.answerPath(other);
        ASSERT_EQ(files.question(), Question::Replace);
        EXPECT_EQ(files.questionText().at(0),
                  other + " already exists, and this editor has not read it.");
        // Naming the path has written nothing yet; only the answer below may replace the file.
        EXPECT_EQ(contents(other), THEIRS);
        files.answerReplace(c.replace);
        EXPECT_EQ(files.question(), Question::None);
        EXPECT_EQ(contents(other), std::string(c.other) == "ours" ? ours : THEIRS);
        // The map moves to the new path only if the replacement went through. After a cancel it
        // still belongs to map.txt, so a later plain save goes there.
        EXPECT_EQ(files.path(), c.replace ? other : path);
        EXPECT_EQ(session.statusText().rfind(c.status, 0), 0u) << session.statusText();
        std::filesystem::remove(other);
    }
    // The map's own path exists as well, but its content is what the editor read, so Save As
    // writes it without the Replace question.
    openAndDraw();
    files.saveAs();
    files.answerPath(path);
    EXPECT_EQ(files.question(), Question::None);
    EXPECT_EQ(contents(path), ours);
}

// The question depends on the file's bytes, not on its time or on its having been there all along.
// Each case does something to map.txt between the opening and the save that leaves no foreign
// bytes to lose.
TEST_F(FileSideTest, WhatDoesNotChangeTheBytesSavesWithoutAQuestion) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    // "touched" sets the file's time to the clock's epoch and leaves the content alone. "removed"
    // leaves nothing to overwrite, so the save creates the file again.
    const std::vector<Case> cases = {
        {"nothing", [] {}},
        {"touched", [this] { std::filesystem::last_write_time(path, {}); }},
        {"removed", [this] { std::filesystem::remove(path); }},
        {"saved before, then left alone",
         [this] {
             // The editor's own write must become the known content. If the file side still
             // compared with the bytes read at opening, the second save would take its own first
             // save for another program's change.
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

// checkDisk stands for the window gaining focus. It asks once for each new content on disk, so
// that coming back to the window does not repeat a question already dismissed, while a save over
// that content asks every time it is tried here.
TEST_F(FileSideTest, TheFocusAsksOnceForEachChangeOnDisk) {
    openAndDraw();
    // Unsaved work alone is no reason to ask: the disk still holds what was read.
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
    // Content that differs both from what was read and from what was dismissed, so it counts as a
    // new change and is asked about again.
    write(THEIRS + "# and again\n");
    files.checkDisk();
    EXPECT_EQ(files.question(), Question::Changed);
    files.dismiss();
    // A removed file leaves nothing to choose between, so it is told in the status line and raises
    // no question.
    std::filesystem::remove(path);
    files.checkDisk();
    EXPECT_EQ(files.question(), Question::None);
    EXPECT_EQ(session.statusText(),
              path + " was removed by another program; a save writes it again.");

    // A new map's file that another program wrote meanwhile is asked about too.
    files.open(at("new.txt"));
    // The path did not exist when it was opened, so the known state is "no file". Any bytes that
    // turn up there are another program's, and the headline says "written" instead of "changed".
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
    // Save as the answer to closing runs into the changed file, so a second question follows and
    // quit stays false. The wish to close is remembered meanwhile: once SaveOver has written the
    // file, quit becomes true with no further request.
    files.answer(FileSide::Answer::Save);
    ASSERT_EQ(files.question(), Question::Changed);
    EXPECT_FALSE(files.quit());
    files.answerChanged(Changed::SaveOver);
    EXPECT_TRUE(files.quit());
    EXPECT_EQ(contents(path), ours);
}

// Opening something that cannot be a map still leaves the editor usable: one can draw, but a plain
// save to that path is refused and the work stays unsaved. The disk is compared after all the
// cases to show that none of the saves touched it.
TEST_F(FileSideTest, WhatIsNoMapIsRefusedAndNeverSavedOver) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    std::ofstream(at("k.png"), std::ios::binary) << png;
    std::filesystem::create_directory(at("adir"));
    const std::string f = folder.string();
    struct Case {
        const char* name;
        std::string path;
        // Tells a path whose content was rejected from one that merely cannot be saved to. The
        // missing folder gives a new map, not a refused one, yet its status line is still marked
        // as a refusal.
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
    // The refused save must not create the missing folder on its way.
    EXPECT_FALSE(std::filesystem::exists(at("gone")));

    // Another map opened from the dialog: a folder is refused there, and the
    // map shown stays.
    files.open(at("k.png"));
    // Choosing a path in the dialog differs from opening it directly: above, the folder became the
    // current path, while here the current map and its path stay.
    files.openAnother();
    files.answerPath(at("adir"));
    EXPECT_EQ(session.statusText(), "Not opened: cannot read " + f + "/adir: Is a directory.");
    EXPECT_EQ(files.path(), at("k.png"));
}

TEST_F(FileSideTest, TheRecoveryOfferSaysWhatItHolds) {
    const std::string recovery = path + ".recovery";
    write(ROOM);
    // Puts the map an hour into the past, so the recovery file written next is clearly newer,
    // whatever the resolution of the file system's times.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(1));
    std::ofstream(recovery) << "";
    files.open(path);
    EXPECT_EQ(files.question(), Question::None);
    EXPECT_EQ(session.statusText(),
              "Opened " + path + ". The recovery file is not offered: " + recovery + " is empty.");

    // The extra header has no record under it: the bytes differ from the map's, while both sides
    // still count 1 sector and 4 walls.
    std::ofstream(recovery) << ROOM << "[SECTOR]\n";
    files.open(path);
    ASSERT_EQ(files.question(), Question::Recover);
    ASSERT_EQ(files.questionText().size(), 3u);
    EXPECT_EQ(files.questionText()[0], recovery + " holds unsaved work newer than the map.");
    EXPECT_EQ(files.questionText()[2],
              "It holds 1 sector and 4 walls; the map holds 1 sector and 4 walls.");
    // The recovered work enters the history as a step of its own and counts as unsaved, since
    // map.txt itself has not changed.
    files.answerRecover(FileSide::RecoverAnswer::Recover);
    EXPECT_TRUE(session.edited());
    EXPECT_EQ(session.history().steps().back().name, "recover unsaved work");
}

TEST_F(FileSideTest, ASignalWritesTheUnsavedWorkToTheRecoveryFile) {
    const std::string recovery = path + ".recovery";
    write(ROOM);
    files.open(path);
    // endBySignal returns the message and does not end the process, so the same file side can go
    // on. With nothing unsaved it leaves no recovery file behind.
    EXPECT_EQ(files.endBySignal(SIGTERM), "ended by signal 15 (Terminated); nothing was unsaved.");
    EXPECT_FALSE(std::filesystem::exists(recovery));
    openAndDraw();
    EXPECT_EQ(files.endBySignal(SIGHUP),
              "ended by signal 1 (Hangup); the unsaved work is in " + recovery + ".");
    EXPECT_EQ(contents(recovery), ours);
    // The signal's write goes to the recovery file alone; whether the work enters the map is left
    // to the offer at the next opening.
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
    // 246 + 9 = 255 bytes just fits and 247 + 9 = 256 does not. 255 is the longest name the map
    // itself can have, so saving it must still work.
    for (const Case c : {Case{246, true}, Case{247, false}, Case{255, false}}) {
        SCOPED_TRACE(c.name);
        // Four bytes of the length go to ".txt", the rest to the letter: 246 gives 242 letters and
        // the ending.
        const std::string map = (folder / (std::string(c.name - 4, 'm') + ".txt")).string();
        const std::string recovery = map + ".recovery";
        std::ofstream(map) << ROOM;
        // These hide the fixture's members of the same names, so each length starts with a fresh
        // session and its own clock for the recovery file.
        Session session;
        FileSide files{session};
        // Gives the file side its starting time, so that the tick at 31.0 comes 31 seconds later
        // and finds the recovery write due.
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
        // True for the names that are too long as well: the result says that a write was tried,
        // not that it succeeded. The outcome is in the status line and on disk.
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
        // With an error code, exists returns false for a name that is too long; the overload
        // without one would throw. For the 246-byte name the check shows that the save removed the
        // recovery file.
        std::error_code unused;
        EXPECT_FALSE(std::filesystem::exists(recovery, unused));
    }
}

// A second editor on the map, as another process would be: its own id, so
// that the lock the fixture's editor took is another's to it.
LockOwner anotherEditor() {
    // Both editors of a test live in one process, so their ids would otherwise be equal. Only the
    // process number is moved, for example from 4321 to 1004321, and the recovery file's name
    // follows it.
    LockOwner other = this_process();
    other.pid += 1000000;
    return other;
}

TEST(QuestionKeys, AChordWithCtrlAltOrSuperAnswersNoQuestion) {
    const int CTRL = plan::MOD_CONTROL, SHIFT = plan::MOD_SHIFT, ALT = plan::MOD_ALT,
              SUPER = plan::MOD_SUPER;
    // Shift appears here only together with another modifier, because Shift and a letter is a
    // valid answer, as checked below.
    const std::vector<int> chords = {CTRL,        ALT,        SUPER,        CTRL | SHIFT,
                                     ALT | SHIFT, CTRL | ALT, SUPER | SHIFT};
    for (Question q : {Question::Unsaved, Question::Recover, Question::Changed, Question::Replace,
                       Question::Locked}) {
        SCOPED_TRACE(int(q));
        const std::vector<QuestionChoice>& choices = question_choices(q);
        ASSERT_GE(choices.size(), 2u);
        const int last = int(choices.size()) - 1;
        // The last choice has no letter of its own. It is the one Escape and Enter pick, so the
        // order of the choices carries meaning: the answer that loses nothing must stay last.
        EXPECT_EQ(choices.back().letter, EditorKey::None);
        // Walks the whole alphabet, including letters that do answer when pressed alone; it relies
        // on the keys A to Z having consecutive values.
        for (int k = int(EditorKey::A); k <= int(EditorKey::Z); ++k) {
            const auto key = static_cast<EditorKey>(k);
            for (int mods : chords) {
                EXPECT_EQ(question_pick(q, key, mods), -1) << "letter " << k << " mods " << mods;
            }
        }
        for (int mods : {0, SHIFT, CTRL, ALT, SUPER}) {
            EXPECT_EQ(question_pick(q, EditorKey::Escape, mods), last);
            EXPECT_EQ(question_pick(q, EditorKey::Enter, mods), last);
        }
        // Leaves out the last choice, which has no letter. The position of a choice in the list is
        // also the number question_pick returns for it.
        for (std::size_t i = 0; i + 1 < choices.size(); ++i) {
            EXPECT_EQ(question_pick(q, choices[i].letter, 0), int(i)) << choices[i].label;
            EXPECT_EQ(question_pick(q, choices[i].letter, SHIFT), int(i)) << choices[i].label;
        }
    }
    EXPECT_EQ(question_pick(Question::SaveAs, EditorKey::Escape, 0), -1); // the browser's own
}

// Each question, with every chord of Ctrl and a letter, then Escape or
// Enter: nothing is written, nothing is lost, the editor does not end.
TEST_F(FileSideTest, EscapeAndEnterLoseNothingInEveryQuestion) {
    struct Case {
        const char* name;
        Question question;
        std::function<void()> ask;
    };
    const std::vector<Case> cases = {
        {"unsaved changes on closing", Question::Unsaved, [this] { files.requestClose(); }},
        {"unsaved changes on a new map", Question::Unsaved, [this] { files.newMap(); }},
        {"changed by another program", Question::Changed,
         [this] {
             write(THEIRS);
             files.save();
         }},
        {"replace another file", Question::Replace,
         [this] {
             std::ofstream(at("other.txt")) << THEIRS;
             files.saveAs();
             files.answerPath(at("other.txt"));
         }},
    };
    for (const Case& c : cases) {
        for (EditorKey last : {EditorKey::Escape, EditorKey::Enter}) {
            SCOPED_TRACE(std::string(c.name) + (last == EditorKey::Enter ? ", Enter" : ", Escape"));
            // Takes away the file of an earlier round; removing one that does not exist is no
            // error.
            std::filesystem::remove(at("other.txt"));
            openAndDraw();
            c.ask();
            ASSERT_EQ(files.question(), c.question);
            // Read after asking, since one of the cases rewrites map.txt as part of raising its
            // question; the answer is to be compared with that state.
            const std::string before = contents(path);
            for (int k = int(EditorKey::A); k <= int(EditorKey::Z); ++k) {
                // Each of these chords picks -1, which answer_question must take as no answer: the
                // question has to be open still after all 26.
                answer_question(files, c.question,
                                question_pick(c.question, EditorKey(k), plan::MOD_CONTROL));
            }
            ASSERT_EQ(files.question(), c.question);
            answer_question(files, c.question, question_pick(c.question, last, 0));
            EXPECT_EQ(files.question(), Question::None);
            EXPECT_EQ(contents(path), before);
            EXPECT_TRUE(session.edited());
            EXPECT_FALSE(files.quit());
            if (c.question == Question::Replace) {
                EXPECT_EQ(contents(at("other.txt")), THEIRS);
            }
        }
    }
}

TEST_F(FileSideTest, ASecondEditorOnTheMapIsToldWhoEditsItAndOffersReadOnly) {
    write(ROOM);
    files.open(path);
    const std::string lock = path + ".lock";
    // Opening the map wrote the lock beside it. What it holds is kept in held, since the process
    // number and the time are needed for the messages below and for the forged lock at the end.
    LockOwner held;
    ASSERT_TRUE(read_lock_text(contents(lock), held)) << contents(lock);
    EXPECT_EQ(held.pid, long(::getpid()));
    EXPECT_TRUE(lock_alive(held));

    // Read-only goes first on purpose: it expects map.txt to hold ROOM still, while the "anyway"
    // round saves its drawing over it.
    for (bool anyway : {false, true}) {
        SCOPED_TRACE(anyway ? "anyway" : "read-only");
        Session second;
        const LockOwner me = anotherEditor();
        FileSide other(second, me);
        other.open(path);
        ASSERT_EQ(other.question(), Question::Locked);
        EXPECT_EQ(other.questionText().at(0),
                  path + " is open in another sectoredit, process " + std::to_string(::getpid()) +
                      ", since " + doc::local_time_text(held.since * 1000000000LL) + ".");
        // The map counts as read-only while the question is still open, before any answer has been
        // given.
        EXPECT_EQ(other.title(), "map.txt (read-only) - sectoredit");
        answer_question(
            other, Question::Locked,
            question_pick(Question::Locked, anyway ? EditorKey::E : EditorKey::Enter, 0));
        ASSERT_EQ(other.question(), Question::None);
        EXPECT_EQ(other.readOnly(), !anyway);
        // Read-only forbids saving to the path, not editing: the room can be drawn and then kept
        // through Save As.
        ASSERT_TRUE(second.run([](doc::Document& d, doc::Selection&) {
            return doc::draw_sector(d, {{2, 0}, {4, 0}, {4, 2}, {2, 2}});
        }));
        // Its recovery file is its own, beside the first editor's.
        const std::string recovery = path + "." + std::to_string(me.pid) + ".recovery";
        EXPECT_EQ(other.recoveryPath(), recovery);
        EXPECT_EQ(files.recoveryPath(), path + ".recovery");
        // The first tick sets the start and is expected to return false, so that the second one
        // runs, 31 seconds later. A read-only editor writes no recovery file, so both are false
        // there.
        EXPECT_EQ(other.tick(0.0) || other.tick(31.0), anyway);
        EXPECT_EQ(std::filesystem::exists(recovery), anyway);
        other.save();
        if (anyway) {
            EXPECT_EQ(second.statusText(), "Saved " + path + ".");
        } else {
            EXPECT_EQ(second.statusText(), "Not saved: " + path +
                                               " is open read-only, since another sectoredit " +
                                               "(process " + std::to_string(::getpid()) +
                                               ") edits it; Save As writes elsewhere.");
            EXPECT_EQ(other.title(), "map.txt * (read-only) - sectoredit");
            EXPECT_EQ(contents(path), ROOM);
        }
        // The first editor's lock stays.
        EXPECT_TRUE(std::filesystem::exists(lock));
    }

    // A lock whose process is gone is taken over, and said so.
    files.open(at("second.txt"));
    EXPECT_FALSE(std::filesystem::exists(lock));
    LockOwner gone = held;
    // A number above any that Linux hands out, so no running process can have it and the lock
    // counts as left behind.
    gone.pid = 999999999;
    std::ofstream(lock) << lock_text(gone);
    files.open(path);
    EXPECT_EQ(files.question(), Question::None);
    EXPECT_EQ(session.statusText(), "Opened " + path + ". Took over " + lock +
                                        ", left by process 999999999, which no longer runs.");
    // Taking over rewrites the lock with this process's number, so a third editor would be told of
    // the right owner.
    ASSERT_TRUE(read_lock_text(contents(lock), held));
    EXPECT_EQ(held.pid, long(::getpid()));
    std::filesystem::remove(path + ".recovery");
}

TEST_F(FileSideTest, EachEditorsWorkHasARecoveryFileOfItsOwn) {
    // Two untitled editors in one folder: each names its own, by its whole path.
    const std::string cwd = std::filesystem::current_path().string();
    Session second;
    const LockOwner me = anotherEditor();
    FileSide other(second, me);
    files.open("");
    other.open("");
    EXPECT_EQ(files.recoveryPath(),
              cwd + "/untitled.txt." + std::to_string(::getpid()) + ".recovery");
    EXPECT_EQ(other.recoveryPath(), cwd + "/untitled.txt." + std::to_string(me.pid) + ".recovery");

    // One left by an editor that no longer runs is offered to the next.
    write(ROOM);
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(1));
    const std::string left = path + ".999999999.recovery";
    // Adds a second sector record to the room, so the left file's content differs from the map's.
    std::ofstream(left) << ROOM << ROOM.substr(0, ROOM.find("[WALL]"));
    files.open(path);
    ASSERT_EQ(files.question(), Question::Recover);
    EXPECT_EQ(files.questionText().at(0), left + " holds unsaved work newer than the map.");
    // Discard deletes the offered file at once, unlike a dismissed offer, which keeps it.
    files.answerRecover(FileSide::RecoverAnswer::Discard);
    EXPECT_FALSE(std::filesystem::exists(left));
}

TEST_F(FileSideTest, ADeclinedRecoveryStaysUntilTheMapIsSaved) {
    const std::string recovery = path + ".recovery";
    write(ROOM);
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(1));
    // The extra line tells the earlier run's work from both the map and the room drawn below, so
    // an overwrite would show.
    const std::string kept = ROOM + "# the work of an earlier run\n";
    std::ofstream(recovery) << kept;
    files.tick(0.0);
    files.open(path);
    ASSERT_EQ(files.question(), Question::Recover);
    // Escape goes the way of a key press in the dialog and picks the last choice, which keeps the
    // file.
    answer_question(files, Question::Recover,
                    question_pick(Question::Recover, EditorKey::Escape, 0));
    EXPECT_EQ(session.statusText(), recovery + " is kept until the map is saved.");
    ASSERT_TRUE(session.run([](doc::Document& d, doc::Selection&) {
        return doc::draw_sector(d, {{2, 0}, {4, 0}, {4, 2}, {2, 2}});
    }));
    EXPECT_TRUE(files.tick(31.0));
    // The declined file still holds work nobody has taken, so this run's recovery goes to another
    // name instead of over it.
    EXPECT_EQ(contents(recovery), kept);
    EXPECT_NE(files.recoveryPath(), recovery);
    // Closing without saving keeps it too.
    files.requestClose();
    files.answer(FileSide::Answer::Discard);
    EXPECT_TRUE(files.quit());
    EXPECT_EQ(contents(recovery), kept);
    // Discarding on closing removes the recovery file of this run only; the earlier run's file was
    // never given up.
    EXPECT_FALSE(std::filesystem::exists(files.recoveryPath()));

    // Declined again, then the map saved: it goes.
    files.open(path);
    ASSERT_EQ(files.question(), Question::Recover);
    // Dismissing has the same effect as Escape above: the file stays for now, and the save below
    // ends its life.
    files.dismiss();
    ASSERT_TRUE(session.run([](doc::Document& d, doc::Selection&) {
        return doc::draw_sector(d, {{2, 0}, {4, 0}, {4, 2}, {2, 2}});
    }));
    files.save();
    EXPECT_FALSE(std::filesystem::exists(recovery));
}

TEST_F(FileSideTest, ARecoveryFileThatIsALinkToNoMapIsReported) {
    write(ROOM);
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(1));
    const std::string recovery = path + ".recovery";
    std::ofstream(at("passwd")) << "root:x:0:0:root:/root:/bin/bash\n";
    // The link is followed, so it is the target's text that is judged: it has no section line,
    // hence no offer. The status line gives the reason without quoting the text.
    std::filesystem::create_symlink(at("passwd"), recovery);
    files.open(path);
    EXPECT_EQ(files.question(), Question::None);
    EXPECT_EQ(session.statusText(), "Opened " + path + ". The recovery file is not offered: " +
                                        recovery + " holds no map (no [SECTOR] or [WALL] line).");
}

} // namespace
