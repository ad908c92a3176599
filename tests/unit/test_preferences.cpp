// What the editor keeps between runs: where the file is, what it holds read
// back, a damaged or unreadable file ignored with the reason, the atomic
// write, and the recent files as the file side keeps them.
#include "scratch_file.h"

#include "document/operations.h"
#include "editor/file_side.h"
#include "editor/preferences.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The wall lines chain end to start, (0,0) to (2,0) to (2,2) to (0,2) and back, which closes a
// square room of side 2.
const std::string ROOM =
    "[SECTOR]\n1 0 4 0 3\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";
const std::string HEADER = "# sectoredit preferences 1\n";

// Reads in binary so that the bytes compare as they are on disk. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(PreferencesPath, FollowsXdgConfigHomeElseHome) {
    struct Case {
        const char* config;
        const char* home;
        const char* path;
    };
    // A null stands for an unset variable. An empty or relative config value falls back to the
    // home folder's .config, and a home that is relative too leaves an empty path, which
    // save_preferences refuses.
    const std::vector<Case> cases = {
        {"/cfg", "/home/a", "/cfg/sectoredit/preferences"},
        {nullptr, "/home/a", "/home/a/.config/sectoredit/preferences"},
        {"", "/home/a", "/home/a/.config/sectoredit/preferences"},
        {"relative/cfg", "/home/a", "/home/a/.config/sectoredit/preferences"},
        {nullptr, nullptr, ""},
        {"relative", "also-relative", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(preferences_path(c.config, c.home), c.path)
            << (c.config ? c.config : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(Preferences, ComeBackAsWritten) {
    Preferences kept;
    kept.window = WindowPlace{-20, 35, 1024, 700};
    kept.previewShare = 0.3125f;
    kept.previewVisible = false;
    kept.gridStep = 0.125;
    // 0.1 has no exact binary form, unlike 0.3125 (5/16) and 0.125 (1/8), so this value shows
    // whether the text carries enough digits.
    kept.heightStep = 0.1f;
    kept.recent = {"/maps/a b.txt", "/maps/b.txt"};
    Preferences read;
    std::string reason;
    // Stops the test on failure, because the window is dereferenced below and would be empty after
    // a refused read.
    ASSERT_TRUE(read_preferences(write_preferences(kept), read, reason)) << reason;
    // Equal texts show that what is written survives the trip, but would miss a field that neither
    // function carries; the checks on single fields below cover that.
    EXPECT_EQ(write_preferences(read), write_preferences(kept));
    EXPECT_EQ(read.window->x, -20);
    EXPECT_EQ(read.window->height, 700);
    EXPECT_FLOAT_EQ(read.previewShare, 0.3125f);
    EXPECT_FALSE(read.previewVisible);
    EXPECT_EQ(read.gridStep, std::optional<double>(0.125));
    EXPECT_FLOAT_EQ(read.heightStep, 0.1f);
    EXPECT_EQ(read.recent, kept.recent);

    // The defaults keep no window and no grid step: each map takes its own.
    ASSERT_TRUE(read_preferences(write_preferences(Preferences()), read, reason));
    // `read` still held the first round's window, grid step and hidden preview, so this also shows
    // that a read replaces the whole value and does not just overlay the entries present in the
    // text.
    EXPECT_FALSE(read.window);
    EXPECT_FALSE(read.gridStep);
    EXPECT_TRUE(read.previewVisible);
}

TEST(Preferences, ADamagedFileIsRefusedWhole) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"", "line 1: not \"# sectoredit preferences 1\""},
        {"\x89PNG\r\n\x1a\n", "line 1: not \"# sectoredit preferences 1\""},
        {HEADER + "window 0 0 800\n",
         "line 2: the window is not \"X Y WIDTH HEIGHT\" with a size from 1 to 32768"},
        {HEADER + "window 0 0 0 600\n",
         "line 2: the window is not \"X Y WIDTH HEIGHT\" with a size from 1 to 32768"},
        {HEADER + "\npreview_share 1.5\n",
         "line 3: the preview's share is not a number from 0 to 1"},
        {HEADER + "preview_share nan\n", "line 2: the preview's share is not a number from 0 to 1"},
        {HEADER + "preview_shown yes\n", "line 2: preview_shown is neither 0 nor 1"},
        {HEADER + "grid_step 3\n", "line 2: the grid step is not a power of two from 1/64 to 64"},
        {HEADER + "grid_step 128\n", "line 2: the grid step is not a power of two from 1/64 to 64"},
        {HEADER + "height_step -1\n",
         "line 2: the height step is not a number above 0 and at most 1000"},
        {HEADER + "height_step 0\n",
         "line 2: the height step is not a number above 0 and at most 1000"},
        {HEADER + "height_step 1000.5\n",
         "line 2: the height step is not a number above 0 and at most 1000"},
        {HEADER + "height_step 0.25 metres\n",
         "line 2: the height step is not a number above 0 and at most 1000"},
        {HEADER + "recent maps/a.txt\n", "line 2: a recent file is not an absolute path"},
        {HEADER + "colour blue\n", "line 2: no preference is named \"colour\""},
    };
    for (const Case& c : cases) {
        Preferences read;
        // 7 is valid but not the default of 0.25, so a reader that reset its output before failing
        // would be caught below.
        read.heightStep = 7.0f; // left as it was
        std::string reason;
        EXPECT_FALSE(read_preferences(c.text, read, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
        EXPECT_EQ(read.heightStep, 7.0f);
    }
}

TEST(Preferences, RecentFilesGoFirstOnceAndKeepTen) {
    std::vector<std::string> recent;
    // Adds 0 to 11, each at the front. The eleventh and twelfth push 0 and 1 off the end, leaving
    // 11 down to 2.
    for (int i = 0; i < 12; ++i) {
        add_recent(recent, "/m/" + std::to_string(i) + ".txt");
    }
    ASSERT_EQ(recent.size(), MAX_RECENT_FILES);
    EXPECT_EQ(recent.front(), "/m/11.txt");
    EXPECT_EQ(recent.back(), "/m/2.txt");
    // Already in the list, so it moves and nothing is dropped: 5, 11, 10, 9, 8, 7, 6, 4, 3, 2.
    add_recent(recent, "/m/5.txt");
    EXPECT_EQ(recent.size(), MAX_RECENT_FILES);
    EXPECT_EQ(recent[0], "/m/5.txt");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "/m/5.txt"), 1);
    remove_recent(recent, "/m/11.txt");
    EXPECT_EQ(recent.size(), MAX_RECENT_FILES - 1);
    // With 11 gone from second place, 10 moves up behind 5, and nine names remain.
    EXPECT_EQ(recent[1], "/m/10.txt");

    // Another editor's list, written since, follows this one's, but for
    // what this one removed; ten in all.
    EXPECT_EQ(merge_recent({"/a", "/b"}, {"/c", "/b", "/gone", "/d"}, {"/gone"}),
              (std::vector<std::string>{"/a", "/b", "/c", "/d"}));
    // `recent` holds nine names here, so the other list has room for one more: "/other.txt"
    // becomes the tenth and "/more.txt" is left out.
    EXPECT_EQ(merge_recent(recent, {"/other.txt", "/more.txt"}, {}).back(), "/other.txt");

    // A file read with more keeps the first ten.
    Preferences many;
    // A line break in the first name would split its entry in two if written raw, and the names
    // after it would then be misread.
    many.recent = {"/x\ny.txt", "/a.txt"};
    Preferences read;
    std::string reason;
    std::string text = write_preferences(many);
    // Two names from `many` and these twelve make fourteen, and the reader accepts the text and
    // drops the last four instead of refusing it.
    for (int i = 0; i < 12; ++i) {
        text += "recent /more/" + std::to_string(i) + ".txt\n";
    }
    ASSERT_TRUE(read_preferences(text, read, reason)) << reason;
    ASSERT_EQ(read.recent.size(), MAX_RECENT_FILES);
    EXPECT_EQ(read.recent[0], "/x\ny.txt");
    EXPECT_EQ(read.recent[1], "/a.txt");
}

