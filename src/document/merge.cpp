// THEIRS's changes are made in a copy of OURS: all at once when they hold
// together, otherwise one by one, each refused change then a conflict.
// Removals come last, so that OURS's indices hold while the rest is made.
#include "document/merge.h"

#include "document/differences.h"
#include "document/outline.h"
#include "document/problems.h"
#include "map/float_text.h"

#include "edit.h"

#include <algorithm>
#include <functional>

namespace doc {

// Opens each block that theirs_side writes. The note for a sector THEIRS removed goes on
// differently after the colon, so a search for this mark does not find it.
const char* const THEIRS_MARK = "# merge conflict: THEIRS has ";

namespace {

// Corners must agree exactly and in order: the same shape begun at another corner counts as
// changed. Portals are left out of the comparison, since they are worked out again for the result,
// but a wall's comments count as part of the outline.
bool same_outline(const DocSector& a, const DocSector& b) {
    if (a.points != b.points || a.open_ends != b.open_ends || a.walls.size() != b.walls.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.walls.size(); ++k) {
        const DocWall& x = a.walls[k];
        const DocWall& y = b.walls[k];
        if (x.sealed != y.sealed || x.notes.before != y.notes.before ||
            x.notes.after != y.notes.after) {
            return false;
        }
    }
    return true;
}

bool same_comments(const DocSector& a, const DocSector& b) {
    return a.notes.before == b.notes.before && a.notes.after == b.notes.after;
}

// The parts of a sector that merge each on its own.
struct Field {
    // Names the part in conflict texts.
    const char* name;
    std::function<bool(const DocSector&, const DocSector&)> same;
    // Copies this part alone from the second sector into the first.
    std::function<void(DocSector&, const DocSector&)> take;
    std::function<std::string(const DocSector&)> show; // empty: not shown in a conflict
};

// The outline must stay first: merge recognises a change of shape by comparing with the front of
// this list. The list is static, so the Field pointers merge gathers stay valid.
const std::vector<Field>& fields() {
    static const std::vector<Field> all = {
        {"outline", same_outline,
         [](DocSector& to, const DocSector& from) {
             // Corners, open ends and walls travel together, because the walls are matched to the
             // corners by index.
             to.points = from.points;
             to.open_ends = from.open_ends;
             to.walls = from.walls;
             for (DocWall& w : to.walls) {
                 w.portal = 0; // paired again with the result's slots
                 w.source.reset();
             }
         },
         nullptr},
        {"floor", [](const DocSector& a, const DocSector& b) { return a.floor == b.floor; },
         [](DocSector& to, const DocSector& from) { to.floor = from.floor; },
         [](const DocSector& s) { return floatText(s.floor); }},
        {"ceiling", [](const DocSector& a, const DocSector& b) { return a.ceiling == b.ceiling; },
         [](DocSector& to, const DocSector& from) { to.ceiling = from.ceiling; },
         [](const DocSector& s) { return floatText(s.ceiling); }},
        {"id", [](const DocSector& a, const DocSector& b) { return a.id == b.id; },
         [](DocSector& to, const DocSector& from) { to.id = from.id; },
         [](const DocSector& s) { return std::to_string(s.id); }},
        {"comments", same_comments,
         [](DocSector& to, const DocSector& from) { to.notes = from.notes; }, nullptr},
    };
    return all;
}

// Sectors are the same when every listed part is; a difference in portal or source alone is no
// change.
bool same_sector(const DocSector& a, const DocSector& b) {
    for (const Field& f : fields()) {
        if (!f.same(a, b)) {
            return false;
        }
    }
    return true;
}

// THEIRS's sector as comment lines the author can take back: its record's
// values and its corners, a few a line so that every line fits one read.
std::string theirs_side(const DocSector& s, std::size_t theirs_slot, const std::string& why) {
    // theirs_slot is counted from 1, as the caller passes it.
    std::string text = std::string(THEIRS_MARK) + "sector " + std::to_string(theirs_slot) +
                       " as floor " + floatText(s.floor) + ", ceiling " + floatText(s.ceiling) +
                       ", id " + std::to_string(s.id) + " (" + why + ")\n";
    // Eight corners a line: ten corners make one line of eight and one of two. Every corner but
    // the last is followed by a comma, so a line that goes on ends in one.
    for (std::size_t k = 0; k < s.points.size(); k += 8) {
        text += k == 0 ? "#   corners:" : "#           ";
        for (std::size_t m = k; m < std::min(k + 8, s.points.size()); ++m) {
            text += " " + floatText(s.points[m].x) + " " + floatText(s.points[m].y) +
                    (m + 1 < s.points.size() ? "," : "");
        }
        text += "\n";
    }
    return text;
}

// A change of THEIRS, made on a copy of the result.
struct Change {
    // Works on the document it is given and sets the shaped flag of each sector whose outline it
    // replaces or adds; edit::finish receives those flags.
    std::function<void(Document&, std::vector<bool>&)> make;
    std::size_t sector; // OURS's index it concerns, or Conflict::NO_SECTOR for an addition
    std::size_t theirs;
    std::string what; // for its conflict, after the sector's name
};

// A conflict as first noted. Its indices stay as they were before removals, so that THEIRS's side
// can still be attached to the right sector; the end of merge turns it into a Conflict with the
// final index.
struct Pending {
    std::size_t ours; // index in the result before removals, or NO_SECTOR
    // NO_SECTOR when THEIRS removed the sector.
    std::size_t theirs;
    std::string text; // after the sector's name
};

} // namespace

// A three-way merge that leans to OURS: where both sides changed the same thing, OURS stays and
// THEIRS's version is written beside it as comments. Base sectors are matched to both sides, each
// difference is sorted into a change, a conflict or a removal, the changes are tried on the
// result, the conflicts are noted in it, and the removals are made last.
MergeResult merge(const Document& base, const Document& ours, const Document& theirs) {
    // When only one side changed anything, or both ended up alike, the document is returned whole
    // and no matching is needed.
    if (theirs == base || theirs == ours) {
        return {ours, {}};
    }
    if (ours == base) {
        return {theirs, {}};
    }
    const std::vector<std::size_t> to_ours = match_sectors(base, ours);
    const std::vector<std::size_t> to_theirs = match_sectors(base, theirs);
    // What no base sector was matched to was added by that side.
    std::vector<bool> ours_known(ours.sectors.size(), false), theirs_known(theirs.sectors.size(), false);
    for (std::size_t b = 0; b < base.sectors.size(); ++b) {
        if (to_ours[b] != NO_MATCH) {
            ours_known[to_ours[b]] = true;
        }
        if (to_theirs[b] != NO_MATCH) {
            theirs_known[to_theirs[b]] = true;
        }
    }
    constexpr std::size_t NONE = Conflict::NO_SECTOR;
    std::vector<Change> changes;
    std::vector<Pending> conflicts;
    std::vector<std::size_t> removed;
    for (std::size_t b = 0; b < base.sectors.size(); ++b) {
        const std::size_t o = to_ours[b], t = to_theirs[b];
        const DocSector& B = base.sectors[b];
        // THEIRS's removal goes through only if OURS left the sector as it was in base. If OURS
        // removed it too, there is nothing to do.
        if (t == NO_MATCH) {
            if (o != NO_MATCH && same_sector(ours.sectors[o], B)) {
                removed.push_back(o);
            } else if (o != NO_MATCH) {
                conflicts.push_back({o, NONE, "THEIRS removed it, OURS changed it"});
            }
            continue;
        }
        const DocSector& T = theirs.sectors[t];
        if (same_sector(T, B)) {
            continue;
        }
        if (o == NO_MATCH) {
            conflicts.push_back({NONE, t, "OURS removed it, THEIRS changed it"});
            continue;
        }
        const DocSector& O = ours.sectors[o];
        std::vector<const Field*> taken;
        std::string clash;
        // Each part is judged alone. With a base floor of 0, OURS at 0 and THEIRS at 8 takes the
        // 8; 4 and 8 clash as "floor (ours 4, theirs 8)"; 8 on both sides needs nothing.
        for (const Field& f : fields()) {
            if (f.same(T, B) || f.same(O, T)) {
                continue;
            }
            if (f.same(O, B)) {
                taken.push_back(&f);
                continue;
            }
            clash += std::string(clash.empty() ? "" : ", ") + f.name;
            if (f.show) {
                clash += " (ours " + f.show(O) + ", theirs " + f.show(T) + ")";
            }
        }
        // A clash does not hold back the other parts: OURS's floor can stay while THEIRS's id is
        // still taken.
        if (!clash.empty()) {
            conflicts.push_back({o, t, "both sides changed its " + clash});
        }
        if (taken.empty()) {
            continue;
        }
        std::string what;
        for (const Field* f : taken) {
            what += std::string(what.empty() ? "" : ", ") + f->name;
        }
        // The index and the list are captured by value because they end with this turn of the
        // loop, while theirs outlives every change.
        changes.push_back({[o, t, taken, &theirs](Document& d, std::vector<bool>& shaped) {
                               DocSector& s = d.sectors[o];
                               for (const Field* f : taken) {
                                   f->take(s, theirs.sectors[t]);
                               }
                               // taken keeps the order of fields(), so an outline among the parts
                               // is at its front. New heights, ids or comments alone do not mark
                               // the sector as shaped.
                               shaped[o] = shaped[o] || taken.front() == &fields().front();
                           },
                           o, t, "THEIRS's change of its " + what + " does not hold with OURS"});
    }
    for (std::size_t t = 0; t < theirs.sectors.size(); ++t) {
        if (theirs_known[t]) {
            continue;
        }
        const DocSector& T = theirs.sectors[t];
        // Added on both sides: once.
        bool twin = false;
        // Twins are found by their exact corners, among the sectors OURS added. If they differ
        // otherwise, say in floor height, OURS's stays and a conflict is noted, instead of two
        // sectors lying on one another.
        for (std::size_t o = 0; o < ours.sectors.size() && !twin; ++o) {
            if (ours_known[o] || ours.sectors[o].points != T.points) {
                continue;
            }
            twin = true;
            if (!same_sector(ours.sectors[o], T)) {
                conflicts.push_back({o, t, "both sides added it, differently"});
            }
        }
        if (twin) {
            continue;
        }
        changes.push_back({[t, &theirs](Document& d, std::vector<bool>& shaped) {
                               DocSector s = theirs.sectors[t];
                               // Portals number slots in THEIRS, which mean nothing in the result,
                               // so the walls start unpaired.
                               s.source.reset();
                               for (DocWall& w : s.walls) {
                                   w.portal = 0;
                                   w.source.reset();
                               }
                               d.sectors.push_back(std::move(s));
                               // Keeps one flag for each sector; finish gets both lists.
                               shaped.resize(d.sectors.size(), false);
                               shaped.back() = true;
                           },
                           NONE, t, "THEIRS added it"});
    }

    Document result = ours;
    // Makes the given changes as one step on a copy. The result is handed only to edit::finish, so
    // a refusal before that leaves it untouched.
    auto attempt = [&](const std::vector<const Change*>& some, Result& outcome) {
        Document d = result;
        std::vector<bool> shaped(d.sectors.size(), false);
        for (const Change* c : some) {
            c->make(d, shaped);
        }
        // Heights are compared once all the changes are in, since one side may have moved the
        // floor and the other the ceiling: THEIRS's floor of 64 under a ceiling OURS lowered to 64
        // is refused. The negated test also refuses NaN.
        for (const Change* c : some) {
            if (c->sector != NONE) {
                const DocSector& s = d.sectors[c->sector];
                if (!(s.ceiling > s.floor)) {
                    outcome = edit::refuse("its ceiling would be at or below its floor");
                    return;
                }
            }
        }
        outcome = edit::finish(result, d, shaped, edit::done("merge"));
    };
    std::vector<const Change*> all;
    // Pointers are taken only now that changes has stopped growing, as growth could move its
    // elements.
    for (const Change& c : changes) {
        all.push_back(&c);
    }
    Result together;
    attempt(all, together);
    // Trying everything together comes first because changes can depend on each other, such as two
    // neighbours whose shared wall moved. Singly, each is tried on the result so far, so an
    // earlier one can decide whether a later one holds.
    if (!together) {
        for (const Change* c : all) {
            Result one;
            attempt({c}, one);
            if (!one) {
                conflicts.push_back({c->sector, c->theirs, c->what + ": " + one.reason});
            }
        }
    }

    // THEIRS's side of each conflict, kept in the file.
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    // One pair of sectors can have several conflicts, such as a clash of floors and a refused
    // change of id. The note is written once, with the first one's text; the returned list still
    // has them all.
    for (const Pending& p : conflicts) {
        if (std::find(kept.begin(), kept.end(), std::make_pair(p.ours, p.theirs)) != kept.end()) {
            continue;
        }
        kept.emplace_back(p.ours, p.theirs);
        if (p.theirs == NONE) {
            result.sectors[p.ours].notes.before +=
                "# merge conflict: THEIRS removed this sector; OURS changed it\n";
            continue;
        }
        const std::string side = theirs_side(theirs.sectors[p.theirs], p.theirs + 1, p.text);
        // OURS no longer has the sector, so there is no record to put the lines before; they go to
        // the document's tail.
        if (p.ours == NONE) {
            result.tail += side;
        } else {
            result.sectors[p.ours].notes.before += side;
        }
    }
    // As the editor deletes them: the walls that faced them, portals and
    // sealed walls alike (a sector kept as a conflict keeps OURS's walls),
    // are paired again, so none is left without its twin.
    if (!removed.empty()) {
        // Only now may indices shift: the changes and notes above all used those of OURS.
        delete_sectors(result, removed);
    }
    settle_notes(result);
    if (check_document(result).count(Severity::Error) > 0) {
        // Not expected of what passed the last stage; still, never a map the
        // viewer refuses: OURS, with all of THEIRS's changes as conflicts.
        MergeResult fallback{ours, {}};
        // The conflicts gathered so far are dropped for this single one, and OURS goes back as it
        // came in, without notes.
        fallback.conflicts.push_back(
            {NONE, "THEIRS's changes together make a map the viewer refuses; none was merged"});
        return fallback;
    }

    MergeResult out;
    // Removals were gathered in base's order, which need not be ascending in OURS, and lower_bound
    // needs them sorted.
    std::sort(removed.begin(), removed.end());
    for (const Pending& p : conflicts) {
        Conflict c{NONE, ""};
        if (p.ours != NONE) {
            // Moves the index down by the number of removed sectors before it: with 2 and 5
            // removed, index 7 becomes 5 and is shown as sector 6. A removed sector has no
            // conflict itself, so p.ours is not in the list.
            c.sector = p.ours - static_cast<std::size_t>(std::lower_bound(removed.begin(),
                                                                          removed.end(), p.ours) -
                                                         removed.begin());
            c.text = "sector " + std::to_string(c.sector + 1) + ": " + p.text;
        } else {
            c.text = "THEIRS's sector " + std::to_string(p.theirs + 1) + ": " + p.text;
        }
        out.conflicts.push_back(std::move(c));
    }
    out.merged = std::move(result);
    return out;
}

} // namespace doc
