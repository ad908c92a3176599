// Choosing files without a window: folders listed and filtered, paths typed
// relative to the folder shown, and the browser driven as its dialog drives
// it (Up and Down, Enter, a click, Backspace in an empty field).
#include "scratch_file.h"

#include "editor/file_browser.h"
#include "editor/shown_text.h"
#include "files/folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Builds a small tree of folders, files and links on disk and drives the file browser through it.
// Listings come from the real file system, while typed paths are resolved by their text alone. In
// the browser, moving the highlight fills the field, and `enter` acts on the field: it opens a
// folder, changes the filter, reports an error, or returns the path chosen. An empty result
// therefore means the dialog stays open. The last tests cover how a name is written when it holds
// control characters, missing glyphs or too much text.
class Folder : public testing::Test {
  protected:
    void SetUp() override {
        root = makeScratchFolder("browser").string();
        // Fatal, because with an empty root the paths below would begin at "/". A fatal failure in
        // SetUp also keeps the test body from running.
        ASSERT_FALSE(root.empty());
        for (const char* name : {"maps/deep/deeper", "Zoo", "alpha", ".hidden"}) {
            // create_directories makes the missing parents too, so "maps/deep/deeper" gives three
            // folders.
            fs::create_directories(root + "/" + name);
        }
        for (const char* name : {"b.txt", "A.TXT", "notes.md", ".sectorwalk-ab12cd",
                                 "map.txt.recovery", "maps/deep/deeper/far.txt", "maps/near.txt"}) {
            file(name);
        }
        fs::create_symlink(root + "/alpha", root + "/link-to-alpha");
        // A link can be made to a target that does not exist, which gives a name that is in the
        // folder but cannot be opened.
        fs::create_symlink(root + "/nowhere", root + "/dangling.txt");
    }
    void TearDown() override { removeScratchFolder(root); }
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before anything lists the folder.
    void file(const std::string& name) const { std::ofstream(root + "/" + name) << "x"; }

    std::string root;
};

std::vector<std::string> names(const FolderListing& listing) {
    std::vector<std::string> out;
    for (const FolderEntry& entry : listing.entries) {
        // The slash puts the kind of entry into the name, so one comparison checks names, kinds
        // and order together.
        out.push_back(entry.name + (entry.folder ? "/" : ""));
    }
    return out;
}

std::vector<std::string> labels(const FileBrowser& browser) {
    std::vector<std::string> out;
    for (const FileBrowser::Row& row : browser.rows()) {
        // Folder rows already carry their slash in the label, so only a missing recent file needs
        // a mark of its own.
        out.push_back(row.label + (row.missing ? " (missing)" : ""));
    }
    return out;
}

TEST_F(Folder, ListsFoldersFirstThenTheFilesTheFilterLets) {
    using V = std::vector<std::string>;
    // Hidden names (temporary files among them) never show; a link to a
    // folder is a folder; a dangling link is a file like any other.
    EXPECT_EQ(names(list_folder(root, FileFilter::Maps)),
              (V{"alpha/", "link-to-alpha/", "maps/", "Zoo/", "A.TXT", "b.txt", "dangling.txt"}));
    // Letter case does not count in the order: "Zoo/" comes after "maps/" and "A.TXT" before
    // "b.txt", where plain byte order would put capitals first. The wider filter adds the recovery
    // file and the notes, but still no name that begins with a dot.
    EXPECT_EQ(names(list_folder(root, FileFilter::Every)),
              (V{"alpha/", "link-to-alpha/", "maps/", "Zoo/", "A.TXT", "b.txt", "dangling.txt",
                 "map.txt.recovery", "notes.md"}));
    EXPECT_EQ(list_folder(root, FileFilter::Maps).error, "");
}