// Names with line breaks and other control characters are kept, one line
// each in the file; a backslash in an older file's name reads as it was
// written.
TEST(Preferences, RecentNamesWithControlCharactersAreKeptEscaped) {
    // Line break, tab and carriage return have short escapes; the other control characters here
    // become \x and two upper-case hex digits, so the bell is \x07. A backslash is doubled, or a
    // name holding a real backslash and n would come back with a line break.
    const struct {
        std::string path;
        std::string written; // in the preferences file
    } cases[] = {
        {"/maps/a b.txt", "/maps/a b.txt"},
        {"/maps/x\ny.txt", "/maps/x\\ny.txt"},
        {"/maps/t\tz\r.txt", "/maps/t\\tz\\r.txt"},
        {std::string("/maps/bell\a\x7f\x1b.txt"), "/maps/bell\\x07\\x7F\\x1B.txt"},
        {"/maps/back\\slash\\n.txt", "/maps/back\\\\slash\\\\n.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Preferences kept;
        kept.recent = {c.path, "/next.txt"};
        const std::string text = write_preferences(kept);
        // Matching from the line break before the entry to the end of the next one proves that the
        // name takes exactly one line and that the order is kept.
        EXPECT_NE(text.find("\nrecent " + c.written + "\nrecent /next.txt\n"), std::string::npos)
            << text;
        Preferences read;
        std::string reason;
        ASSERT_TRUE(read_preferences(text, read, reason)) << reason;
        EXPECT_EQ(read.recent, kept.recent);
    }
    Preferences read;
    std::string reason;
    // A backslash followed by b is none of the escapes written above, so the reader keeps both
    // characters.
    ASSERT_TRUE(read_preferences(HEADER + "recent /old\\b.txt\n", read, reason)) << reason;
    EXPECT_EQ(read.recent, std::vector<std::string>{"/old\\b.txt"});
}

class PreferencesFile : public ScratchFile {
  protected:
    // Lies two folders below the scratch folder. Tests that put something at this path themselves
    // must make the parents first; save_preferences makes them on its own.
    std::string prefs() const { return (folder / "config/sectoredit/preferences").string(); }
};

TEST_F(PreferencesFile, NoFileGivesTheDefaultsAndAWriteMakesTheFolder) {
    std::string problem;
    const Preferences none = load_preferences(prefs(), problem);
    // A missing file is the normal first run, so it gives defaults without a message, unlike a
    // damaged one.
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(none.window);
    EXPECT_EQ(none.recent.size(), 0u);

    Preferences kept;
    // Differs from the default of 0.25, so the load below cannot pass by falling back to defaults.
    kept.heightStep = 0.5f;
    std::string error;
    ASSERT_TRUE(save_preferences(prefs(), kept, error)) << error;
    EXPECT_EQ(contents(prefs()), write_preferences(kept));
    // The mask drops the set-id and sticky bits, which a new folder can inherit from its parent;
    // what remains must be access for the owner alone.
    EXPECT_EQ(fs::status(folder / "config/sectoredit").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_FLOAT_EQ(load_preferences(prefs(), problem).heightStep, 0.5f);
    EXPECT_EQ(problem, "");
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "config/sectoredit"),
                            fs::directory_iterator()),
              1);

    // The empty path is what preferences_path gives when it finds no usable folder.
    EXPECT_FALSE(save_preferences("", kept, error));
    EXPECT_EQ(error, "no folder for the preferences (neither XDG_CONFIG_HOME nor HOME is set)");
    // The expected reason needs `path` to be a file: no folder can be made below one.
    EXPECT_FALSE(save_preferences(path + "/sectoredit/preferences", kept, error));
    EXPECT_EQ(error, "cannot make " + path + "/sectoredit: Not a directory");
}

