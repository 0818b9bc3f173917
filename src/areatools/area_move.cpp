#include "areatools/area_move.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "areatools/placed_records.h"
#include "mapdata/integer_text.h"
#include "mapdata/parallel_for.h"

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

// What the read of some block rows of the area finds: the new records of its
// items in the area scan's order, what the erase does to each of its blocks
// in that order, and how many items would land outside the map or the
// heights.
struct BandRead {
    AreaBounds Band; // the area's part in these block rows
    LargeVector<PlacedRecord> Placed;
    std::vector<BlockErase> Erases;
    size_t Total = 0;
    size_t OutsideMap = 0;
    size_t OutsideHeights = 0;
    size_t Erased = 0;

    void Add(const BandRead& other) {
        Total += other.Total;
        OutsideMap += other.OutsideMap;
        OutsideHeights += other.OutsideHeights;
        Erased += other.Erased;
    }
};

// The move as the read of each record needs it, passed by value so that the
// compiler keeps it in registers while it writes records byte by byte.
struct MoveFrame {
    AreaBounds Area;
    int64_t ShiftX = 0; // added to an item's X
    int64_t ShiftY = 0;
    int64_t Dz = 0;
    MapGeometry Map;
};

struct BlockTally {
    size_t Inside = 0;
    size_t OutsideMap = 0;
    size_t OutsideHeights = 0;
};

// Writes the new record of every item of the block that stands inside the
// area and lands on the map at a height that fits, from `out` on; returns
// the end of what it wrote.
PlacedRecord* PlaceBlockItems(std::span<const uint8_t> bytes, uint32_t column, uint32_t row,
                              const MoveFrame frame, PlacedRecord* out, BlockTally& tally) {
    size_t inside = 0;
    size_t outsideMap = 0;
    size_t outsideHeights = 0;
    for (size_t at = 0; at < bytes.size(); at += RecordSize) {
        const StaticRecord record = ReadRecord(bytes.subspan(at).first<RecordSize>());
        const uint32_t x = CellXOf(column, record);
        const uint32_t y = CellYOf(row, record);
        if (!frame.Area.Contains(x, y))
            continue;
        ++inside;
        const int64_t newX = int64_t{x} + frame.ShiftX;
        const int64_t newY = int64_t{y} + frame.ShiftY;
        const int64_t newZ = int64_t{record.Z} + frame.Dz;
        const bool onMap = newX >= 0 && newY >= 0 && newX < int64_t{frame.Map.Width} &&
                           newY < int64_t{frame.Map.Height};
        const bool level = newZ >= -128 && newZ <= 127;
        outsideMap += onMap ? 0 : 1;
        outsideHeights += level ? 0 : 1;
        if (!onMap || !level)
            continue;
        *out++ = PlaceRecord(frame.Map, static_cast<uint32_t>(newX), static_cast<uint32_t>(newY),
                             record.Graphic, static_cast<int8_t>(newZ), record.Color);
    }
    tally = {inside, outsideMap, outsideHeights};
    return out;
}

// Reads the blocks of the area in block rows first … last. Only reads the
// store, so bands can be read side by side.
void ReadBand(const StaticsStore& store, const AreaMove& move, uint32_t firstRow, uint32_t lastRow,
              BandRead& read) {
    const MapGeometry& map = store.Geometry();
    const AreaBounds& area = move.Area;
    read.Band = {area.X1, area.X2, std::max(area.Y1, firstRow * BlockSize),
                 std::min(area.Y2, lastRow * BlockSize + BlockSize - 1)};
    const AreaBlocks blocks = BlocksOf(read.Band, map);
    // Room for every record of the band's blocks. Counted column by column,
    // where the band's index entries lie side by side.
    size_t inBlocks = 0;
    for (uint32_t column = blocks.FirstColumn; column <= blocks.LastColumn; ++column)
        for (uint32_t row = blocks.FirstRow; row <= blocks.LastRow; ++row)
            inBlocks += store.BlockBytes(column * map.BlockRows() + row).size() / RecordSize;
    read.Placed.resize(inBlocks);
    if (!move.Copy)
        read.Erases.reserve(blocks.Count());
    const MoveFrame frame{area, int64_t{move.Left} - area.X1, int64_t{move.Top} - area.Y1, move.Dz,
                          map};
    PlacedRecord* out = read.Placed.data();
    ForEachAreaBlockRead(read.Band, store, [&](uint32_t block, uint32_t column, uint32_t row) {
        const std::span<const uint8_t> bytes = store.BlockBytes(block);
        BlockTally tally;
        out = PlaceBlockItems(bytes, column, row, frame, out, tally);
        read.Total += tally.Inside;
        read.OutsideMap += tally.OutsideMap;
        read.OutsideHeights += tally.OutsideHeights;
        if (move.Copy)
            return;
        const BlockErase erase = BlockEraseOf(store.Entry(block), bytes.size(), tally.Inside);
        read.Erases.push_back(erase);
        read.Erased += erase == BlockErase::Keep ? 0 : tally.Inside;
    });
    read.Placed.resize(static_cast<size_t>(out - read.Placed.data()));
}

