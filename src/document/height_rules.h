// What the height operations share: the sectors they act on and the rule
// every height they set must keep.
#pragma once

#include "document/operations.h"

#include <string>
#include <vector>

namespace doc::edit {

// The sectors once each, in the order given; refused for one that is not
// there, or when fewer than `at_least` remain (`why` says what needs them).
Result distinct_sectors(const Document& doc, const std::vector<std::size_t>& sectors,
                        std::vector<std::size_t>& out, std::size_t at_least = 1,
                        const std::string& why = "");

// Gives the sector these heights, or says why not (naming it `name`): they
// go beyond a float's range, or put the ceiling at or below the floor.
std::string give_heights(DocSector& sector, const std::string& name, double floor, double ceiling);

} // namespace doc::edit
