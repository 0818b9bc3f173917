#pragma once
// The map overview: one pixel per cell, the colour of the cell's highest item
// (the greatest signed Z; on a tie the later record in the block's stored
// order). Items without a colour are passed over; a cell where nothing shows
// is black (0). Pixels are 15-bit colours as ItemColors gives them.
//
// A block is read by the store's one rule (its whole records inside the data
// image); a record whose CellX or CellY is 8 or more names no cell of its
// block and is passed over as well.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "mapdata/map_geometry.h"
#include "overview/item_colors.h"

namespace morvane {

class StaticsStore;

// The statics an overview is drawn from: the two images and their map.
struct StaticsView {
    std::span<const uint8_t> Index;
    std::span<const uint8_t> Data;
    MapGeometry Map;
};
StaticsView ViewOf(const StaticsStore& store);

// A rectangle of cells, both ends included.
struct CellArea {
    uint32_t Left = 0;
    uint32_t Top = 0;
    uint32_t Right = 0;
    uint32_t Bottom = 0;

    uint32_t Width() const { return Right - Left + 1; }
    uint32_t Height() const { return Bottom - Top + 1; }
    size_t CellCount() const { return size_t{Width()} * Height(); }
    friend bool operator==(const CellArea&, const CellArea&) = default;
};
// The whole map as an area.
CellArea WholeMap(const MapGeometry& map);
// True when the area is not reversed and lies inside the map.
bool IsInsideMap(const CellArea& area, const MapGeometry& map);

// Draws the area (which must lie inside the map) row by row into pixels,
// which holds area.CellCount() entries.
void RenderArea(const StaticsView& statics, ItemColors& colors, const CellArea& area,
                std::span<uint16_t> pixels);
std::vector<uint16_t> RenderArea(const StaticsView& statics, ItemColors& colors,
                                 const CellArea& area);

// The colour of the block's highest item, as its cell shows it; black when
// nothing in the block shows. This is the picture of a map seen from afar.
uint16_t BlockColor(const StaticsView& statics, ItemColors& colors, uint32_t block);

// Called now and then with the block columns done so far and their number.
using OverviewProgress = std::function<void(uint32_t done, uint32_t total)>;

// BlockColor of every block, by block number. Gives nothing when `stop` was
// set before the end.
std::optional<std::vector<uint16_t>> RenderBlockColors(const StaticsView& statics,
                                                       ItemColors& colors,
                                                       const std::atomic<bool>& stop,
                                                       const OverviewProgress& progress = {});

} // namespace morvane
