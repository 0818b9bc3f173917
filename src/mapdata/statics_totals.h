#pragma once
// How many items a loaded statics pair holds, and in how many blocks: what
// Load and Save report, and what morvane-cli info prints.

#include <cstddef>

#include "mapdata/statics_store.h"

namespace morvane {

struct StaticsTotals {
    size_t Items = 0;           // whole records inside the data image, over all blocks
    size_t BlocksWithItems = 0; // blocks holding at least one of them
};

// Counts by the store's rule for a block's records; nothing before a Load.
StaticsTotals CountStatics(const StaticsStore& store);

} // namespace morvane