TEST_F(Folder, AFolderThatCannotBeReadSaysWhy) {
    struct Case {
        std::string folder;
        std::string error;
    };
    const std::vector<Case> cases = {
        {root + "/gone", "cannot read " + root + "/gone: No such file or directory"},
        {root + "/b.txt", "cannot read " + root + "/b.txt: Not a directory"},
    };
    for (const Case& c : cases) {
        const FolderListing listing = list_folder(c.folder, FileFilter::Maps);
        EXPECT_EQ(listing.error, c.error);
        EXPECT_TRUE(listing.entries.empty());
    }
    if (geteuid() != 0) { // root reads any folder
        fs::permissions(root + "/alpha", fs::perms::none);
        EXPECT_EQ(list_folder(root + "/alpha", FileFilter::Maps).error,
                  "cannot read " + root + "/alpha: Permission denied");
        // Given back so that the folder can be opened again when the scratch tree is removed.
        fs::permissions(root + "/alpha", fs::perms::owner_all);
    }
}

TEST(Paths, TypedPathsAreMadeAbsoluteByTheirText) {
    const char* home = std::getenv("HOME");
    // Copied, because the text getenv points to may change or go once setenv is called. Afterwards
    // the pointer serves just to tell whether HOME was set at all.
    const std::string kept = home != nullptr ? home : "";
    setenv("HOME", "/home/author", 1);
    struct Case {
        const char* typed;
        const char* base;
        const char* absolute;
    };
    // None of these folders has to exist. Going up stops at the root: four ".." from the two
    // levels of /work/maps give "/". A tilde means the home folder when it stands alone or before
    // a slash, so "~other.txt" is an ordinary name.
    const std::vector<Case> cases = {
        {"map.txt", "/work/maps", "/work/maps/map.txt"},
        {"../other/./map.txt", "/work/maps", "/work/other/map.txt"},
        {"a//b/", "/work", "/work/a/b"},
        {"/abs/../x.txt", "/work", "/x.txt"},
        {"../../../..", "/work/maps", "/"},
        {"~/maps/a.txt", "/work", "/home/author/maps/a.txt"},
        {"~", "/work", "/home/author"},
        {"~other.txt", "/work", "/work/~other.txt"},
        {"", "/work/", "/work"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(absolute_path(c.typed, c.base), c.absolute) << c.typed;
    }
    if (home != nullptr) {
        setenv("HOME", kept.c_str(), 1);
    } else {
        // A HOME that was not set is removed again, since an empty one is not the same thing.
        unsetenv("HOME");
    }
    EXPECT_EQ(parent_folder("/work/maps"), "/work");
    EXPECT_EQ(parent_folder("/work"), "/");
    // The root is its own parent, so going up from it stays put.
    EXPECT_EQ(parent_folder("/"), "/");
    EXPECT_EQ(folder_of("/work/map.txt"), "/work");
    EXPECT_EQ(folder_of("/map.txt"), "/");
    EXPECT_EQ(name_of("/work/map.txt"), "map.txt");
    EXPECT_TRUE(is_map_name("MAP.Txt"));
    // The ending alone, with no name before it, is not a map's name.
    EXPECT_FALSE(is_map_name(".txt"));
    EXPECT_FALSE(is_map_name("map.txt.recovery"));
}

TEST_F(Folder, OpensAMapThreeFoldersAwayByTheRowsOrByATypedPath) {
    struct Case {
        const char* name;
        std::function<std::optional<std::string>(FileBrowser&)> steps;
    };
    // Rows of root: ../ alpha/ link-to-alpha/ maps/ Zoo/ A.TXT b.txt dangling.txt.
    const auto downTo = [](FileBrowser& b, const std::string& label) {
        // Bounded by the number of rows, so a label that is not there ends in a failed check
        // instead of an endless loop.
        for (std::size_t i = 0; i < b.rows().size() && b.field() != label; ++i) {
            b.move(1);
        }
        EXPECT_EQ(b.field(), label);
        // Gives nothing when the row was a folder, which is now the one shown, and the full path
        // when it was a file.
        return b.enter();
    };
    // Five ways to the same file. Every one must end with the same path, which is compared after
    // the steps have run.
    const std::vector<Case> cases = {
        {"Down and Enter, row by row",
         [&](FileBrowser& b) {
             EXPECT_FALSE(downTo(b, "maps/"));
             EXPECT_FALSE(downTo(b, "deep/"));
             EXPECT_FALSE(downTo(b, "deeper/"));
             return downTo(b, "far.txt");
         }},
        {"a click on each row, then Enter",
         [&](FileBrowser& b) {
             for (const char* label : {"maps/", "deep/", "deeper/", "far.txt"}) {
                 for (std::size_t i = 0; i < b.rows().size(); ++i) {
                     if (b.rows()[i].label == label) {
                         // Highlighting puts the row's label in the field, which is what `enter`
                         // then acts on.
                         b.highlight(int(i));
                     }
                 }
                 const std::optional<std::string> chosen = b.enter();
                 // Made a std::string so that the text is compared and not two pointers.
                 if (std::string(label) != "far.txt") {
                     EXPECT_FALSE(chosen) << label;
                 } else {
                     return chosen;
                 }
             }
             // Not reached when the rows are as expected. The type is written out because all
             // returns of a lambda without a declared type must agree, and a bare std::nullopt has
             // a type of its own.
             return std::optional<std::string>();
         }},
        {"a typed path",
         [](FileBrowser& b) {
             b.type("maps/deep/deeper/far.txt");
             return b.enter();
         }},
        {"a typed folder, then the name",
         [](FileBrowser& b) {
             b.type("./maps//deep/deeper/");
             EXPECT_FALSE(b.enter());
             // Opening a folder empties the field in Open, so the name typed next stands alone and
             // is looked for in the new folder.
             EXPECT_EQ(b.field(), "");
             b.type("far.txt");
             return b.enter();
         }},
        {"down too far, up to the parent with Backspace and back",
         [&](FileBrowser& b) {
             EXPECT_FALSE(downTo(b, "maps/"));
             EXPECT_FALSE(downTo(b, "deep/"));
             b.goUp();
             EXPECT_EQ(b.folder(), root + "/maps");
             b.type("deep/deeper/far.txt");
             return b.enter();
         }},
    };
    for (const Case& c : cases) {
        FileBrowser browser;
        // There is no map.txt in root, so no row is highlighted and the field starts empty. A
        // relative name is taken from the folder passed last.
        browser.start(FileBrowser::Purpose::Open, "map.txt", {}, root);
        EXPECT_EQ(browser.folder(), root);
        EXPECT_EQ(browser.field(), "");
        EXPECT_EQ(c.steps(browser), std::optional<std::string>(root + "/maps/deep/deeper/far.txt"))
            << c.name;
    }
}

TEST_F(Folder, TheFieldTakesFiltersParentsAndNamesThatAreNoFolder) {
    FileBrowser browser;
    // The folder of the map being edited comes before the one passed last, which is why
    // "/elsewhere" is not shown.
    browser.start(FileBrowser::Purpose::Open, root + "/maps/near.txt", {}, "/elsewhere");
    EXPECT_EQ(browser.folder(), root + "/maps");
    EXPECT_EQ(labels(browser), (std::vector<std::string>{"../", "deep/", "near.txt"}));
    browser.move(-1); // from the map being edited, highlighted
    EXPECT_EQ(browser.field(), "deep/");
    // Moving past the top stops at the first row: from row 1, five up gives row 0 and does not
    // wrap round.
    browser.move(-5);
    EXPECT_EQ(browser.field(), "../");
    EXPECT_FALSE(browser.enter());
    EXPECT_EQ(browser.folder(), root);

    // A pattern in the field changes the filter and chooses nothing. The last row tells the two
    // filters apart: notes.md with every file listed, dangling.txt with maps alone.
    browser.type("*");
    EXPECT_FALSE(browser.enter());
    EXPECT_EQ(browser.filter(), FileFilter::Every);
    EXPECT_EQ(labels(browser).back(), "notes.md");
    browser.type("*.txt");
    EXPECT_FALSE(browser.enter());
    EXPECT_EQ(browser.filter(), FileFilter::Maps);
    EXPECT_EQ(labels(browser).back(), "dangling.txt");

    // The slash at the end asks for a folder, so a file of that name is refused. Without the slash
    // the same text would choose the file.
    browser.type("b.txt/");
    EXPECT_FALSE(browser.enter());
    EXPECT_EQ(browser.error(), root + "/b.txt is no folder.");
    // A name that is not there is a new map's.
    browser.type("new.txt");
    EXPECT_EQ(browser.enter(), std::optional<std::string>(root + "/new.txt"));

    browser.type("gone/");
    EXPECT_FALSE(browser.enter());
    EXPECT_EQ(browser.error(), root + "/gone is no folder.");

    // At the top there is no parent row.
    browser.type("/");
    EXPECT_FALSE(browser.enter());
    EXPECT_EQ(browser.folder(), "/");
    EXPECT_NE(labels(browser).front(), "../");
}

TEST_F(Folder, SaveAsKeepsTheNameWhileFoldersAreShown) {
    FileBrowser browser;
    // The recent file passed here would add a row after dangling.txt if Save As listed it.
    browser.start(FileBrowser::Purpose::SaveAs, "b.txt", {root + "/b.txt"}, root);
    EXPECT_EQ(browser.field(), "b.txt");
    // Save As lists no recent files.
    EXPECT_EQ(labels(browser).back(), "dangling.txt");
    browser.type("hall.txt");
    // From the first row: the map being saved is highlighted in its folder.
    browser.first();
    // Moving over folder rows writes their labels in the field, over "hall.txt". The loop relies
    // on "maps/" being among the rows, which SetUp sees to.
    while (browser.field() != "maps/") {
        browser.move(1);
    }
    EXPECT_FALSE(browser.enter());
    EXPECT_EQ(browser.folder(), root + "/maps");
    // The typed name was kept aside while the folder's label was in the field, and comes back once
    // the folder is open.
    EXPECT_EQ(browser.field(), "hall.txt");
    EXPECT_EQ(browser.enter(), std::optional<std::string>(root + "/maps/hall.txt"));

    FileBrowser untitled;
    untitled.start(FileBrowser::Purpose::SaveAs, "", {}, root + "/maps");
    EXPECT_EQ(untitled.folder(), root + "/maps");
    // With no current map the folder passed last is shown, and a name is offered so that the field
    // is not empty.
    EXPECT_EQ(untitled.field(), "untitled.map.txt");
}

TEST_F(Folder, RecentFilesFollowTheFolderAndAMissingOneOnlyGoes) {
    const std::string near = root + "/maps/near.txt";
    const std::string gone = root + "/gone.txt";
    FileBrowser browser;
    // Recent files come after the folder's own rows, in the order given and with their full paths:
    // the missing one is row 3 and near.txt, listed a second time, is row 4.
    browser.start(FileBrowser::Purpose::Open, near, {gone, near}, root);
    EXPECT_EQ(labels(browser),
              (std::vector<std::string>{"../", "deep/", "near.txt", gone + " (missing)", near}));
    browser.highlight(4);
    EXPECT_EQ(browser.field(), near);
    EXPECT_EQ(browser.enter(), std::optional<std::string>(near));

    // A missing file would open as a new map: it puts nothing in the field.
    browser.highlight(3);
    EXPECT_EQ(browser.field(), "");
    EXPECT_FALSE(browser.enter());
    EXPECT_EQ(browser.error(),
              gone + " no longer exists: Delete (or Remove) takes it off the list.");
    // Takes the file off the browser's list. The rows after it move up, so row numbers noted
    // before this no longer hold.
    browser.forget(gone);
    EXPECT_EQ(labels(browser), (std::vector<std::string>{"../", "deep/", "near.txt", near}));
}

} // namespace