TEST_F(PreferencesFile, ADamagedOrUnreadableFileIsIgnoredAndReplacedAtTheNextWrite) {
    struct Case {
        const char* name;
        // Run inside the loop, once the parent folder has been made afresh, since each case puts a
        // different thing at the same path.
        std::function<void()> make;
        std::string problem;
        bool replaced; // what the next write does, as the message says
    };
    const std::string tail = " (the file is replaced at the next write)";
    const std::string left = " (it is left as it is, and no preferences are kept until it is "
                             "removed)";
    // Only a regular file with bad contents may be replaced; a folder or a device is left alone.
    // Reading /dev/zero would never reach an end, so its type has to be found out before its
    // contents are read.
    const std::vector<Case> cases = {
        {"damaged", [this] { std::ofstream(prefs()) << HEADER << "grid_step 3\n"; },
         "ignoring the preferences: " + prefs() +
             ": line 2: the grid step is not a power of two from 1/64 to 64" + tail,
         true},
        {"a folder", [this] { fs::create_directories(prefs()); },
         "ignoring the preferences: cannot read " + prefs() + ": Is a directory" + left, false},
        {"a link to /dev/zero", [this] { fs::create_symlink("/dev/zero", prefs()); },
         "ignoring the preferences: cannot read " + prefs() +
             ": a character device, not a regular file" + left,
         false},
    };
    for (const Case& c : cases) {
        // Clears what the case before left, including a link, which is removed itself without
        // touching its target.
        fs::remove_all(folder / "config");
        fs::create_directories(folder / "config/sectoredit");
        c.make();
        std::string problem;
        const Preferences read = load_preferences(prefs(), problem);
        EXPECT_EQ(problem, c.problem) << c.name;
        EXPECT_FLOAT_EQ(read.heightStep, 0.25f) << c.name;
        std::string error;
        EXPECT_EQ(save_preferences(prefs(), Preferences(), error), c.replaced) << c.name << error;
    }
    // The damaged file is replaced whole by the next write.
    fs::remove_all(folder / "config");
    fs::create_directories(folder / "config/sectoredit");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // save.
    std::ofstream(prefs()) << "garbage\n";
    std::string error;
    ASSERT_TRUE(save_preferences(prefs(), Preferences(), error)) << error;
    std::string problem;
    load_preferences(prefs(), problem);
    EXPECT_EQ(problem, "");
}

