// The command table's rows and what reads them. Every command the author
// can give is one row: its name, its keys (with the modifiers, and the mode
// where they act), its menu entry, its label, its help text, when it is
// enabled and what it runs. Key handling, the menus, the buttons, the F1
// help and `sectoredit --list-commands` (which a test checks the manual's
// key table against) are all made from the rows.
//
// Keys: Ctrl must be held exactly as a binding says. Shift too, except that
// a key with no binding for its Shift state takes the one without it (so
// Shift+D is still D). Other modifiers are left to the tools (Alt: no
// snapping). Without Ctrl, a key never acts while a text field has the
// keys; with Ctrl, only in the commands that say so.
#pragma once

#include "editor/input.h"

#include <string>
#include <vector>

class CommandParts;

// Where a command's keys act.
enum class Scope {
    Plan,     // the editor as a whole, not walking
    Drawing,  // the draw tool is the tool
    Starting, // the start tool is the tool (its keys come before the plan's)
    Walking,  // walking the map in the whole window
};

enum class Menu { None, File, Edit, Map, View };

struct KeyBinding {
    EditorKey key = EditorKey::None;
    int mods = 0; // plan::MOD_CONTROL and plan::MOD_SHIFT as held
};

struct Command {
    const char* name; // for the buttons and the list ("save", "undo")
    std::vector<KeyBinding> keys;
    Scope scope = Scope::Plan;
    Menu menu = Menu::None;
    bool separated = false; // a line before its menu entry
    const char* label = ""; // the menu entry, and a button's text before its key
    const char* help = "";  // the F1 help's line, and the manual's
    void (*run)(CommandParts&) = nullptr;
    // Whether the menu entry and the button can be chosen; none: always. A
    // key runs the command anyway, which then says why there is nothing to do.
    bool (*enabled)(const CommandParts&) = nullptr;
    // A menu entry or button with a check mark: whether it is checked.
    bool (*checked)(const CommandParts&) = nullptr;
    const char* button = nullptr; // a shorter label for a button
    bool repeats = true;          // a key held down runs it again
    bool inFields = false;        // its Ctrl keys act while a text field has the keys
};

// A row as the table spells it: the name, label, help and action, then what
// the command has besides (keys, menu, ...).
struct Row : Command {
    Row(const char* name, const char* label, const char* help, void (*run)(CommandParts&)) {
        this->name = name;
        this->label = label;
        this->help = help;
        this->run = run;
    }
    Row& key(EditorKey key, int mods = 0) {
        keys.push_back({key, mods});
        return *this;
    }
    Row& in(Scope where) {
        scope = where;
        return *this;
    }
    Row& on(Menu where, bool afterALine = false) {
        menu = where;
        separated = afterALine;
        return *this;
    }
    Row& enabledWhen(bool (*when)(const CommandParts&)) {
        enabled = when;
        return *this;
    }
    Row& checkedWhen(bool (*when)(const CommandParts&)) {
        checked = when;
        return *this;
    }
    Row& buttonLabel(const char* text) {
        button = text;
        return *this;
    }
    Row& once() {
        repeats = false;
        return *this;
    }
    Row& alsoInFields() {
        inFields = true;
        return *this;
    }
};

// The editor's commands, every one (command_table.cpp), acting on the
// parts through command_parts.h.
const std::vector<Command>& command_table();

// PgUp and PgDn: the surface at the crosshair while walking or under the
// pointer in 3D, else the selected sectors' floors, by the height step.
void raise_or_lower(CommandParts& parts, int times);

// What decides which keys act.
struct KeyContext {
    bool typing = false; // a text field has the keys
    bool walking = false;
    bool drawing = false;  // the draw tool (or the rectangle tool, for a typed size) is the tool
    bool starting = false; // the start tool is the tool
};

// The command a key press runs, or null.
const Command* find_command(const std::vector<Command>& table, const InputEvent& key,
                            const KeyContext& context);

const Command* command_named(const std::vector<Command>& table, const std::string& name);

// "Ctrl+Shift+Z"; with the scope when it is a mode: "Walking: Escape".
std::string key_text(const KeyBinding& binding, Scope scope = Scope::Plan);
// Every key of the command, joined by ", ".
std::string keys_text(const Command& command);
// The key as a button shows it after its label: "Del", "Ctrl+R".
std::string button_text(const Command& command);

// One line a command: name, keys, menu, label and help, separated by tabs.
std::string list_commands(const std::vector<Command>& table);