TEST_F(Folder, HomeEndAndPagesMoveThroughTheRowsAndTypingFindsAName) {
    // Rows of root: ../ alpha/ link-to-alpha/ maps/ Zoo/ A.TXT b.txt dangling.txt.
    FileBrowser b;
    b.start(FileBrowser::Purpose::Open, "", {}, root);
    // A count that grows as the highlight is set. It is compared with a later value, so the test
    // does not depend on how much each move adds.
    const std::uint64_t before = b.highlightSet();
    b.last();
    EXPECT_EQ(b.field(), "dangling.txt");
    // From row 7 of 0 to 7, pages of four lead to row 4, then 1, and then stop at 0 instead of
    // going to -2.
    b.page(-1, 4); // a page of four rows goes three on, the last one seen staying in view
    EXPECT_EQ(b.field(), "Zoo/");
    b.page(-1, 4);
    EXPECT_EQ(b.field(), "alpha/");
    b.page(-1, 4);
    EXPECT_EQ(b.field(), "../");
    b.page(1, 1); // a page of one row is still a row
    EXPECT_EQ(b.field(), "alpha/");
    b.first();
    EXPECT_EQ(b.field(), "../");
    EXPECT_GT(b.highlightSet(), before);

    // Typing: the first name that starts so, in any case, the field left
    // for the dialog to complete; a path or nothing typed finds nothing.
    struct Case {
        const char* typed;
        std::optional<std::string> found;
        int row;
    };
    // The rows are tried in turn on one browser, so the order matters: a search that finds nothing
    // leaves the highlight where "B.T" put it, on row 6. "a" stops at the folder alpha, which is
    // listed before A.TXT, while "a." passes it by.
    const std::vector<Case> cases = {
        {"a", "alpha/", 1}, {"L", "link-to-alpha/", 2}, {"zo", "Zoo/", 4}, {"a.", "A.TXT", 5},
        {"B.T", "b.txt", 6}, {"q", std::nullopt, 6}, {"maps/n", std::nullopt, 6},
        {"", std::nullopt, 6},
    };
    // Any text would do here: it shows that a search moves the highlight and leaves the field
    // alone.
    b.type("typed");
    for (const Case& c : cases) {
        EXPECT_EQ(b.complete(c.typed), c.found) << c.typed;
        EXPECT_EQ(b.highlighted(), c.row) << c.typed;
        EXPECT_EQ(b.field(), "typed");
    }
    // What the dialog completes the field with is the row, for Enter.
    b.complete("b");
    b.type("b.txt");
    EXPECT_EQ(b.enter(), root + "/b.txt");
}

