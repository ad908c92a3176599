// Holes cut out of a sector: a shape drawn wholly inside one becomes a
// pillar (solid) or a sector of its own with its own heights, and the rest of
// the host becomes convex sectors joined by portals. Each is one operation:
// it succeeds whole or refuses with the reason.
#pragma once

#include "document/operations.h"

#include <optional>
#include <vector>

namespace doc {

struct HoleOptions {
    // false: the hole is solid (a pillar); true: a sector of its own, joined
    // to the host's pieces by portals (a platform, a pit).
    bool inner_sector = false;
    float floor = 0.0f; // the inner sector's heights
    float ceiling = 4.0f;
    int32_t id = 0; // 0: the new slot's number
};

// The closed convex sector whose inside holds every corner of the outline
// strictly (none on or beyond its walls), if there is one.
std::optional<std::size_t> hole_host(const Document& doc, const std::vector<glm::vec2>& points);

// Cuts the outline (any winding, convex or not, the last point need not
// repeat the first) out of sector `host`, which must hold it strictly. The
// rest of the host becomes convex pieces: for a convex hole of k corners, k
// pieces, each cut off by a wall from a corner of the hole to the host's edge;
// a concave hole is cut as its convex hull, and the pockets between the hull
// and the hole become pieces of their own. Every piece keeps the host's
// heights, id and walls (its portals to neighbours); the first keeps the
// host's slot and comments, the others come after the last sector. An inner
// sector (split into convex sectors when the hole is concave) comes after
// them. Result::created lists the inner sectors, or for a pillar the pieces.
// Refused, saying how many sectors it would need, past the limits.
Result cut_hole(Document& doc, std::size_t host, const std::vector<glm::vec2>& points,
                const HoleOptions& options = {});

// What drawing a closed shape does: wholly inside a sector, a hole cut from
// it (an inner sector with the options' heights and id when
// `options.inner_holes`, else a pillar); anywhere else, draw_sector.
Result draw_shape(Document& doc, const std::vector<glm::vec2>& points,
                  const DrawOptions& options = {});

} // namespace doc
