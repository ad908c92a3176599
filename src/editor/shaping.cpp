#include "editor/shaping.h"

#include "document/tidy.h"
#include "editor/edits.h"

#include <vector>

namespace {

// Runs the operation on the selected sectors, or asks for some.
template <typename Operation>
void onSelectedSectors(Session& session, const char* need, Operation operation) {
    const std::vector<std::size_t> chosen = selected_sectors(session);
    if (chosen.empty()) {
        session.status(need, true);
        return;
    }
    session.run([&](doc::Document& d, doc::Selection&) { return operation(d, chosen); });
}

} // namespace

void shift_selection(Session& session, doc::Surface surface, int times,
                     const ShapeSettings& settings) {
    onSelectedSectors(session, "Select sectors to raise or lower them.",
                      [&](doc::Document& d, const std::vector<std::size_t>& chosen) {
                          return doc::shift_heights(d, chosen, surface,
                                                    float(times) * settings.heightStep);
                      });
}

void split_into_steps(Session& session, const ShapeSettings& settings) {
    const doc::Selection& selected = session.selection();
    if (selected.walls.size() != 1 || !selected.sectors.empty() || !selected.points.empty()) {
        session.status("Select the one wall the steps climb from (click it), then split.", true);
        return;
    }
    const auto [sector, wall] = selected.walls.front();
    doc::StepOptions options;
    options.step = settings.heightStep;
    options.raise_ceilings = settings.raiseCeilings;
    session.run([&](doc::Document& d, doc::Selection& selection) {
        doc::Result result = doc::split_into_steps(d, sector, wall, settings.steps, options);
        selection = {};
        selection.sectors = result.created; // in the order they climb: ready for stairs
        return result;
    });
}

void make_stairs(Session& session, const ShapeSettings& settings) {
    doc::StepOptions options;
    options.step = settings.heightStep;
    onSelectedSectors(session, "Shift+click the sectors in the order they climb, then make stairs.",
                      [&](doc::Document& d, const std::vector<std::size_t>& chosen) {
                          return doc::make_stairs(d, chosen, options);
                      });
}

void ramp_selection(Session& session, doc::Surface surface) {
    onSelectedSectors(session,
                      "Shift+click the sectors from the ramp's first to its last, then ramp.",
                      [&](doc::Document& d, const std::vector<std::size_t>& chosen) {
                          return doc::ramp(d, chosen, surface);
                      });
}

void tidy_walls(Session& session) {
    const std::vector<std::size_t> chosen = selected_sectors(session);
    session.run([&](doc::Document& d, doc::Selection& selection) {
        doc::Result result = doc::tidy_walls(d, chosen);
        selection.points.clear(); // corners may be gone, walls renumbered
        selection.walls.clear();
        return result;
    });
}

bool set_start(Session& session, glm::vec2 at, doc::Facing facing) {
    return session.run([&](doc::Document& d, doc::Selection& selection) {
        selection = {};
        return doc::set_start(d, at, facing);
    });
}