// How far the items of the area lie from its corner, and their heights: what
// a refused move reports.
struct AreaReach {
    Span Dx, Dy, Heights;
};
AreaReach ReachOf(const StaticsStore& store, const AreaBounds& area) {
    AreaReach reach;
    ForEachAreaBlockRead(area, store, [&](uint32_t block, uint32_t column, uint32_t row) {
        const std::span<const uint8_t> bytes = store.BlockBytes(block);
        for (size_t at = 0; at < bytes.size(); at += RecordSize) {
            const StaticRecord record = ReadRecord(bytes.subspan(at).first<RecordSize>());
            const uint32_t x = CellXOf(column, record);
            const uint32_t y = CellYOf(row, record);
            if (!area.Contains(x, y))
                continue;
            reach.Dx.Add(int64_t{x} - area.X1);
            reach.Dy.Add(int64_t{y} - area.Y1);
            reach.Heights.Add(record.Z);
        }
    });
    return reach;
}

// Block rows a reading thread takes at least: below this, starting a thread
// costs more than it saves.
constexpr uint32_t RowsPerThread = 16;

} // namespace

AreaMoveResult MoveArea(StaticsStore& store, const AreaMove& move) {
    const MapGeometry map = store.Geometry();
    const AreaBounds& area = move.Area;
    AreaMoveResult result;
    const AreaBlocks blocks = BlocksOf(area, map);
    if (blocks.IsEmpty())
        return result;
    // The area is read in bands of block rows on every core, and nothing
    // changes before the whole area has been read: a refused move has
    // nothing to undo. The bands' records are then added in band order,
    // which is the area scan's order.
    const uint32_t rows = blocks.LastRow - blocks.FirstRow + 1;
    const unsigned threads = ThreadsFor(rows, RowsPerThread);
    const uint32_t bands = std::min(rows, threads * 4);
    std::vector<BandRead> reads(bands);
    ParallelFor(bands, threads, [&](size_t band) {
        ReadBand(store, move, blocks.FirstRow + static_cast<uint32_t>(rows * band / bands),
                 blocks.FirstRow + static_cast<uint32_t>(rows * (band + 1) / bands) - 1,
                 reads[band]);
    });
    BandRead whole;
    for (const BandRead& read : reads)
        whole.Add(read);
    if (whole.OutsideMap > 0 || whole.OutsideHeights > 0) {
        result.Refused = true;
        std::string reason = "of the area's " + std::to_string(whole.Total) + " items, ";
        if (whole.OutsideMap > 0)
            reason += std::to_string(whole.OutsideMap) + " would land outside the map (" +
                      MapBoundsText(map) + ")";
        if (whole.OutsideHeights > 0)
            reason += std::string(whole.OutsideMap > 0 ? " and " : "") +
                      std::to_string(whole.OutsideHeights) +
                      " would land outside the heights -128 to 127";
        const AreaReach reach = ReachOf(store, area);
        reason += "; this area can move with " +
                  Range("LEFT", reach.Dx, 0, int64_t{map.Width} - 1) + ", " +
                  Range("TOP", reach.Dy, 0, int64_t{map.Height} - 1) + " and " +
                  Range("a height change", reach.Heights, -128, 127) + "; nothing was changed";
        result.Reason = reason;
        return result;
    }
    if (whole.Total == 0)
        return result;
    StaticsStore::EditScope edit = store.BeginEdit();
    if (!move.Copy) {
        LargeVector<uint32_t> emptied = EmptiedBlocksList(area, map);
        for (const BandRead& read : reads) {
            auto erase = read.Erases.begin();
            ForEachAreaBlock(read.Band, map, [&](uint32_t block, uint32_t column, uint32_t row) {
                ApplyBlockErase(store, area, block, column, row, *erase++, emptied);
            });
        }
        store.ClearBlocks(emptied);
    }
    std::vector<std::span<const PlacedRecord>> runs;
    for (const BandRead& read : reads)
        runs.emplace_back(read.Placed);
    result.Moved = AppendPlacedRecords(store, runs, false).Added;
    result.Erased = whole.Erased;
    edit.Finish(std::string(move.Copy ? "Copy Area " : "Move Area ") + AreaText(area) + " to " +
                std::to_string(move.Left) + ", " + std::to_string(move.Top) +
                (move.Dz != 0 ? ", height " + std::to_string(move.Dz) : std::string()) + " (" +
                ItemCountText(result.Moved) + ")");
    return result;
}

} // namespace morvane
