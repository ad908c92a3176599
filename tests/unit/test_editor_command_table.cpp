// The editor's real command table, on the real glue (the session, the file
// side, the plan) with stand-ins for the window's parts: its keys against
// the README's key table, its rows, when they are enabled, and what the keys
// run.
#include "document_support.h"
#include "editor/command_parts.h"
#include "editor/commands.h"
#include "editor/edits.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both are bits, so CTRL | SHIFT stands for the two held together.
constexpr int CTRL = plan::MOD_CONTROL;
constexpr int SHIFT = plan::MOD_SHIFT;

// Two rooms side by side that share the edge at x = 4. The first has its floor at 0 and the second
// at 0.5, both with the ceiling at 3; the heights expected below start from these. The last number
// of a wall is the sector behind it, counted from 1, or 0 for a solid wall.
const char* const TWO_ROOMS = "[SECTOR]\n"
                              "1 0 4 0 3\n"
                              "2 4 4 0.5 3\n"
                              "[WALL]\n"
                              "0 0 4 0 0\n"
                              "4 0 4 4 2\n"
                              "4 4 0 4 0\n"
                              "0 4 0 0 0\n"
                              "4 0 8 0 0\n"
                              "8 0 8 4 0\n"
                              "8 4 4 4 0\n"
                              "4 4 4 0 1\n";

// The session must stay the first member: the other three are built from it, and members are built
// in the order they are declared.
struct Glue {
    Session session{open_text(TWO_ROOMS)};
    FileSide files{session};
    PlanPanel plan{session};
    ShownDocument shown{session};
};

// The window's parts, as far as the commands reach them: what they were
// asked to do is kept.
struct Parts : Glue, CommandParts {
    // Glue comes before CommandParts in the list of bases, so its members are already built when
    // they are handed over here. The Glue:: prefix says which base's member is meant.
    Parts() : CommandParts(Glue::session, Glue::files, Glue::plan, Glue::shown) {
        // No window lays the plan out in these tests, so it is given its area by hand.
        Glue::plan.place({{0.0, 0.0}, {400.0, 400.0}}, 1.0f);
    }

    doc::DrawOptions draw;
    ShapeSettings shapeSettings;
    TransformValues transforms;
    // Shown at first, so one press of P must hide it.
    bool visible = true;
    // Also read by press, so once a command has started the walk, later keys are looked up as
    // walking keys.
    bool walks = false;
    // Empty until a test sets it, which stands for aiming at nothing.
    std::optional<DocSurface> aimed;
    // Empty until something is copied, so a test can tell whether a copy took place at all.
    // Keeping it here leaves the system's clipboard untouched.
    std::optional<std::string> clipboard;
    // The counts let a test ask for exactly one call, where a flag would hide a second.
    int viewerRuns = 0;
    int helps = 0;
    int looks = 0;

    const doc::DrawOptions& drawOptions() const override { return draw; }
    void toggleInnerHoles() override { draw.inner_holes = !draw.inner_holes; }
    const ShapeSettings& shape() const override { return shapeSettings; }
    const TransformValues& transformValues() const override { return transforms; }
    bool previewVisible() const override { return visible; }
    void togglePreview() override { visible = !visible; }
    // The call is counted even when nothing is selected; the answer says whether there was a
    // sector to look at.
    bool lookAtSelection() override {
        ++looks;
        return !Glue::session.selection().sectors.empty();
    }
    bool walking() const override { return walks; }
    void walkFromHere() override { walks = true; }
    void stopWalking() override { walks = false; }
    std::optional<DocSurface> aimedAt() const override { return aimed; }
    void putOnClipboard(const std::string& text) override { clipboard = text; }
    std::optional<std::string> clipboardText() override { return clipboard; }
    void openInViewer() override { ++viewerRuns; }
    void openHelp() override { ++helps; }

    // The key as the README spells it ("Ctrl+Z", "Walking: Escape"),
    // pressed where it says; the name of the command it ran, or "".
    std::string press(const std::string& spelled);
};

