/*
 * Ties three sides of a question together by index: the choices listed for the dialog, the choice
 * a key picks, and the answer handed to the file side. question_pick() searches the list that
 * question_choices() returns, and answer_question() turns the same index into the matching answer.
 * The order in the lists is therefore binding for the arrays and index tests further down.
 */
#include "editor/question_keys.h"

const std::vector<QuestionChoice>& question_choices(FileSide::Question question) {
    using Q = FileSide::Question;
    // The lists are static because a reference to them is returned and must outlive the call.
    static const std::vector<QuestionChoice> none;
    static const std::vector<QuestionChoice> unsaved = {{"Save (S)", EditorKey::S},
                                                        {"Discard (D)", EditorKey::D},
                                                        {"Cancel (Esc)", EditorKey::None}};
    static const std::vector<QuestionChoice> recover = {
        {"Recover (R)", EditorKey::R},
        {"Discard it (D)", EditorKey::D},
        {"Open the saved map, keeping it (Esc)", EditorKey::None}};
    static const std::vector<QuestionChoice> changed = {{"Reload (R)", EditorKey::R},
                                                        {"Save over it (O)", EditorKey::O},
                                                        {"Save as (A)", EditorKey::A},
                                                        {"Cancel (Esc)", EditorKey::None}};
    static const std::vector<QuestionChoice> replace = {{"Replace (R)", EditorKey::R},
                                                        {"Cancel (Esc)", EditorKey::None}};
    static const std::vector<QuestionChoice> locked = {
        {"Edit it anyway (E)", EditorKey::E}, {"Open it read-only (Esc)", EditorKey::None}};
    switch (question) {
    case Q::Unsaved:
        return unsaved;
    case Q::Recover:
        return recover;
    case Q::Changed:
        return changed;
    case Q::Replace:
        return replace;
    case Q::Locked:
        return locked;
    case Q::None:
    case Q::SaveAs:
    case Q::Publish:
    case Q::Open:
        break;
    }
    return none;
}

int question_pick(FileSide::Question question, EditorKey key, int mods) {
    const std::vector<QuestionChoice>& choices = question_choices(question);
    if (choices.empty()) {
        return -1;
    }
    // Tested before the modifiers, so Ctrl+Enter takes the last choice too. For unsaved changes
    // that is index 2, Cancel.
    if (key == EditorKey::Escape || key == EditorKey::Enter) {
        return int(choices.size()) - 1;
    }
    // Shift is absent from the mask, so Shift+S still picks Save.
    if ((mods & (plan::MOD_CONTROL | plan::MOD_ALT | plan::MOD_SUPER)) != 0) {
        return -1;
    }
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // Without the test for None, a key of None would match the last choice.
        if (choices[i].letter != EditorKey::None && choices[i].letter == key) {
            return int(i);
        }
    }
    return -1;
}

void answer_question(FileSide& files, FileSide::Question question, int index) {
    using Q = FileSide::Question;
    using Changed = FileSide::ChangedAnswer;
    // Lets the -1 of question_pick() through as no answer and keeps the array lookups below in
    // range.
    if (index < 0 || index >= int(question_choices(question).size())) {
        return;
    }
    switch (question) {
    case Q::Unsaved: {
        // Same order as the labels in unsaved: a choice moved there has to move here.
        const FileSide::Answer answers[] = {FileSide::Answer::Save, FileSide::Answer::Discard,
                                            FileSide::Answer::Cancel};
        files.answer(answers[index]);
        break;
    }
    case Q::Recover:
        files.answerRecover(index == 0   ? FileSide::RecoverAnswer::Recover
                            : index == 1 ? FileSide::RecoverAnswer::Discard
                                         : FileSide::RecoverAnswer::Keep);
        break;
    case Q::Changed: {
        const Changed answers[] = {Changed::Reload, Changed::SaveOver, Changed::SaveAs,
                                   Changed::Cancel};
        files.answerChanged(answers[index]);
        break;
    }
    case Q::Replace:
        files.answerReplace(index == 0);
        break;
    case Q::Locked:
        files.answerLocked(index == 0);
        break;
    // These have no choices, so the range check above has already returned.
    case Q::None:
    case Q::SaveAs:
    case Q::Publish:
    case Q::Open:
        break;
    }
}
