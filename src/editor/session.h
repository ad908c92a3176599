// The document being edited, as every part of the editor sees it: the
// history of whole snapshots with their selections, a revision that changes
// with every change of the current document, what the plan and the panels
// show of it (worked out once per revision), and the status line's message.
//
// Every edit goes through run(): the operation works on a copy of the
// document and of the selection; it succeeds whole and becomes one step, or
// it is refused, the refusal is shown and nothing changes.
#pragma once

#include "document/document.h"
#include "document/history.h"
#include "document/operations.h"
#include "document/problems.h"
#include "plan/hit.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Session {
  public:
    // An operation on the copies: the selection it is given is the current
    // one, and what it leaves there is selected after the step.
    using Operation = std::function<doc::Result(doc::Document&, doc::Selection&)>;

    // What is shown of the current document.
    struct Derived {
        plan::Geometry geometry;
        std::vector<doc::Problem> problems;
        std::vector<float> floors; // the distinct floor heights, ascending
        std::size_t walls = 0;     // as the compiled tables would hold them
    };

    explicit Session(doc::Document first = {});

    const doc::Document& document() const { return history_.document(); }
    const doc::Selection& selection() const { return history_.selection(); }
    const doc::History& history() const { return history_; }
    std::uint64_t revision() const { return revision_; }
    const Derived& derived() const;

    // The one edit path; true when the step was made.
    bool run(const Operation& operation);

    // Selecting is no step.
    void select(doc::Selection selection) { history_.select(std::move(selection)); }

    void undo();
    void redo();
    void goTo(std::size_t step);

    // A document opened afresh: the history starts again from it.
    void restart(doc::Document first);
    // A whole document from elsewhere (recovered work) as one step.
    void replace(doc::Document document, const std::string& step);

    void markSaved() { history_.mark_saved(); }
    bool edited() const { return history_.edited(); }

    void status(std::string text, bool refusal = false);
    const std::string& statusText() const { return status_; }
    bool statusRefusal() const { return statusRefusal_; }

  private:
    doc::History history_;
    std::uint64_t revision_ = 0;
    mutable Derived derived_;
    mutable std::uint64_t derivedRevision_ = ~std::uint64_t(0);
    std::string status_;
    bool statusRefusal_ = false;
};
