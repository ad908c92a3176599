/*
 * Keeps whole copies of the document with their selections in a list, where undo, redo and go_to
 * only move the current index.
 */
#include "document/history.h"

namespace doc {

History::History(Document first, Selection selection, std::string name) {
    steps_.push_back({std::move(first), std::move(selection), std::move(name)});
}

void History::commit(Document document, Selection selection, std::string name) {
    // Drops the undone steps: of steps 0 to 4 with current_ at 2, three stay and the new one
    // becomes 3.
    steps_.resize(current_ + 1);
    if (saved_ > current_) {
        saved_ = static_cast<std::size_t>(-1); // the saved step was undone and is gone
    }
    steps_.push_back({std::move(document), std::move(selection), std::move(name)});
    ++current_;
}

bool History::undo() {
    if (!can_undo()) {
        return false;
    }
    --current_;
    return true;
}

bool History::redo() {
    if (!can_redo()) {
        return false;
    }
    ++current_;
    return true;
}

bool History::go_to(std::size_t index) {
    if (index >= steps_.size()) {
        return false;
    }
    current_ = index;
    return true;
}

} // namespace doc
