#pragma once
// Removing, map-wide or inside an area, every item whose item ID is on a
// filter list: the block patch's "Execute" and "Patch" applied to many blocks.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "areatools/area_erase.h"
#include "mapdata/statics_store.h"

namespace morvane {

// Takes out every item whose item ID (Graphic + 0x4000 in unsigned decimal)
// equals an entry of the list exactly, as "Execute" compares them; with an
// area, only the items standing inside it. One undoable step. Returns the
// number removed.
size_t RemoveFilteredItems(StaticsStore& store, const std::vector<std::string>& filter,
                           const std::optional<AreaBounds>& area);

} // namespace morvane