TEST_F(PreferencesFile, AWriteGoesThroughALinkAndKeepsAnotherEditorsRecentFiles) {
    // The preferences kept elsewhere (in a dotfiles folder, say) and linked to.
    fs::create_directories(folder / "config/sectoredit");
    const fs::path real = folder / "dotfiles-preferences";
    Preferences theirs;
    theirs.recent = {"/maps/theirs.txt", "/maps/both.txt", "/maps/forgotten.txt"};
    std::string error;
    // Written straight to the target, before the link exists, to stand for the other editor's
    // save.
    ASSERT_TRUE(save_preferences(real.string(), theirs, error)) << error;
    fs::create_symlink(real, prefs());

    // This editor, started before the other one wrote, writes its own list.
    Preferences ours;
    ours.heightStep = 0.5f;
    ours.recent = {"/maps/ours.txt", "/maps/both.txt"};
    // Our names come first, then those in the file that are neither ours nor forgotten: "both" is
    // already listed, "forgotten" is held back, so just "theirs" is added. The merged list is also
    // put back into `ours`.
    ASSERT_TRUE(save_merged_preferences(prefs(), ours, {"/maps/forgotten.txt"}, error)) << error;
    EXPECT_EQ(ours.recent,
              (std::vector<std::string>{"/maps/ours.txt", "/maps/both.txt", "/maps/theirs.txt"}));
    // Renaming a new file onto the link would put a regular file in its place and leave the target
    // stale, so the write has to go to the link's target.
    EXPECT_TRUE(fs::is_symlink(prefs()));
    EXPECT_EQ(contents(real.string()), write_preferences(ours));
    std::string problem;
    EXPECT_EQ(load_preferences(prefs(), problem).recent, ours.recent);
    EXPECT_EQ(problem, "");
}

