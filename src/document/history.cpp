/*
 * Puts the difference between two documents into a short text and keeps the editing steps as whole
 * documents with their selections and names. The steps form one line with an index at the current
 * one: undo, redo and a jump only move that index, while a commit cuts off whatever lies after it
 * and appends. The summary first pairs the old sectors with the new ones, then compares each pair.
 */
#include "document/history.h"

#include "map/float_text.h"

#include <optional>

namespace doc {

namespace {

// Parts past this many are only counted: five changed sectors give three named parts and "; 2
// more".
constexpr std::size_t MOST_NAMED = 3;

// "sectors 5 to 7" or "sector 5".
std::string sector_range(std::size_t first, std::size_t last) {
    return first == last ? "sector " + std::to_string(first + 1)
                         : "sectors " + std::to_string(first + 1) + " to " +
                               std::to_string(last + 1);
}

} // namespace

std::string change_summary(const Document& before, const Document& after) {
    std::vector<std::string> parts;
    std::size_t unnamed = 0;
    auto add = [&](std::string part) {
        if (parts.size() < MOST_NAMED) {
            parts.push_back(std::move(part));
        } else {
            ++unnamed;
        }
    };
    // Which sector of `after` each one of `before` became: the same slot,
    // unless sectors went, which leave the others in order (a sector whose
    // corners are the same is the same one).
    std::vector<std::optional<std::size_t>> became(before.sectors.size());
    bool aligned = true;
    if (after.sectors.size() >= before.sectors.size()) {
        for (std::size_t s = 0; s < before.sectors.size(); ++s) {
            became[s] = s;
        }
    } else {
        // j moves on only at a match, so order is kept: corners A, B, C against A, C pair A with 0
        // and C with 1, and B stays empty as the one gone.
        std::size_t j = 0;
        for (std::size_t s = 0; s < before.sectors.size(); ++s) {
            if (j < after.sectors.size() && before.sectors[s].points == after.sectors[j].points) {
                became[s] = j++;
            }
        }
        // A new sector left unpaired, say one reshaped in the same edit, makes the pairing
        // unreliable; no sector is then named and only the drop in number is told.
        aligned = j == after.sectors.size();
    }
    for (std::size_t s = 0; s < before.sectors.size() && aligned; ++s) {
        if (!became[s]) {
            add("sector " + std::to_string(s + 1) + " gone");
            continue;
        }
        const DocSector& was = before.sectors[s];
        const DocSector& is = after.sectors[*became[s]];
        std::string changes;
        auto change = [&](const char* what, const std::string& from, const std::string& to) {
            // The texts are compared, so a line never shows the same value on both sides of the
            // arrow.
            if (from != to) {
                changes += (changes.empty() ? "" : ", ") + std::string(what) + " " + from +
                           " \u2192 " + to;
            }
        };
        change("floor", floatText(was.floor), floatText(is.floor));
        change("ceiling", floatText(was.ceiling), floatText(is.ceiling));
        change("id", std::to_string(was.id), std::to_string(is.id));
        if (was.points != is.points) {
            changes += (changes.empty() ? "" : ", ") + std::string("reshaped");
        }
        if (!changes.empty()) {
            add("sector " + std::to_string(s + 1) + ": " + changes);
        }
    }
    // Growth is read as sectors appended at the end: 4 before and 6 after give "sectors 5 to 6
    // new".
    if (after.sectors.size() > before.sectors.size()) {
        add(sector_range(before.sectors.size(), after.sectors.size() - 1) + " new");
    } else if (!aligned) {
        const std::size_t gone = before.sectors.size() - after.sectors.size();
        add(std::to_string(gone) + (gone == 1 ? " sector fewer" : " sectors fewer"));
    }
    std::string out;
    for (const std::string& part : parts) {
        out += (out.empty() ? "" : "; ") + part;
    }
    if (unnamed > 0) {
        out += "; " + std::to_string(unnamed) + " more";
    }
    return out;
}

// A change the summary does not look at, such as a wall's portal alone, leaves it empty, and the
// step keeps its bare name.
std::string step_name(const std::string& step, const Document& before, const Document& after) {
    const std::string summary = change_summary(before, after);
    if (summary.empty()) {
        return step;
    }
    return step.empty() ? summary : step + " (" + summary + ")";
}

History::History(Document first, Selection selection, std::string name) {
    steps_.push_back({std::move(first), std::move(selection), std::move(name)});
}

void History::commit(Document document, Selection selection, std::string name) {
    // This must precede the append: with five steps and current_ at 2, three stay and the new one
    // lands at index 3, where current_ then moves.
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

// Steps after the index survive the jump, so redo still reaches them until the next commit.
bool History::go_to(std::size_t index) {
    if (index >= steps_.size()) {
        return false;
    }
    current_ = index;
    return true;
}

} // namespace doc
