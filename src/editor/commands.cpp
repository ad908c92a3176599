/*
 * Matches key presses against the rows of a command table, and turns the same rows into text for
 * buttons, help and the command list. No state is kept here: the table or the row comes in as an
 * argument each time. A key press is filtered by mode, then by key and modifiers, while the texts
 * are built up from one binding to all the keys of a row to the whole table. Commands are returned
 * as pointers into the table passed in, so they last only as long as that vector is left
 * unchanged.
 */
#include "editor/commands.h"

#include "plan/tools.h"

namespace {

const char* keyName(EditorKey key) {
    switch (key) {
    case EditorKey::Escape:
        return "Escape";
    case EditorKey::Enter:
        return "Enter";
    case EditorKey::Delete:
        return "Delete";
    case EditorKey::Backspace:
        return "Backspace";
    case EditorKey::Tab:
        return "Tab";
    case EditorKey::Left:
        return "Left";
    case EditorKey::Right:
        return "Right";
    case EditorKey::Up:
        return "Up";
    case EditorKey::Down:
        return "Down";
    case EditorKey::F1:
        return "F1";
    case EditorKey::Home:
        return "Home";
    case EditorKey::PageUp:
        return "PgUp";
    case EditorKey::PageDown:
        return "PgDn";
    case EditorKey::End:
        return "End";
    case EditorKey::LeftBracket:
        return "[";
    case EditorKey::RightBracket:
        return "]";
    case EditorKey::None:
        return "";
    // Every key that is not a letter needs its own case above. The index is the distance from A (C
    // gives 2), so the letters must stay consecutive in the enum.
    default: {
        static const char* const LETTERS[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                              "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                              "S", "T", "U", "V", "W", "X", "Y", "Z"};
        return LETTERS[int(key) - int(EditorKey::A)];
    }
    }
}

const char* scopeName(Scope scope) {
    switch (scope) {
    case Scope::Drawing:
        return "Drawing";
    case Scope::Starting:
        return "Start";
    case Scope::Walking:
        return "Walking";
    case Scope::Plan:
        break;
    }
    return "";
}

const char* menuName(Menu menu) {
    switch (menu) {
    case Menu::File:
        return "File";
    case Menu::Edit:
        return "Edit";
    case Menu::View:
        return "View";
    case Menu::Map:
        return "Map";
    case Menu::None:
        break;
    }
    return "";
}

// The modifiers that take part in matching. Any other held modifier is masked off, so Alt with a
// key matches the binding without Alt.
constexpr int CHORD = plan::MOD_CONTROL | plan::MOD_SHIFT;

// Walking shuts out the other three scopes. Plan rows still act while the draw or start tool is in
// use, so for the same chord the earlier row in the table wins.
bool acts(const Command& command, const KeyContext& context) {
    switch (command.scope) {
    case Scope::Plan:
        return !context.walking;
    case Scope::Drawing:
        return !context.walking && context.drawing;
    case Scope::Starting:
        return !context.walking && context.starting;
    case Scope::Walking:
        return context.walking;
    }
    return false;
}

} // namespace

const Command* find_command(const std::vector<Command>& table, const InputEvent& key,
                            const KeyContext& context) {
    if (key.kind != InputKind::KeyDown || key.key == EditorKey::None) {
        return nullptr;
    }
    const int held = key.mods & CHORD;
    // The exact chord first, then the same without Shift.
    for (const int wanted : {held, held & ~plan::MOD_SHIFT}) {
        // The whole table is searched for one chord before the next is tried. With Ctrl+Shift+Z
        // held, a Ctrl+Shift+Z row late in the table beats a Ctrl+Z row at its start; Ctrl+Z is
        // taken only if no row fits exactly.
        for (const Command& command : table) {
            if (!acts(command, context) || (key.repeat && !command.repeats)) {
                continue;
            }
            for (const KeyBinding& binding : command.keys) {
                if (binding.key != key.key || binding.mods != wanted) {
                    continue;
                }
                const bool ctrl = (binding.mods & plan::MOD_CONTROL) != 0;
                // In a text field the binding itself must have Ctrl and the row must allow fields.
                // Otherwise the search goes on to the next binding.
                if (context.typing && !(ctrl && command.inFields)) {
                    continue;
                }
                return &command;
            }
        }
    }
    return nullptr;
}

const Command* command_named(const std::vector<Command>& table, const std::string& name) {
    for (const Command& command : table) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

std::string key_text(const KeyBinding& binding, Scope scope) {
    std::string text;
    if (scope != Scope::Plan) {
        text = std::string(scopeName(scope)) + ": ";
    }
    if ((binding.mods & plan::MOD_CONTROL) != 0) {
        text += "Ctrl+";
    }
    if ((binding.mods & plan::MOD_SHIFT) != 0) {
        text += "Shift+";
    }
    return text + keyName(binding.key);
}

std::string keys_text(const Command& command) {
    std::string text;
    for (const KeyBinding& binding : command.keys) {
        text += (text.empty() ? "" : ", ") + key_text(binding, command.scope);
    }
    return text;
}

std::string button_text(const Command& command) {
    std::string label = command.button != nullptr ? command.button : command.label;
    if (command.keys.empty()) {
        return label;
    }
    // The first key added to the row is the one shown, without its mode. Only a bare "Delete" is
    // shortened: "Ctrl+Delete" stays as it is.
    std::string key = key_text(command.keys.front());
    if (key == "Delete") {
        key = "Del";
    }
    return label + " (" + key + ")";
}

std::string list_commands(const std::vector<Command>& table) {
    std::string out;
    for (const Command& command : table) {
        // An empty field still gets its tab, so each line keeps the same columns.
        out += std::string(command.name) + "\t" + keys_text(command) + "\t" +
               menuName(command.menu) + "\t" + command.label + "\t" + command.help + "\n";
    }
    return out;
}