TEST_F(Folder, TheMapBeingEditedIsHighlightedInItsFolder) {
    for (const auto purpose : {FileBrowser::Purpose::Open, FileBrowser::Purpose::SaveAs}) {
        FileBrowser b;
        b.start(purpose, root + "/maps/near.txt", {}, root);
        ASSERT_EQ(b.folder(), root + "/maps");
        // Fatal, because -1 stands for no highlight and would become a huge index in the next
        // check.
        ASSERT_GE(b.highlighted(), 0);
        EXPECT_EQ(b.rows()[std::size_t(b.highlighted())].label, "near.txt");
        // Open leaves the field empty: Enter does not open the map again.
        EXPECT_EQ(b.field(), purpose == FileBrowser::Purpose::Open ? "" : "near.txt");
        // Row 1 follows from row 2, so this shows that the arrows start from the highlighted map
        // and not from the top.
        b.move(-1);
        EXPECT_EQ(b.field(), "deep/");
    }
    // A map not yet saved is in no row.
    FileBrowser b;
    b.start(FileBrowser::Purpose::Open, root + "/new.txt", {}, root);
    // Its folder is shown all the same, but with no row to stand on.
    EXPECT_EQ(b.highlighted(), -1);
}

TEST_F(Folder, ANameAsShownInTheFieldTakesItsRow) {
    file("two\nlines.txt");
    // The u8 literals are used as plain char text, which holds up to C++17. From C++20 on they
    // have the type char8_t and would not convert to std::string.
    file(u8"\u5730\u56fe.txt");
    FileBrowser b;
    // This font has no glyph for anything, yet "lines.txt" comes out as it is: plain ASCII is
    // shown without asking. It is set before `start`, so the rows and the field use it from the
    // beginning.
    b.setShown([](const std::string& name) { return shown_text(name, [](unsigned) { return false; }); });
    b.start(FileBrowser::Purpose::Open, "", {}, root);
    const auto rowOf = [&](const std::string& label) {
        for (std::size_t i = 0; i < b.rows().size(); ++i) {
            // Labels keep the real name, and the shown form is used in the field, so rows are
            // looked up by the name on disk.
            if (b.rows()[i].label == label) {
                return int(i);
            }
        }
        return -1;
    };
    struct Case {
        std::string name;
        std::string shown;
    };
    for (const Case& c : {Case{"two\nlines.txt", "two\\nlines.txt"},
                          Case{u8"\u5730\u56fe.txt", "U+5730U+56FE.txt"}}) {
        b.highlight(rowOf(c.name));
        EXPECT_EQ(b.field(), c.shown);
        // The path must carry the name on disk. Taken from the field's text, it would lead to a
        // file with a backslash and an "n" in its name.
        EXPECT_EQ(b.enter(), root + "/" + c.name);
    }
    // The font gains the glyphs: the row in the field is shown anew.
    b.highlight(rowOf(u8"\u5730\u56fe.txt"));
    // The highlight is not set again: changing how names are shown is enough to rewrite the field,
    // and the row stays tied to it.
    b.setShown([](const std::string& name) { return shown_text(name); });
    EXPECT_EQ(b.field(), u8"\u5730\u56fe.txt");
    EXPECT_EQ(b.enter(), root + u8"/\u5730\u56fe.txt");
    // Typed, the same text is a name like any other.
    b.type("two\\nlines.txt");
    EXPECT_EQ(b.enter(), root + "/two\\nlines.txt");
}