class RecentFiles : public ScratchFile {
  protected:
    std::string at(const char* name) const { return (folder / name).string(); }
    Session session;
    // Built from `session`, so it must stay declared after it: members are constructed in the
    // order of declaration and destroyed in reverse.
    FileSide files{session};
    int told = 0;
};

TEST_F(RecentFiles, AMapOpenedOrSavedGoesFirstAndAMissingOneIsNotOpened) {
    // Set before the first open, so that the count checked further down takes in each change.
    files.onRecentChanged = [this] { ++told; };
    write(ROOM);
    std::ofstream(at("second.txt")) << ROOM;
    files.open(path);
    EXPECT_EQ(files.recent(), (std::vector<std::string>{path}));
    files.openRecent(at("second.txt"));
    EXPECT_EQ(files.path(), at("second.txt"));
    EXPECT_EQ(files.recent(), (std::vector<std::string>{at("second.txt"), path}));

    // A new map joins the list when it is saved, a refused file never.
    files.open(at("new.txt"));
    // Opening a path with no file starts a new map there, and the list stays at two until the
    // save.
    EXPECT_EQ(files.recent().size(), 2u);
    ASSERT_TRUE(session.run([](doc::Document& d, doc::Selection&) {
        return doc::draw_sector(d, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    }));
    files.save();
    EXPECT_EQ(files.recent().front(), at("new.txt"));
    // The length is given because the text holds a zero byte, where a plain literal would be cut:
    // 8 characters, the zero and the line break make 10.
    std::ofstream(at("nul.txt")) << std::string("[SECTOR]\0\n", 10);
    files.open(at("nul.txt"));
    EXPECT_TRUE(files.refused());
    EXPECT_EQ(files.recent().front(), at("new.txt"));
    // One each for the first open, the recent open and the save; the new map and the refused file
    // did not change the list.
    EXPECT_EQ(told, 3);

    // One no longer there would start a new map: it is not opened.
    fs::remove(at("second.txt"));
    // Makes another map the current one, so that the path checked next shows the failed open left
    // it in place.
    files.open(path);
    files.openRecent(at("second.txt"));
    EXPECT_EQ(files.path(), path);
    EXPECT_EQ(session.statusText(), "Not opened: " + at("second.txt") +
                                        " no longer exists; remove it from the recent files.");
    EXPECT_TRUE(session.statusRefusal());
    files.forgetRecent(at("second.txt"));
    EXPECT_EQ(files.recent(), (std::vector<std::string>{path, at("new.txt")}));
    // Removed names are remembered apart, in the form save_merged_preferences takes, so that a
    // merge does not bring them back from the file.
    EXPECT_EQ(files.forgotten(), (std::vector<std::string>{at("second.txt")}));
    std::ofstream(at("second.txt")) << ROOM;
    files.openRecent(at("second.txt"));
    // Opening the map again takes its name off the forgotten ones.
    EXPECT_EQ(files.forgotten().size(), 0u);
    files.open(path);

    // Unsaved work is asked about first.
    ASSERT_TRUE(session.run([](doc::Document& d, doc::Selection&) {
        // A second room against the first one's side at x = 2, which leaves the map with unsaved
        // changes.
        return doc::draw_sector(d, {{2, 0}, {4, 0}, {4, 2}, {2, 2}});
    }));
    files.openRecent(at("new.txt"));
    EXPECT_EQ(files.question(), FileSide::Question::Unsaved);
    // The answer carries on with the open that was waiting, so openRecent is not called again.
    files.answer(FileSide::Answer::Discard);
    EXPECT_EQ(files.path(), at("new.txt"));
}

} // namespace
