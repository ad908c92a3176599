// The document's own rules: its equality, and the walls and portals as the
// compiled tables read them. Opening is in opening.cpp, the canonical
// writer and the compile in writing.cpp.
#include "document/document.h"

#include "text_layout.h"

namespace doc {

using namespace layout;

// Compares slot by slot, so reordered sectors are unequal. The counts are checked first because
// the loops index both sides. Where a record came from is not compared. Wall ends go through
// same_bits because == takes 0.0 and -0.0 as equal, and wall_end may return a written end
// differing only in that.
bool Document::operator==(const Document& o) const {
    auto same_notes = [](const Notes& a, const Notes& b) {
        return a.before == b.before && a.after == b.after;
    };
    if (sectors.size() != o.sectors.size() || loose_walls.size() != o.loose_walls.size() ||
        header != o.header || sector_section != o.sector_section ||
        wall_section != o.wall_section || sector_heading != o.sector_heading ||
        wall_heading != o.wall_heading || before_walls != o.before_walls || tail != o.tail) {
        return false;
    }
    for (std::size_t s = 0; s < sectors.size(); ++s) {
        const DocSector& a = sectors[s];
        const DocSector& b = o.sectors[s];
        if (a.points != b.points || a.open_ends != b.open_ends ||
            a.walls.size() != b.walls.size() || a.floor != b.floor || a.ceiling != b.ceiling ||
            a.id != b.id || !same_notes(a.notes, b.notes)) {
            return false;
        }
        for (std::size_t k = 0; k < a.walls.size(); ++k) {
            const DocWall& x = a.walls[k];
            const DocWall& y = b.walls[k];
            if (x.portal != y.portal || x.sealed != y.sealed || !same_notes(x.notes, y.notes) ||
                !same_bits(wall_end(a, k), wall_end(b, k))) {
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < loose_walls.size(); ++i) {
        const LooseWall& a = loose_walls[i];
        const LooseWall& b = o.loose_walls[i];
        if (a.start != b.start || a.end != b.end || a.portal != b.portal ||
            !same_notes(a.notes, b.notes)) {
            return false;
        }
    }
    return true;
}

// The caller supplies the first wall slot. A sector without corners gets 0 instead, so it does not
// point at another's walls.
Sector sector_record(const DocSector& sector, std::size_t first_wall) {
    const std::size_t n = sector.points.size();
    // The loader's id: the low 32 bits of one that does not fit.
    return {static_cast<int32_t>(sector.id), sector.floor, sector.ceiling, n == 0 ? 0 : first_wall,
            n};
}

// Takes over the three plain values only; corners, walls and notes stay as they were.
void set_record_values(DocSector& sector, const Sector& record) {
    sector.id = record.id;
    sector.floor = record.floor_height;
    sector.ceiling = record.ceiling_height;
}

// Counts one wall for each corner plus the loose ones: sectors of 4 and 3 corners with 2 loose
// walls give 9.
std::size_t wall_total(const Document& doc) {
    std::size_t n = doc.loose_walls.size();
    for (const DocSector& s : doc.sectors) {
        n += s.points.size();
    }
    return n;
}

glm::vec2 wall_end(const DocSector& sector, std::size_t k) {
    // Open ends, when present, hold the end of every wall and override the corners.
    if (!sector.open_ends.empty()) {
        return sector.open_ends[k];
    }
    // The last wall closes the outline: with 4 corners, wall 3 ends at corner 0.
    const glm::vec2 next = sector.points[k + 1 < sector.points.size() ? k + 1 : 0];
    // A written end counts only while it still equals the next corner, so one left stale by a
    // moved corner is ignored.
    if (k < sector.walls.size() && sector.walls[k].end_as_written == next) {
        return *sector.walls[k].end_as_written;
    }
    return next;
}

long portal_sector(const Document& doc, int32_t portal) {
    // Portals count sectors from 1, and 0 is solid. With 3 sectors, portal 3 gives index 2 and
    // portal 4 gives -1.
    if (portal <= 0 || static_cast<std::size_t>(portal) > doc.sectors.size()) {
        return -1;
    }
    return portal - 1;
}

} // namespace doc
