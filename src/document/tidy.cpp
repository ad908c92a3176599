// A corner goes when its two walls run straight on and merging them changes
// no portal: both solid and no other sector has a corner there (else the
// edit's last stage would split the merged wall there again), or both shared
// with one sector whose corner there goes too, the pair's state kept.
#include "document/tidy.h"

#include "edit.h"

#include "map/geometry.h"

#include <algorithm>

namespace doc {

using namespace edit;

namespace {

// Every wall of the sector, and every wall facing it, holds what pairing
// the edges would give it: merging there keeps the portals as they are.
bool paired(const Document& d, std::size_t s) {
    auto holds = [&](std::size_t t, std::size_t k) {
        const DocWall& w = d.sectors[t].walls[k];
        Twin twin{};
        if (!find_twin(d, t, k, twin)) {
            return w.portal == 0 && !w.sealed;
        }
        const DocWall& back = d.sectors[twin.sector].walls[twin.wall];
        return w.sealed && back.sealed
                   ? w.portal == 0
                   : !w.sealed && w.portal == static_cast<int32_t>(twin.sector + 1);
    };
    if (!closed(d.sectors[s])) {
        return false;
    }
    for (std::size_t t = 0; t < d.sectors.size(); ++t) {
        for (std::size_t k = 0; k < d.sectors[t].walls.size(); ++k) {
            const bool facing =
                portal_sector(d, d.sectors[t].walls[k].portal) == static_cast<long>(s);
            if ((t == s || facing) && closed(d.sectors[t]) && !holds(t, k)) {
                return false;
            }
        }
    }
    return true;
}

std::size_t corner_of(const DocSector& s, glm::vec2 p) {
    return static_cast<std::size_t>(std::find(s.points.begin(), s.points.end(), p) -
                                    s.points.begin());
}

// Drops one corner of sector s that can go; the sectors it changed are marked.
bool merge_one(Document& d, std::size_t s, const std::vector<bool>& eligible,
               std::vector<bool>& shaped) {
    DocSector& sector = d.sectors[s];
    const std::size_t n = sector.points.size();
    for (std::size_t k = 0; k < n && n > 3; ++k) {
        const std::size_t before = (k + n - 1) % n;
        const glm::vec2 prev = sector.points[before], p = sector.points[k],
                        next = sector.points[(k + 1) % n];
        const glm::dvec2 in = glm::dvec2(p) - glm::dvec2(prev),
                         out = glm::dvec2(next) - glm::dvec2(p);
        if (orient(prev, p, next) != 0 || in.x * out.x + in.y * out.y <= 0) {
            continue;
        }
        Twin a{}, b{};
        const bool shared_in = find_twin(d, s, before, a);
        const bool shared_out = find_twin(d, s, k, b);
        if (shared_in != shared_out ||
            (shared_in && (a.sector != b.sector || !eligible[a.sector]))) {
            continue;
        }
        const DocWall& w_in = sector.walls[before];
        const DocWall& w_out = sector.walls[k];
        if (w_in.portal != w_out.portal || w_in.sealed != w_out.sealed) {
            continue;
        }
        // No third sector may have a corner at p.
        bool crowded = false;
        for (std::size_t t = 0; t < d.sectors.size() && !crowded; ++t) {
            crowded = t != s && !(shared_in && t == a.sector) &&
                      corner_of(d.sectors[t], p) < d.sectors[t].points.size();
        }
        if (crowded) {
            continue;
        }
        if (shared_in) {
            DocSector& other = d.sectors[a.sector];
            if (other.points.size() <= 3) {
                continue;
            }
            erase_point(other, a.wall); // its walls at p are the two twins
            shaped[a.sector] = true;
        }
        erase_point(sector, k);
        shaped[s] = true;
        return true;
    }
    return false;
}

} // namespace

Result tidy_walls(Document& doc, const std::vector<std::size_t>& sectors) {
    std::vector<std::size_t> chosen = sectors;
    if (chosen.empty()) {
        for (std::size_t s = 0; s < doc.sectors.size(); ++s) {
            chosen.push_back(s);
        }
    }
    for (std::size_t s : chosen) {
        if (s >= doc.sectors.size()) {
            return refuse(sector_name(s) + " does not exist");
        }
    }
    std::vector<bool> eligible(doc.sectors.size());
    for (std::size_t s = 0; s < doc.sectors.size(); ++s) {
        eligible[s] = paired(doc, s);
    }
    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    for (std::size_t s : chosen) {
        while (eligible[s] && merge_one(d, s, eligible, shaped)) {
        }
    }
    const std::size_t saved = wall_total(doc) - wall_total(d);
    if (saved == 0) {
        return refuse(std::string("nothing to tidy: no two walls ") +
                      (sectors.empty() ? "in the map" : "of the selected sectors") +
                      " run straight on with the same portal");
    }
    return finish(doc, d, shaped, done("tidy walls: " + std::to_string(saved) + " fewer"));
}

} // namespace doc
