// Undo and redo as whole snapshots of the document with its selection, one
// per finished operation, without limit. Selecting is not a step: the caller
// changes the current selection with select().
#pragma once

#include "document/document.h"

#include <string>
#include <vector>

namespace doc {

struct Snapshot {
    Document document;
    Selection selection;
    std::string name; // the step that led here ("open" for the first)
};

// What a step changed, for the history: each sector whose floor, ceiling
// or id changed ("sector 3: floor 0 → 0.25"), the sectors added, reshaped
// or gone; at most three sectors named, then how many more. Empty when
// nothing of that changed (a wall sealed, the comments).
std::string change_summary(const Document& before, const Document& after);

// The history's name of a step: its kind, then what it changed in brackets.
std::string step_name(const std::string& step, const Document& before, const Document& after);

class History {
  public:
    // The first snapshot: the document as opened (or empty).
    explicit History(Document first = {}, Selection selection = {}, std::string name = "open");

    const Document& document() const { return steps_[current_].document; }
    const Selection& selection() const { return steps_[current_].selection; }

    // A finished operation: its result becomes the current step; the steps
    // that were undone are dropped.
    void commit(Document document, Selection selection, std::string name);

    // Changes the current step's selection; no step.
    void select(Selection selection) { steps_[current_].selection = std::move(selection); }

    bool can_undo() const { return current_ > 0; }
    bool can_redo() const { return current_ + 1 < steps_.size(); }
    bool undo(); // false when there is nothing to undo
    bool redo();

    // Every step, the first being the opened document; `current` is the one shown.
    const std::vector<Snapshot>& steps() const { return steps_; }
    std::size_t current() const { return current_; }
    // Makes step `index` current (undoing or redoing up to it); false when out of range.
    bool go_to(std::size_t index);

    // The step at which the document was last saved; edited() compares with it.
    void mark_saved() { saved_ = current_; }
    bool edited() const { return saved_ != current_; }

  private:
    std::vector<Snapshot> steps_;
    std::size_t current_ = 0;
    std::size_t saved_ = 0;
};

} // namespace doc
