// Between what the plan shows and what the document selects. The plan sees
// items: a point is a position (every corner there, of any sector, is that
// point), a wall or a sector is its index. The document's selection names
// corners by sector and index. Items that the document no longer holds are
// left out.
#pragma once

#include "document/document.h"
#include "plan/hit.h"

#include <vector>

// The sectors' outlines, as the plan draws them.
plan::Geometry plan_geometry(const doc::Document& d);

// Every corner of the document at a position the items move (a point's
// position, a wall's two ends, a sector's corners), in sector and index order.
std::vector<doc::PointRef> points_of(const doc::Document& d, const std::vector<plan::Item>& items);

doc::Selection selection_of(const doc::Document& d, const std::vector<plan::Item>& items);

// The selection's items: its points first (one per position), then its
// walls, then its sectors.
std::vector<plan::Item> items_of(const doc::Document& d, const doc::Selection& selection);
