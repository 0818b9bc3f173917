#include "overview/overview_render.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "mapdata/parallel_for.h"
#include "mapdata/statics_format.h"
#include "mapdata/statics_store.h"

namespace morvane {

namespace {

constexpr uint32_t CellsPerBlock = BlockSize * BlockSize;

// The bytes of a block's whole records inside the data image.
std::span<const uint8_t> BlockRecords(const StaticsView& statics, uint32_t block) {
    const size_t at = size_t{block} * IndexEntrySize;
    if (at + IndexEntrySize > statics.Index.size())
        return {};
    const IndexEntry entry = ReadIndexEntry(statics.Index.subspan(at).first<IndexEntrySize>());
    const BlockRange range = WholeRecordsInside(entry, statics.Data.size());
    return statics.Data.subspan(range.First, range.Count * RecordSize);
}

// How many blocks ahead the drawing asks for records to be fetched.
constexpr uint32_t PrefetchDistance = 8;

// The highest coloured item of each cell of one block, as one key a cell:
// the height raised by 129 above the colour, so that a greater key is a higher
// item, an item of the lowest height still beats an empty cell (key 0), and
// the colour is the key's low half. One more slot takes the records that name
// no cell of the block.
struct BlockTop {
    static constexpr size_t Nowhere = CellsPerBlock;
    std::array<uint32_t, CellsPerBlock + 1> Key;

