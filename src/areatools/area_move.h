#pragma once
// Moving (or copying) the items of an area in one step, with no file in
// between: an item at (X, Y, Z) lands at (X - X1 + Left, Y - Y1 + Top) at
// height Z + Dz. The area is erased first unless copying; then the items are
// appended to their new blocks in the area scan's order. A move that would
// put any item outside the map or the heights -128 … 127 changes nothing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "areatools/area_erase.h"
#include "mapdata/statics_store.h"

namespace morvane {

struct AreaMove {
    AreaBounds Area;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Dz = 0;
    bool Copy = false;
};

struct AreaMoveResult {
    size_t Moved = 0;  // items placed at their new position
    size_t Erased = 0; // items taken out of the area (a move, not a copy)
    bool Refused = false;
    // When refused: how many items would leave the map or the heights, and
    // how far the move could go.
    std::string Reason;
};

// Runs the move as one edit, named "Move Area …" or "Copy Area …".
AreaMoveResult MoveArea(StaticsStore& store, const AreaMove& move);

} // namespace morvane
