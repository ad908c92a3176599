// The keys of the file side's questions of choices (unsaved changes, work
// to recover, a file changed by another program, a file to replace, a map
// another editor has open). A choice's letter picks it alone or with Shift,
// never in a chord with Ctrl, Alt or Super: a shortcut pressed out of habit
// while a question is up (Ctrl+S, Ctrl+D, Ctrl+O) answers nothing. Escape
// and Enter take the choice that loses nothing, the last one.
#pragma once

#include "editor/file_side.h"
#include "editor/input.h"

#include <vector>

struct QuestionChoice {
    const char* label; // the button, its key in brackets
    EditorKey letter;  // None for the last, which Escape and Enter take
};

// The choices of a question in the order the dialog shows them; empty for
// the questions that ask for a path (the file browser) and for None.
const std::vector<QuestionChoice>& question_choices(FileSide::Question question);

// The choice a key pressed with `mods` held picks: its index, or -1.
int question_pick(FileSide::Question question, EditorKey key, int mods);

// Gives the file side the answer at `index` of question_choices(question).
void answer_question(FileSide& files, FileSide::Question question, int index);
