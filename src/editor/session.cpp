/*
 * Carries out edits, undo, redo and jumps on the history, and raises revision_ whenever the
 * current document changes. derived() compares that count with the one it last worked from, so a
 * change that did not raise it would leave stale geometry, floors and problems on show. run()
 * tries an operation on copies and commits them only when it succeeds.
 */
#include "editor/session.h"

#include "editor/selection.h"

#include <algorithm>

Session::Session(doc::Document first) : history_(std::move(first)) {}

const Session::Derived& Session::derived() const {
    if (derivedRevision_ != revision_) {
        derivedRevision_ = revision_;
        const doc::Document& d = document();
        derived_.geometry = plan_geometry(d);
        derived_.floors.clear();
        for (const doc::DocSector& sector : d.sectors) {
            derived_.floors.push_back(sector.floor);
        }
        // unique drops only adjacent equals, so the sort comes first: 0.5, 0, 0.5 becomes 0, 0.5.
        std::sort(derived_.floors.begin(), derived_.floors.end());
        derived_.floors.erase(std::unique(derived_.floors.begin(), derived_.floors.end()),
                              derived_.floors.end());
        derived_.problems = doc::find_problems(d);
        derived_.walls = doc::wall_total(d);
    }
    return derived_;
}

bool Session::run(const Operation& operation) {
    doc::Document changed = document();
    doc::Selection selection = this->selection();
    const doc::Result result = operation(changed, selection);
    if (!result) {
        status(result.reason.empty() ? "Refused." : "Refused: " + result.reason, true);
        return false;
    }
    // Named before the commit, while document() is still the old one and changed has not been
    // moved from.
    const std::string name = doc::step_name(result.step, document(), changed);
    history_.commit(std::move(changed), std::move(selection), name);
    ++revision_;
    status(result.step.empty() ? "Done." : "Done: " + result.step + ".");
    return true;
}

void Session::undo() {
    if (history_.undo()) {
        ++revision_;
        // current() has already stepped back: after undoing step 3 it is 2, and entry 3 names what
        // was undone.
        status("Undone: " + history_.steps()[history_.current() + 1].name + ".");
    } else {
        status("Nothing to undo.");
    }
}

void Session::redo() {
    if (history_.redo()) {
        ++revision_;
        status("Redone: " + history_.steps()[history_.current()].name + ".");
    } else {
        status("Nothing to redo.");
    }
}

void Session::goTo(std::size_t step) {
    if (step != history_.current() && history_.go_to(step)) {
        ++revision_;
        status("Back at step: " + history_.steps()[step].name + ".");
    }
}

void Session::restart(doc::Document first) {
    history_ = doc::History(std::move(first));
    // The count goes on across documents; starting again from 0 could repeat the number derived()
    // last worked from.
    ++revision_;
}

void Session::replace(doc::Document document, const std::string& step) {
    history_.commit(std::move(document), {}, step);
    ++revision_;
}

void Session::status(std::string text, bool refusal) {
    status_ = std::move(text);
    statusRefusal_ = refusal;
}
