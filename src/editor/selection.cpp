/*
 * Translates between the plan's items and the document's selection. Positions are the link for
 * points: one point item becomes a reference to each corner lying exactly there, and items_of()
 * folds such references back into one item. Walls and sectors cross over by index, which works
 * because the plan's geometry keeps the document's sector order.
 */
#include "editor/selection.h"

#include <algorithm>
#include <set>

// One outline is pushed for each sector, even an empty one: skipping any would shift the indices
// that plan items carry.
plan::Geometry plan_geometry(const doc::Document& d) {
    plan::Geometry geometry;
    for (const doc::DocSector& sector : d.sectors) {
        geometry.sectors.push_back(sector.points);
    }
    return geometry;
}

// Collects into a set, so a corner reached through several items appears once and the result comes
// out sorted. Positions are compared exactly, without tolerance, and each one is looked up in all
// sectors, which is how the neighbours' corners are found too.
std::vector<doc::PointRef> points_of(const doc::Document& d, const std::vector<plan::Item>& items) {
    std::set<doc::PointRef> refs;
    const auto at = [&](glm::vec2 p) {
        for (std::size_t s = 0; s < d.sectors.size(); ++s) {
            for (std::size_t k = 0; k < d.sectors[s].points.size(); ++k) {
                if (d.sectors[s].points[k] == p) {
                    refs.insert({s, k});
                }
            }
        }
    };
    for (const plan::Item& item : items) {
        // Handled before the bounds test below, because a point is looked up by its position and
        // its sector index is not used.
        if (item.kind == plan::ItemKind::Point) {
            at(item.point);
            continue;
        }
        if (item.sector >= d.sectors.size()) {
            continue;
        }
        const std::vector<glm::vec2>& outline = d.sectors[item.sector].points;
        if (item.kind == plan::ItemKind::Wall && item.wall < outline.size()) {
            at(outline[item.wall]);
            // The last wall ends at the first corner: in an outline of four, wall 3 runs from
            // corner 3 to (3 + 1) % 4 = 0.
            at(outline[(item.wall + 1) % outline.size()]);
        } else if (item.kind == plan::ItemKind::Sector) {
            for (const glm::vec2& p : outline) {
                at(p);
            }
        }
    }
    return {refs.begin(), refs.end()};
}

// A point item spreads to all corners at its position, so one item can add several references.
// Wall and sector indices are copied as they are; items_of() tests them against the document when
// going back.
doc::Selection selection_of(const doc::Document& d, const std::vector<plan::Item>& items) {
    doc::Selection selection;
    for (const plan::Item& item : items) {
        switch (item.kind) {
        case plan::ItemKind::Point:
            for (const doc::PointRef& ref : points_of(d, {item})) {
                selection.points.push_back(ref);
            }
            break;
        case plan::ItemKind::Wall:
            selection.walls.push_back({item.sector, item.wall});
            break;
        case plan::ItemKind::Sector:
            selection.sectors.push_back(item.sector);
            break;
        default:
            break;
        }
    }
    return selection;
}

std::vector<plan::Item> items_of(const doc::Document& d, const doc::Selection& selection) {
    std::vector<plan::Item> items;
    for (const doc::PointRef& ref : selection.points) {
        if (ref.sector < d.sectors.size() && ref.point < d.sectors[ref.sector].points.size()) {
            plan::Item item;
            item.kind = plan::ItemKind::Point;
            item.point = d.sectors[ref.sector].points[ref.point];
            // Three sectors meeting at a corner give three references but one position, so repeats
            // are dropped here. Walls and sectors need no such search, being named by index.
            if (std::find(items.begin(), items.end(), item) == items.end()) {
                items.push_back(item);
            }
        }
    }
    for (const doc::WallRef& ref : selection.walls) {
        if (ref.sector < d.sectors.size() && ref.wall < d.sectors[ref.sector].walls.size()) {
            plan::Item item;
            item.kind = plan::ItemKind::Wall;
            item.sector = ref.sector;
            item.wall = ref.wall;
            items.push_back(item);
        }
    }
    for (std::size_t s : selection.sectors) {
        if (s < d.sectors.size()) {
            plan::Item item;
            item.kind = plan::ItemKind::Sector;
            item.sector = s;
            items.push_back(item);
        }
    }
    return items;
}