TEST(ShownText, ANameIsOneLineOfWhatTheFontDraws) {
    // Accepts code points up to FF, so an e with an accent is drawn. U+0085 falls in that range
    // too but is still written as a code, because it is a control character.
    const HasGlyph latin = [](unsigned c) { return c <= 0xFF; };
    struct Case {
        std::string text;
        std::string shown;
    };
    // The string with a zero byte is given its length of 9, since otherwise it would end at that
    // byte. Control characters without a short form become \x and two digits, characters the font
    // lacks become U+ and their code, and broken UTF-8 is written byte by byte.
    const std::vector<Case> cases = {
        {"plain.txt", "plain.txt"},
        {"two\nlines\r\tend", "two\\nlines\\r\\tend"},
        {std::string("nul\0bel\a\x7f", 9), "nul\\x00bel\\x07\\x7F"},
        {u8"caf\u00e9", u8"caf\u00e9"},
        {u8"\u5730\u56fe.txt", "U+5730U+56FE.txt"},
        {u8"\U0001F600", "U+1F600"},
        {u8"c1\u0085", "c1U+0085"},
        // Bytes that are no UTF-8: a stray continuation, a cut sequence,
        // an overlong slash, a surrogate.
        {"\x80x\xe5\x9c", "\\x80x\\xE5\\x9C"},
        {"\xc0\xaf", "\\xC0\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_text(c.text, latin), c.shown) << c.shown;
    }
    // Without a font to ask, the characters are kept, but a line break is still written out so
    // that the name stays on one line.
    EXPECT_EQ(shown_text(u8"\u5730\n"), u8"\u5730\\n");
}

TEST(ShownText, ACutNameEndsInAnEllipsisAndKeepsWholeCharacters) {
    // One unit a code point.
    const auto width = [](const std::string& text) { return float(code_points(text).size()); };
    EXPECT_EQ(cut_to_width("short", 5.0f, width), "short");
    // The three dots count towards the width: 8 leaves room for five characters. In the next check
    // 5 leaves two, and each of those is three bytes long, so a cut by bytes could split one.
    EXPECT_EQ(cut_to_width("longer name", 8.0f, width), "longe...");
    EXPECT_EQ(cut_to_width(u8"\u5730\u56fe\u5730\u56fe\u5730\u56fe", 5.0f, width),
              u8"\u5730\u56fe...");
    // Even the dots are wider than 2, and they are given whole rather than cut or left out.
    EXPECT_EQ(cut_to_width("name", 2.0f, width), "...");
}
