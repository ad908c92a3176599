/*
 * Copies sectors out as map text and brings such text back in as new sectors. Copying builds a
 * small document of the chosen sectors and writes it; pasting first opens and checks the text,
 * then takes an offset and appends the moved sectors to a copy of the target document. That copy
 * goes through finish(), which replaces the caller's document only on success. Portals are sector
 * numbers counted from 1, so both directions renumber them.
 */
#include "document/clipboard.h"

#include "document/map_file.h"
#include "document/outline.h"
#include "edit.h"
#include "files/input_file.h"

#include <algorithm>

namespace doc {

using namespace edit;

namespace {

// The name pasted text goes by in messages.
const char* const PASTED = "the pasted text";

} // namespace

std::string copy_text(const Document& doc, const std::vector<std::size_t>& sectors) {
    std::vector<std::size_t> chosen;
    for (std::size_t s : sectors) {
        if (s < doc.sectors.size()) {
            chosen.push_back(s);
        }
    }
    // A sector's place in this list becomes its number in the copy, so the list keeps document
    // order. A sector chosen twice must appear once, or the copy would overlap itself.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    if (chosen.empty()) {
        return "";
    }
    Document copy;
    for (std::size_t s : chosen) {
        DocSector sector = doc.sectors[s];
        for (DocWall& wall : sector.walls) {
            const long target = portal_sector(doc, wall.portal);
            const auto found = std::find(chosen.begin(), chosen.end(), std::size_t(target));
            if (target >= 0 && found != chosen.end()) {
                // With sectors 2 and 5 chosen (indices), portal 6 has target 5, found at position
                // 1, and becomes portal 2.
                wall.portal = static_cast<int32_t>(found - chosen.begin() + 1);
            } else {
                // A portal to a sector left behind, or a file's portal that
                // names no sector: solid, and no seal without its twin.
                wall.portal = 0;
                wall.sealed = false;
            }
        }
        copy.sectors.push_back(std::move(sector));
    }
    settle_notes(copy);
    return write_document(copy);
}

// `pasted` is assigned only after the last check, so a refusal leaves it as it was.
Result read_pasted(const std::string& text, Document& pasted) {
    if (text.size() > MAP_FILE_LIMIT) {
        return refuse("the pasted text is " + std::to_string(text.size()) +
                      " bytes long, more than a map file may be (" +
                      std::to_string(MAP_FILE_LIMIT) + ")");
    }
    long line = 0;
    if (const std::string fault = text_fault(text, line); !fault.empty()) {
        return refuse(std::string(PASTED) + " is no map: " + fault);
    }
    Document d;
    std::string reason;
    if (!open_document(text, PASTED, d, reason)) {
        return refuse(reason);
    }
    if (d.sectors.empty()) {
        return refuse("the pasted text holds no sector (a map's [SECTOR] and [WALL] records)");
    }
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        const DocSector& sector = d.sectors[s];
        if (!closed(sector)) {
            return refuse("the pasted " + sector_name(s) + "'s outline does not close");
        }
        glm::vec2 at;
        std::string fault = simple_fault(sector.points, at);
        if (fault.empty() && !convex(sector.points, at)) {
            fault = "its outline is not convex at " + point_text(at);
        }
        if (!fault.empty()) {
            return refuse("the pasted " + sector_name(s) + ": " + fault);
        }
        // Looking only at earlier sectors tests each pair once.
        for (std::size_t t = 0; t < s; ++t) {
            if (overlap(d.sectors[t].points, sector.points)) {
                return refuse("the pasted " + sector_name(s) + " overlaps its " + sector_name(t));
            }
        }
    }
    d.loose_walls.clear();
    d.open_report.clear();
    pasted = std::move(d);
    return done("read " + plural(pasted.sectors.size(), "sector", "sectors"));
}

glm::vec2 paste_offset(const Document& pasted, glm::vec2 at) {
    if (pasted.sectors.empty() || pasted.sectors.front().points.empty()) {
        return {0.0f, 0.0f};
    }
    // The first corner of the first sector lands on `at`: a corner at (2, 3) pasted at (10, 3)
    // gives the offset (8, 0).
    return at - pasted.sectors.front().points.front();
}

Result paste_sectors(Document& doc, const Document& pasted, glm::vec2 offset) {
    if (pasted.sectors.empty()) {
        return refuse("there is nothing to paste");
    }
    if (!finite(offset)) {
        return refuse("the place is not a finite number");
    }
    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    const std::size_t base = d.sectors.size();
    Result result = done("paste " + plural(pasted.sectors.size(), "sector", "sectors"));
    for (DocSector sector : pasted.sectors) {
        for (glm::vec2& p : sector.points) {
            p += offset;
            // Two finite numbers can still add up to infinity.
            if (!finite(p)) {
                return refuse("a point would move beyond the range of numbers");
            }
        }
        sector.open_ends.clear();
        for (DocWall& wall : sector.walls) {
            const long target = portal_sector(pasted, wall.portal);
            // The number is looked up among the pasted sectors, then shifted past those already
            // there: with 4 of them, pasted portal 2 has target 1 and becomes 6.
            wall.portal = target >= 0 ? static_cast<int32_t>(base + std::size_t(target) + 1) : 0;
        }
        result.created.push_back(d.sectors.size());
        d.sectors.push_back(std::move(sector));
        shaped.push_back(true);
    }
    // Only the new sectors are marked as shaped, so finish() welds and checks their outlines,
    // while sectors already there may still be split at junctions and paired with them.
    return finish(doc, d, shaped, result);
}

} // namespace doc
