// Which command a key press runs, by the rules of the command table.
#include "editor/commands.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int CTRL = plan::MOD_CONTROL;
constexpr int SHIFT = plan::MOD_SHIFT;
constexpr int ALT = plan::MOD_ALT;

// Every row carries this empty body, because the tests look commands up and spell their keys but
// never run one.
void none(CommandParts&) {}

// The order of the rows is part of the tests: the spelling test picks rows by index, 1 for redo, 4
// for walk and 5 for finish, so a row inserted before those shifts what it checks.
std::vector<Command> table() {
    return {
        Row("undo", "Undo", "", none).key(EditorKey::Z, CTRL),
        Row("redo", "Redo", "", none).key(EditorKey::Z, CTRL | SHIFT).key(EditorKey::Y, CTRL),
        Row("save", "Save", "", none).key(EditorKey::S, CTRL).alsoInFields(),
        Row("select", "Select", "", none).key(EditorKey::S),
        Row("walk", "Walk", "", none).key(EditorKey::G).once(),
        Row("finish", "Finish", "", none).key(EditorKey::Enter).in(Scope::Drawing),
        Row("cancel", "Cancel", "", none).key(EditorKey::Escape),
        Row("stop", "Stop", "", none).key(EditorKey::Escape).in(Scope::Walking),
        Row("turn", "Turn", "", none).key(EditorKey::Left).in(Scope::Starting),
        Row("nudge", "Nudge", "", none).key(EditorKey::Left),
    };
}

TEST(EditorCommands, AKeyRunsTheCommandOfItsChordAndMode) {
    struct Case {
        const char* what;
        EditorKey key;
        int mods;
        bool repeat;
        KeyContext context;
        const char* command; // "" for none
    };
    // No flag is set here, which stands for the plan with nothing under way. The contexts below
    // each set a single flag, so a row that differs only in its context shows the effect of that
    // one mode.
    const KeyContext plan;
    KeyContext typing;
    typing.typing = true;
    KeyContext drawing;
    drawing.drawing = true;
    KeyContext walking;
    walking.walking = true;
    KeyContext starting;
    starting.starting = true;
    const Case cases[] = {
        {"the chord", EditorKey::Z, CTRL, false, plan, "undo"},
        {"Shift makes another chord", EditorKey::Z, CTRL | SHIFT, false, plan, "redo"},
        {"a second key", EditorKey::Y, CTRL, false, plan, "redo"},
        {"Shift without a chord of its own", EditorKey::Y, CTRL | SHIFT, false, plan, "redo"},
        {"Shift on a plain key", EditorKey::S, SHIFT, false, plan, "select"},
        {"Alt is the tools'", EditorKey::S, ALT, false, plan, "select"},
        {"Ctrl is never dropped", EditorKey::G, CTRL, false, plan, ""},
        {"no binding", EditorKey::Q, 0, false, plan, ""},
        {"a text field keeps plain keys", EditorKey::S, 0, false, typing, ""},
        {"and its own undo", EditorKey::Z, CTRL, false, typing, ""},
        {"a Ctrl key meant for fields too", EditorKey::S, CTRL, false, typing, "save"},
        {"a held key repeats", EditorKey::Z, CTRL, true, plan, "undo"},
        {"unless the command runs once", EditorKey::G, 0, true, plan, ""},
        {"a mode's key outside it", EditorKey::Enter, 0, false, plan, ""},
        {"a mode's key in it", EditorKey::Enter, 0, false, drawing, "finish"},
        {"walking, only its keys", EditorKey::Escape, 0, false, walking, "stop"},
        {"walking, nothing else", EditorKey::S, 0, false, walking, ""},
        {"the plan's key", EditorKey::Escape, 0, false, plan, "cancel"},
        {"a mode's key before the plan's", EditorKey::Left, 0, false, starting, "turn"},
        {"the plan's key outside that mode", EditorKey::Left, 0, false, plan, "nudge"},
    };
    const std::vector<Command> commands = table();
    for (const Case& c : cases) {
        InputEvent event;
        event.kind = InputKind::KeyDown;
        event.key = c.key;
        event.mods = c.mods;
        event.repeat = c.repeat;
        // The modifiers of a row show when Shift falls away: Ctrl+Shift+Z has a binding of its own
        // and gives redo, while Ctrl+Shift+Y has none and is expected to fall back to Ctrl+Y, also
        // redo. Ctrl+G must not fall back to plain G.
        const Command* found = find_command(commands, event, c.context);
        // A null result becomes an empty string, so a row with "" demands that no command is
        // found. Making the name a std::string also compares the text, not the addresses of two
        // literals.
        EXPECT_EQ(found != nullptr ? std::string(found->name) : std::string(), c.command) << c.what;
    }
}

TEST(EditorCommands, KeysAreSpelledAsTheReadmeSpellsThem) {
    const std::vector<Command> commands = table();
    // Redo has two bindings, listed in the order they were added to its row.
    EXPECT_EQ(keys_text(commands[1]), "Ctrl+Shift+Z, Ctrl+Y");
    EXPECT_EQ(keys_text(commands[5]), "Drawing: Enter");
    EXPECT_EQ(button_text(commands[4]), "Walk (G)");
    // The table has no row for this key, so one is built on the spot; the key is spelled Del
    // although the command's label is Delete.
    EXPECT_EQ(button_text(Row("delete", "Delete", "", none).key(EditorKey::Delete)),
              "Delete (Del)");
}

} // namespace
