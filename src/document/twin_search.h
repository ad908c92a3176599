// Where the twin of a wall may lie when no wall runs exactly back along it:
// what the problems list offers to mend and what the fixes then do.
#pragma once

#include "edit.h"

#include "map/geometry.h"

#include <glm/vec2.hpp>
#include <vector>

namespace doc::edit {

// A wall near wall k of sector s, run the other way in another sector, not
// exactly on it. An exact twin anywhere wins over every near one, whatever
// the slot order: the wall is then paired (or sealed), with nothing to snap.
bool near_twin(const Document& d, std::size_t s, std::size_t k, Twin& found);

// Where the reversed edge of wall k lies within one wall of sector t (a
// T-junction): that wall's index.
bool containing_wall(const Document& d, std::size_t s, std::size_t k, std::size_t t,
                     std::size_t& j);

// Where wall k runs back along several walls of sector t (a T-junction the
// other way round): the corners of t strictly inside it, in order from its
// start, when every piece between them runs back along a wall of t; empty
// otherwise.
std::vector<glm::vec2> spanned_corners(const Document& d, std::size_t s, std::size_t k,
                                       std::size_t t);

} // namespace doc::edit