// Every binding by its spelling, in every scope.
struct Spelling {
    // The text of a key names its scope as well, so a binding alone would not be enough to press
    // it in the right mode.
    KeyBinding binding;
    Scope scope;
};
// The way back from a key's text to the key. It runs key_text over the combinations and stores the
// results, so the tests need no parser of their own that could disagree with it. The map is built
// on the first call and shared afterwards.
const std::map<std::string, Spelling>& spellings() {
    static const std::map<std::string, Spelling> all = [] {
        std::map<std::string, Spelling> out;
        for (const Scope scope : {Scope::Plan, Scope::Drawing, Scope::Starting, Scope::Walking}) {
            // Relies on Escape and RightBracket being the first and last keys of the enum; a key
            // outside that range would have no spelling here.
            for (int k = int(EditorKey::Escape); k <= int(EditorKey::RightBracket); ++k) {
                for (const int mods : {0, CTRL, SHIFT, CTRL | SHIFT}) {
                    const KeyBinding binding{EditorKey(k), mods};
                    // If two combinations gave the same text, the later one would replace the
                    // earlier.
                    out[key_text(binding, scope)] = {binding, scope};
                }
            }
        }
        return out;
    }();
    return all;
}

// Looks the text up, builds the key event and the mode it belongs to, and lets find_command choose
// from the real table. An empty answer means that nothing ran, either because the text is unknown
// or because no command takes the key.
std::string Parts::press(const std::string& spelled) {
    const auto found = spellings().find(spelled);
    if (found == spellings().end()) {
        // An unknown spelling is a failure in itself, so a typing error in a test is not mistaken
        // for a key without a command.
        ADD_FAILURE() << "no key is spelled " << spelled;
        return "";
    }
    const Spelling& key = found->second;
    InputEvent event;
    event.kind = InputKind::KeyDown;
    event.key = key.binding.key;
    event.mods = key.binding.mods;
    KeyContext context;
    // A walk started by an earlier command counts too, even when the key is spelled without
    // "Walking: ".
    context.walking = key.scope == Scope::Walking || walks;
    context.drawing = key.scope == Scope::Drawing;
    context.starting = key.scope == Scope::Starting;
    // The plan is put in the matching tool so that its state agrees with the context; a command
    // run from here works on the plan itself and not on the context.
    if (context.drawing) {
        Glue::plan.setTool(plan::Tool::Draw);
    } else if (context.starting) {
        Glue::plan.setTool(plan::Tool::Start);
    }
    const Command* command = find_command(command_table(), event, context);
    if (command == nullptr) {
        return "";
    }
    // press does not ask command->enabled itself.
    command->run(*this);
    return command->name;
}

