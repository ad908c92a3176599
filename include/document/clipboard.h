// Sectors as map text, for the system clipboard: what is copied is a map of
// its own in the canonical form, so that it pastes into another editor
// window and reads in a text editor, and map text written by hand pastes as
// sectors. Portals between copied sectors stay portals; portals to sectors
// left behind are written solid, and a paste pairs every shared edge anew.
#pragma once

#include "document/operations.h"

#include <string>
#include <vector>

namespace doc {

// The sectors' records and walls (in slot order) as canonical map text;
// sectors the document does not hold are left out. Empty for none.
std::string copy_text(const Document& doc, const std::vector<std::size_t>& sectors);

// Reads pasted text as the sectors to paste. Refused, with the reason, when
// it is no map the viewer loads, holds no sector, or holds a sector that an
// operation could not leave (an outline that does not close, is not convex
// or crosses itself; sectors that overlap): the paste would be refused
// anyway, and is better refused where the text is named.
Result read_pasted(const std::string& text, Document& pasted);

// The offset that puts the pasted shape's first corner at `at`.
glm::vec2 paste_offset(const Document& pasted, glm::vec2 at);

// Adds the pasted sectors moved by `offset` after the document's own, their
// shared edges paired as for drawn sectors (with each other and with the
// sectors they meet), their corners landing beside the document's taking
// them as every operation's do (operations.h). Refused whole when one would
// overlap, a wall would nearly coincide with one of the document's without
// meeting it, or the map would pass a limit.
Result paste_sectors(Document& doc, const Document& pasted, glm::vec2 offset);

} // namespace doc
