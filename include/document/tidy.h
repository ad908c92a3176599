// Tidying outlines: walls that run straight on from one to the next merge
// into one, which keeps a map within the wall table.
#pragma once

#include "document/operations.h"

#include <cstddef>
#include <vector>

namespace doc {

// Merges each run of walls that continue straight on (the corner between
// them on the line from the one before to the one after) into one wall,
// where no portal changes: both walls solid with no other sector's corner at
// the join, or both shared with the same sector, whose two walls merge as
// well. The sectors given, or every sector when none is given; a sector
// whose portals are not paired (a file's, before it is fixed) is left
// alone. The step says how many walls it saved ("tidy walls: 3 fewer");
// refused when there is nothing to merge.
Result tidy_walls(Document& doc, const std::vector<std::size_t>& sectors = {});

} // namespace doc