// The keys of the README's key table for sectoredit, each with the text of
// its row: "Drawing: Enter, Backspace" is two keys, both while drawing.
std::vector<std::pair<std::string, std::string>> readme_keys() {
    // Read from the source tree, so the test follows the README as it stands and needs no copy of
    // the table.
    std::ifstream in(std::string(SECTORWALK_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::size_t section = all.find("## sectoredit");
    // The search starts at the section's heading, so a table of the same form earlier in the file
    // is not taken. If the heading is missing, this search finds nothing either.
    const std::size_t table = all.find("| key | what |", section);
    EXPECT_NE(table, std::string::npos) << "the README's key table";
    std::vector<std::pair<std::string, std::string>> keys;
    std::istringstream lines(all.substr(table));
    std::string line;
    // Two lines are dropped: the table's header and the rule under it.
    std::getline(lines, line);
    std::getline(lines, line);
    // The table ends at the first line that does not begin with "| ".
    while (std::getline(lines, line) && line.rfind("| ", 0) == 0) {
        // The search starts at 2 to pass the row's opening "| ", so the text up to the bar is the
        // key cell.
        const std::size_t bar = line.find(" | ", 2);
        std::string cell = line.substr(2, bar - 2);
        std::string prefix;
        // The prefix keeps its colon and space because key_text spells the scope that way. It is
        // put before each key of the cell: "Drawing: Enter, Backspace" gives "Drawing: Enter" and
        // "Drawing: Backspace".
        if (const std::size_t colon = cell.find(": "); colon != std::string::npos) {
            prefix = cell.substr(0, colon + 2);
            cell = cell.substr(colon + 2);
        }
        std::size_t from = 0;
        while (from <= cell.size()) {
            std::size_t comma = cell.find(", ", from);
            std::size_t orWord = cell.find(" or ", from);
            // A separator that is not found is npos, the largest value, so the smaller of the two
            // is the next one present, and npos means the last key. In "Enter, Backspace" the
            // first end is 5, the next key starts at 7, and the second search finds nothing.
            const std::size_t end = std::min(comma, orWord);
            keys.push_back({prefix + cell.substr(from, end - from), line});
            if (end == std::string::npos) {
                break;
            }
            // Steps over the separator: ", " has 2 characters and " or " has 4.
            from = end + (end == comma ? 2 : 4);
        }
    }
    return keys;
}

// The key's text includes its scope, so the same key may serve one command on the plan and another
// while walking. Only a repeat within one scope is reported.
TEST(EditorCommandTable, NoKeyRunsTwoCommandsInOneScope) {
    std::map<std::string, std::string> seen;
    for (const Command& command : command_table()) {
        for (const KeyBinding& binding : command.keys) {
            const std::string key = key_text(binding, command.scope);
            EXPECT_EQ(seen.count(key), 0u)
                << key << " is both " << seen[key] << " and " << command.name;
            seen[key] = command.name;
        }
    }
}

TEST(EditorCommandTable, EveryRowHasANameALabelAndItsHelp) {
    std::set<std::string> names;
    for (const Command& command : command_table()) {
        SCOPED_TRACE(command.name);
        // insert reports false for a name already in the set. Names must be unique because
        // command_named finds a command by its name alone.
        EXPECT_TRUE(names.insert(command.name).second) << "a name twice";
        // Made into a string so that the characters are compared and not the addresses.
        EXPECT_NE(std::string(command.label), "");
        EXPECT_NE(std::string(command.help), "");
        EXPECT_NE(command.run, nullptr);
        EXPECT_TRUE(!command.keys.empty() || command.menu != Menu::None || command.button)
            << "a command with no key, no menu entry and no button cannot be given";
    }
}

// Each key the README lists, pressed where it says, runs a command that has
// that key there: none is taken by another mode's row or by a Shift that a
// row does not bind.
TEST(EditorCommandTable, EachKeyOfTheReadmeRunsTheCommandListingIt) {
    const auto keys = readme_keys();
    // Guards the loop below: if the README's layout changed and few rows were read, the test would
    // otherwise pass with little checked.
    ASSERT_GT(keys.size(), 40u);
    for (const auto& [key, row] : keys) {
        SCOPED_TRACE(row);
        // New parts for each key, so a tool or a walk started by one does not change what the next
        // one means.
        Parts parts;
        const std::string ran = parts.press(key);
        // When nothing ran the name is empty, no command has it, and the check below reports the
        // key.
        const Command* command = command_named(command_table(), ran);
        ASSERT_NE(command, nullptr) << key << " runs nothing";
        bool listed = false;
        for (const KeyBinding& binding : command->keys) {
            listed = listed || key_text(binding, command->scope) == key;
        }
        // Compared by text with the scope in it, so a command that answered from another mode's
        // row is caught.
        EXPECT_TRUE(listed) << key << " runs " << ran << ", which does not list it";
    }
}

// What the README says a key does, done to the glue and the stand-ins.
TEST(EditorCommandTable, EachKeyDoesWhatTheReadmeSays) {
    // The steps of a case: before sets the scene, the key is pressed, and done looks for the
    // effect.
    struct Case {
        const char* key;
        std::function<void(Parts&)> before;
        std::function<bool(Parts&)> done;
    };
    const auto nothing = [](Parts&) {};
    const auto selectFirst = [](Parts& p) {
        doc::Selection selection;
        selection.sectors = {0};
        p.Glue::session.select(selection);
    };
    // Raises the first floor from 0 to 1 through the session, so that it becomes a step that can
    // be undone. The edit reports ok and a name for the step, as a real one does.
    const auto raiseFirst = [](Parts& p) {
        p.Glue::session.run([](doc::Document& d, doc::Selection&) {
            d.sectors[0].floor = 1.0f;
            doc::Result result;
            result.ok = true;
            result.step = "raise";
            return result;
        });
    };
    const auto floorOf = [](Parts& p, std::size_t s) {
        return p.Glue::session.document().sectors[s].floor;
    };
    // The height keys move by 0.25: from floor 0 and ceiling 3, PgUp gives a floor of 0.25,
    // Shift+PgDn a ceiling of 2.75, and Ctrl+PgUp moves both. On the plan y grows downwards, so Up
    // must take the first corner from 0 to below 0.
    const Case cases[] = {
        {"Ctrl+Z", raiseFirst, [&](Parts& p) { return floorOf(p, 0) == 0.0f; }},
        {"Ctrl+Y",
         [&](Parts& p) {
             // The step is made and then undone, because redo needs an undone step to bring back.
             raiseFirst(p);
             p.Glue::session.undo();
         },
         [&](Parts& p) { return floorOf(p, 0) == 1.0f; }},
        {"Ctrl+Shift+Z",
         [&](Parts& p) {
             raiseFirst(p);
             p.Glue::session.undo();
         },
         [&](Parts& p) { return floorOf(p, 0) == 1.0f; }},
        {"Delete", selectFirst,
         [](Parts& p) { return p.Glue::session.document().sectors.size() == 1; }},
        {"Ctrl+A", nothing,
         [](Parts& p) { return p.Glue::session.selection().sectors.size() == 2; }},
        {"Ctrl+Shift+A", selectFirst,
         [](Parts& p) { return p.Glue::session.selection().sectors.empty(); }},
        {"Escape", selectFirst,
         [](Parts& p) { return p.Glue::session.selection().sectors.empty(); }},
        {"PgUp", selectFirst, [&](Parts& p) { return floorOf(p, 0) == 0.25f; }},
        {"Shift+PgDn", selectFirst,
         [](Parts& p) { return p.Glue::session.document().sectors[0].ceiling == 2.75f; }},
        {"Ctrl+PgUp", selectFirst,
         [&](Parts& p) {
             return floorOf(p, 0) == 0.25f &&
                    p.Glue::session.document().sectors[0].ceiling == 3.25f;
         }},
        {"Up", selectFirst,
         [](Parts& p) { return p.Glue::session.document().sectors[0].points[0].y < 0.0f; }},
        {"Ctrl+C", selectFirst, [](Parts& p) { return p.clipboard.has_value(); }},
        {"Ctrl+X", selectFirst,
         [](Parts& p) { return p.clipboard && p.Glue::session.document().sectors.size() == 1; }},
        {"Ctrl+V",
         [](Parts& p) {
             // A whole small document of one triangular room, since pasting reads the clipboard as
             // a document's text. The room then follows the pointer and is not yet part of the
             // map.
             p.clipboard = "[SECTOR]\n1 0 3 0 3\n[WALL]\n0 0 1 0 0\n1 0 0 1 0\n0 1 0 0 0\n";
         },
         [](Parts& p) { return p.Glue::plan.pasting(); }},
        {"Ctrl+D", selectFirst, [](Parts& p) { return p.Glue::plan.pasting(); }},
        {"D", nothing, [](Parts& p) { return p.Glue::plan.tool() == plan::Tool::Draw; }},
        {"R", nothing, [](Parts& p) { return p.Glue::plan.tool() == plan::Tool::Rectangle; }},
        {"W", nothing, [](Parts& p) { return p.Glue::plan.tool() == plan::Tool::Split; }},
        {"T", nothing, [](Parts& p) { return p.Glue::plan.tool() == plan::Tool::Start; }},
        {"Start: Left", nothing,
         [](Parts& p) { return p.Glue::plan.startFacing() == doc::Facing::left; }},
        {"[", nothing, [](Parts& p) { return p.Glue::plan.gridStep() == 0.5 * 1.0; }},
        {"H", nothing, [](Parts& p) { return p.draw.inner_holes; }},
        {"P", nothing, [](Parts& p) { return !p.visible; }},
        {"L", selectFirst, [](Parts& p) { return p.looks == 1; }},
        {"G", nothing, [](Parts& p) { return p.walks; }},
        {"Walking: Escape", [](Parts& p) { p.walks = true; }, [](Parts& p) { return !p.walks; }},
        {"Walking: PgUp",
         [](Parts& p) {
             // Nothing is selected here: the key must act on the aimed surface. Sector 1 is the
             // second room, whose floor goes from 0.5 to 0.75 while the first stays at 0.
             p.walks = true;
             DocSurface floor;
             floor.kind = SurfaceKind::floor;
             floor.sector = 1;
             p.aimed = floor;
         },
         [&](Parts& p) { return floorOf(p, 1) == 0.75f && floorOf(p, 0) == 0.0f; }},
        {"Ctrl+R", nothing, [](Parts& p) { return p.viewerRuns == 1; }},
        {"F1", nothing, [](Parts& p) { return p.helps == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Parts parts;
        // Read before the key is pressed, as the "[" case is judged against the step the plan
        // started with.
        const double grid = parts.Glue::plan.gridStep();
        c.before(parts);
        EXPECT_NE(parts.press(c.key), "");
        // Done apart from the rest because done sees the parts only after the press and cannot
        // know the earlier step.
        if (std::string(c.key) == "[") {
            EXPECT_EQ(parts.Glue::plan.gridStep(), grid / 2.0);
        } else {
            EXPECT_TRUE(c.done(parts)) << parts.Glue::session.statusText();
        }
    }
}

// Undo is there while a step can be undone or the plan holds something
// unfinished; redo while a step can be redone; a tool's button is checked
// while it is the tool, the preview's while it shows.
TEST(EditorCommandTable, WhenCommandsAreEnabledAndChecked) {
    // A command without an enabled function counts as enabled, and below one without a checked
    // function counts as unchecked. Both expect the name to be in the table.
    const auto enabled = [](const Parts& p, const char* name) {
        const Command* command = command_named(command_table(), name);
        return command->enabled == nullptr || command->enabled(p);
    };
    const auto checked = [](const Parts& p, const char* name) {
        const Command* command = command_named(command_table(), name);
        return command->checked != nullptr && command->checked(p);
    };
    Parts p;
    EXPECT_FALSE(enabled(p, "undo"));
    EXPECT_FALSE(enabled(p, "redo"));
    // The paste makes undo available with no step in the session, and cancel takes it away again.
    // This comes before the first edit, which would enable undo for another reason.
    p.Glue::plan.startPaste(open_text(TWO_ROOMS));
    EXPECT_TRUE(enabled(p, "undo")) << "a paste following the pointer";
    p.Glue::plan.cancel();
    EXPECT_FALSE(enabled(p, "undo"));
    // Deleting the two rooms makes the first real step, so undo is now enabled by the session and
    // not by the plan.
    select_all(p.Glue::session);
    delete_selection(p.Glue::session);
    EXPECT_TRUE(enabled(p, "undo"));
    // Undoing that one step leaves it to be redone.
    p.Glue::session.undo();
    EXPECT_TRUE(enabled(p, "redo"));

    // The select tool is the one a new plan starts with, and choosing another must clear its
    // check.
    EXPECT_TRUE(checked(p, "select_tool"));
    EXPECT_FALSE(checked(p, "draw_tool"));
    p.Glue::plan.setTool(plan::Tool::Draw);
    EXPECT_TRUE(checked(p, "draw_tool"));
    EXPECT_FALSE(checked(p, "select_tool"));
    EXPECT_TRUE(checked(p, "preview"));
    p.visible = false;
    EXPECT_FALSE(checked(p, "preview"));
}

} // namespace