    uint16_t CellColor(size_t cell) const { return static_cast<uint16_t>(Key[cell]); }
};

bool OnCellOfBlock(const uint8_t* record) {
    return (record[2] | record[3]) < BlockSize;
}

// The record's key as BlockTop keeps it; 0 when the item has no colour.
uint32_t KeyOf(const uint8_t* record, ItemColors& colors) {
    const uint32_t color = colors.ColorOf(ComposeU16(record[0], record[1]));
    const uint32_t height = static_cast<uint32_t>(static_cast<int8_t>(record[4]) + 129);
    return color == NoItemColor ? 0 : (height << 16) | color;
}

// A later record of the same height covers an earlier one.
uint32_t Higher(uint32_t earlier, uint32_t later) {
    return (later >> 16) >= (earlier >> 16) ? later : earlier;
}

// Runs visit(record) over the block's whole records in stored order.
template <class Visit> void ForEachRecord(std::span<const uint8_t> records, Visit&& visit) {
    const uint8_t* record = records.data();
    const uint8_t* const end = record + records.size() / RecordSize * RecordSize;
    for (; record != end; record += RecordSize)
        visit(record);
}

// Fills `top` from the block's records without a branch that depends on the
// records: the map's heights and cells are too random for branch prediction.
void FindBlockTop(std::span<const uint8_t> records, ItemColors& colors, BlockTop& top) {
    // The slot of the records that name no cell is never read: only the
    // cells' keys are cleared, in vector stores (a fill of this size becomes
    // a string instruction, slow to start, once per block).
    using Lanes = uint32_t __attribute__((vector_size(32)));
    for (size_t cell = 0; cell < CellsPerBlock; cell += 8) {
        const Lanes zero{};
        std::memcpy(top.Key.data() + cell, &zero, sizeof zero);
    }
    ForEachRecord(records, [&](const uint8_t* record) {
        const size_t cell =
            OnCellOfBlock(record) ? record[3] * BlockSize + record[2] : BlockTop::Nowhere;
        top.Key[cell] = Higher(top.Key[cell], KeyOf(record, colors));
    });
}

} // namespace

StaticsView ViewOf(const StaticsStore& store) {
    return {store.IndexImage(), store.DataImage(), store.Geometry()};
}

CellArea WholeMap(const MapGeometry& map) {
    return {0, 0, map.Width - 1, map.Height - 1};
}

bool IsInsideMap(const CellArea& area, const MapGeometry& map) {
    return area.Left <= area.Right && area.Top <= area.Bottom &&
           map.IsInside(area.Right, area.Bottom);
}

namespace {

// Draws the block columns first … last of the area into its pixels. Block
// column by block column, so that the index is read in its stored order; the
// records of the blocks a little ahead are fetched early, since blocks lie
// anywhere in the data file.
void RenderColumns(const StaticsView& statics, ItemColors& colors, const CellArea& area,
                   std::span<uint16_t> pixels, uint32_t firstColumn, uint32_t lastColumn) {
    const size_t width = area.Width();
    const uint32_t firstRow = area.Top / BlockSize;
    const uint32_t lastRow = area.Bottom / BlockSize;
    BlockTop top;
    for (uint32_t column = firstColumn; column <= lastColumn; ++column) {
        const uint32_t firstX = std::max(area.Left, column * BlockSize);
        const uint32_t lastX = std::min(area.Right, column * BlockSize + BlockSize - 1);
        const uint32_t columnStart = column * statics.Map.BlockRows();
        for (uint32_t row = firstRow; row <= lastRow; ++row) {
            const uint32_t block = columnStart + row;
            if (row + PrefetchDistance <= lastRow)
                PrefetchBlockRecords(statics.Index, statics.Data, block + PrefetchDistance);
            FindBlockTop(BlockRecords(statics, block), colors, top);
            const uint32_t firstY = std::max(area.Top, row * BlockSize);
            const uint32_t lastY = std::min(area.Bottom, row * BlockSize + BlockSize - 1);
            if (lastX - firstX == BlockSize - 1 && lastY - firstY == BlockSize - 1) {
                // The whole block: eight rows of eight, which the compiler
                // turns into a few vector moves.
                uint16_t* corner =
                    pixels.data() + (firstY - area.Top) * width + (firstX - area.Left);
                for (size_t cellY = 0; cellY < BlockSize; ++cellY)
                    for (size_t cellX = 0; cellX < BlockSize; ++cellX)
                        corner[cellY * width + cellX] = top.CellColor(cellY * BlockSize + cellX);
                continue;
            }
            for (uint32_t y = firstY; y <= lastY; ++y) {
                uint16_t* line = pixels.data() + (y - area.Top) * width;
                const size_t cellRow = size_t{y % BlockSize} * BlockSize;
                for (uint32_t x = firstX; x <= lastX; ++x)
                    line[x - area.Left] = top.CellColor(cellRow + x % BlockSize);
            }
        }
    }
}

// Block columns a drawing thread takes at least: below this, starting a thread
// costs more than it saves.
constexpr uint32_t ColumnsPerThread = 64;

} // namespace

void RenderArea(const StaticsView& statics, ItemColors& colors, const CellArea& area,
                std::span<uint16_t> pixels) {
    if (!IsInsideMap(area, statics.Map) || pixels.size() < area.CellCount())
        throw std::invalid_argument("overview area outside the map or picture too small");
    const uint32_t firstColumn = area.Left / BlockSize;
    const uint32_t columns = area.Right / BlockSize - firstColumn + 1;
    // Colours worked out on demand from art are not shared between threads.
    const unsigned threads = colors.AllKnown() ? ThreadsFor(columns, ColumnsPerThread) : 1;
    ParallelFor(threads, threads, [&](size_t part) {
        RenderColumns(statics, colors, area, pixels,
                      firstColumn + static_cast<uint32_t>(columns * part / threads),
                      firstColumn + static_cast<uint32_t>(columns * (part + 1) / threads) - 1);
    });
}

std::vector<uint16_t> RenderArea(const StaticsView& statics, ItemColors& colors,
                                 const CellArea& area) {
    std::vector<uint16_t> pixels(IsInsideMap(area, statics.Map) ? area.CellCount() : 0);
    RenderArea(statics, colors, area, pixels);
    return pixels;
}

uint16_t BlockColor(const StaticsView& statics, ItemColors& colors, uint32_t block) {
    uint32_t highest = 0;
    ForEachRecord(BlockRecords(statics, block), [&](const uint8_t* record) {
        highest = Higher(highest, OnCellOfBlock(record) ? KeyOf(record, colors) : 0);
    });
    return static_cast<uint16_t>(highest);
}

std::optional<std::vector<uint16_t>> RenderBlockColors(const StaticsView& statics,
                                                       ItemColors& colors,
                                                       const std::atomic<bool>& stop,
                                                       const OverviewProgress& progress) {
    const MapGeometry& map = statics.Map;
    std::vector<uint16_t> blocks(map.BlockCount());
    for (uint32_t column = 0; column < map.BlockColumns(); ++column) {
        if (stop.load(std::memory_order_relaxed))
            return std::nullopt;
        const uint32_t first = column * map.BlockRows();
        for (uint32_t block = first; block < first + map.BlockRows(); ++block) {
            if (block + PrefetchDistance < first + map.BlockRows())
                PrefetchBlockRecords(statics.Index, statics.Data, block + PrefetchDistance);
            blocks[block] = BlockColor(statics, colors, block);
        }
        if (progress)
            progress(column + 1, map.BlockColumns());
    }
    return blocks;
}

} // namespace morvane
