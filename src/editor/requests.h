// What the parts ask of the editor, as typed requests. A frame is: the
// requests the last frame's drawing made (a button, a menu entry, a row of
// a list clicked while it was drawn) applied, then the input, each event's
// requests applied before the next event is routed, then what is shown
// derived, then the drawing, which only collects requests. So a click on a
// button shows in the next frame after the one that saw it.
#pragma once

#include "document/problems.h"
#include "editor/commands.h"
#include "editor/session.h"

#include <cstddef>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace request {

struct RunCommand {
    const Command* command = nullptr;
};
// An edit the inspector or a field made, or a refusal it tells.
struct Edit {
    std::function<void(Session&)> edit;
};
// A problem clicked in the list: what it concerns is selected and brought into view.
struct FocusProblem {
    doc::Problem problem;
};
struct ApplyFix {
    doc::Fix fix;
};
// A step clicked in the History panel.
struct GoToStep {
    std::size_t step = 0;
};
// File, Recent files: a map opened, or a missing one taken off the list.
struct OpenRecent {
    std::string path;
};
struct ForgetRecent {
    std::string path;
};

} // namespace request

using Request =
    std::variant<request::RunCommand, request::Edit, request::FocusProblem, request::ApplyFix,
                 request::GoToStep, request::OpenRecent, request::ForgetRecent>;

// The requests of a frame's drawing, in the order they were made.
class Requests {
  public:
    template <class Kind> void push(Kind request) {
        queue_.emplace_back(std::in_place_type<Kind>, std::move(request));
    }
    bool empty() const { return queue_.empty(); }
    // All of them, once: the queue is empty after.
    std::vector<Request> takeAll() {
        std::vector<Request> all;
        all.swap(queue_);
        return all;
    }

  private:
    std::vector<Request> queue_;
};
