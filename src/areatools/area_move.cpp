#include "areatools/area_move.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "areatools/placed_records.h"
#include "mapdata/integer_text.h"

namespace morvane {

namespace {

// The lowest and highest of some values.
struct Span {
    int64_t Low = std::numeric_limits<int64_t>::max();
    int64_t High = std::numeric_limits<int64_t>::min();
    void Add(int64_t value) {
        Low = std::min(Low, value);
        High = std::max(High, value);
    }
};

// "LEFT from -3 to 6100": the values of a move that keep every offset in
// [low, high] inside [0, limit].
std::string Range(const std::string& name, const Span& offsets, int64_t first, int64_t last) {
    const int64_t from = first - offsets.Low;
    const int64_t to = last - offsets.High;
    if (from > to)
        return "no " + name + " fits";
    return name + " from " + std::to_string(from) + " to " + std::to_string(to);
}

} // namespace

AreaMoveResult MoveArea(StaticsStore& store, const AreaMove& move) {
    const MapGeometry map = store.Geometry();
    const AreaBounds& area = move.Area;
    AreaMoveResult result;
    LargeVector<PlacedRecord> placed;
    Span dx, dy, heights;
    size_t total = 0;
    size_t outsideMap = 0;
    size_t outsideHeights = 0;
    size_t inBlocks = 0;
    ForEachAreaBlock(area, map, [&](uint32_t block, uint32_t, uint32_t) {
        inBlocks += store.BlockBytes(block).size() / RecordSize;
    });
    placed.reserve(inBlocks);
    // The area is erased as it is read, while each block's records are at
    // hand; a refused move leaves the scope unfinished, which puts them back.
    StaticsStore::EditScope edit = store.BeginEdit();
    ForEachAreaBlockRead(area, store, [&](uint32_t block, uint32_t column, uint32_t row) {
        const std::span<const uint8_t> bytes = store.BlockBytes(block);
        for (size_t at = 0; at < bytes.size(); at += RecordSize) {
            const StaticRecord record = ReadRecord(bytes.subspan(at).first<RecordSize>());
            const uint32_t x = CellXOf(column, record);
            const uint32_t y = CellYOf(row, record);
            if (!area.Contains(x, y))
                continue;
            ++total;
            const int64_t offsetX = int64_t{x} - area.X1;
            const int64_t offsetY = int64_t{y} - area.Y1;
            dx.Add(offsetX);
            dy.Add(offsetY);
            heights.Add(record.Z);
            const int64_t newX = offsetX + move.Left;
            const int64_t newY = offsetY + move.Top;
            const int64_t newZ = int64_t{record.Z} + move.Dz;
            const bool inside =
                newX >= 0 && newY >= 0 && newX < int64_t{map.Width} && newY < int64_t{map.Height};
            const bool level = newZ >= -128 && newZ <= 127;
            outsideMap += inside ? 0 : 1;
            outsideHeights += level ? 0 : 1;
            if (inside && level)
                placed.push_back(PlaceRecord(map, static_cast<uint32_t>(newX),
                                             static_cast<uint32_t>(newY), record.Graphic,
                                             static_cast<int8_t>(newZ), record.Color));
        }
        if (!move.Copy)
            result.Erased += EraseInBlock(store, area, block, column, row);
    });
    if (outsideMap > 0 || outsideHeights > 0) {
        result.Refused = true;
        result.Erased = 0;
        std::string reason = "of the area's " + std::to_string(total) + " items, ";
        if (outsideMap > 0)
            reason += std::to_string(outsideMap) + " would land outside the map (" +
                      MapBoundsText(map) + ")";
        if (outsideHeights > 0)
            reason += std::string(outsideMap > 0 ? " and " : "") + std::to_string(outsideHeights) +
                      " would land outside the heights -128 to 127";
        reason += "; this area can move with " + Range("LEFT", dx, 0, int64_t{map.Width} - 1) +
                  ", " + Range("TOP", dy, 0, int64_t{map.Height} - 1) + " and " +
                  Range("a height change", heights, -128, 127) + "; nothing was changed";
        result.Reason = reason;
        return result;
    }
    if (placed.empty()) {
        result.Erased = 0;
        return result;
    }
    result.Moved = AppendPlacedRecords(store, placed, false).Added;
    edit.Finish(std::string(move.Copy ? "Copy Area " : "Move Area ") + AreaText(area) + " to " +
                std::to_string(move.Left) + ", " + std::to_string(move.Top) +
                (move.Dz != 0 ? ", height " + std::to_string(move.Dz) : std::string()) + " (" +
                ItemCountText(result.Moved) + ")");
    return result;
}

} // namespace morvane
