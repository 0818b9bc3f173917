#include "overview/overview_render.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "mapdata/statics_format.h"
#include "mapdata/statics_store.h"

namespace morvane {

namespace {

constexpr uint32_t CellsPerBlock = BlockSize * BlockSize;
// Below every signed 8-bit height: the cell shows nothing yet.
constexpr int16_t NothingShows = std::numeric_limits<int16_t>::min();

// The bytes of a block's whole records inside the data image.
std::span<const uint8_t> BlockRecords(const StaticsView& statics, uint32_t block) {
    const size_t at = size_t{block} * IndexEntrySize;
    if (at + IndexEntrySize > statics.Index.size())
        return {};
    const IndexEntry entry = ReadIndexEntry(statics.Index.subspan(at).first<IndexEntrySize>());
    const BlockRange range = WholeRecordsInside(entry, statics.Data.size());
    return statics.Data.subspan(range.First, range.Count * RecordSize);
}

// The highest coloured item of each cell of one block.
struct BlockTop {
    std::array<int16_t, CellsPerBlock> Z;
    std::array<uint16_t, CellsPerBlock> Color;

    uint16_t CellColor(size_t cell) const { return Z[cell] == NothingShows ? 0 : Color[cell]; }
};

// Visits the block's coloured items that stand on a cell of the block, in
// stored order: visit(cell, z, color).
template <class Visit>
void ForEachShowingItem(std::span<const uint8_t> records, ItemColors& colors, Visit&& visit) {
    for (size_t at = 0; at + RecordSize <= records.size(); at += RecordSize) {
        const uint8_t cellX = records[at + 2];
        const uint8_t cellY = records[at + 3];
        if (cellX >= BlockSize || cellY >= BlockSize)
            continue;
        const uint16_t color = colors.ColorOf(ComposeU16(records[at], records[at + 1]));
        if (color == NoItemColor)
            continue;
        visit(size_t{cellY} * BlockSize + cellX, static_cast<int8_t>(records[at + 4]), color);
    }
}

void FindBlockTop(std::span<const uint8_t> records, ItemColors& colors, BlockTop& top) {
    top.Z.fill(NothingShows);
    ForEachShowingItem(records, colors, [&top](size_t cell, int16_t z, uint16_t color) {
        if (z >= top.Z[cell]) { // a later record of the same height covers an earlier one
            top.Z[cell] = z;
            top.Color[cell] = color;
        }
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

void RenderArea(const StaticsView& statics, ItemColors& colors, const CellArea& area,
                std::span<uint16_t> pixels) {
    if (!IsInsideMap(area, statics.Map) || pixels.size() < area.CellCount())
        throw std::invalid_argument("overview area outside the map or picture too small");
    const size_t width = area.Width();
    BlockTop top;
    // Block row by block row, so that the picture is written in long runs.
    for (uint32_t row = area.Top / BlockSize; row <= area.Bottom / BlockSize; ++row) {
        const uint32_t firstY = std::max(area.Top, row * BlockSize);
        const uint32_t lastY = std::min(area.Bottom, row * BlockSize + BlockSize - 1);
        for (uint32_t column = area.Left / BlockSize; column <= area.Right / BlockSize; ++column) {
            const uint32_t block = column * statics.Map.BlockRows() + row;
            FindBlockTop(BlockRecords(statics, block), colors, top);
            const uint32_t firstX = std::max(area.Left, column * BlockSize);
            const uint32_t lastX = std::min(area.Right, column * BlockSize + BlockSize - 1);
            for (uint32_t y = firstY; y <= lastY; ++y) {
                uint16_t* line = pixels.data() + (y - area.Top) * width;
                const size_t cellRow = size_t{y % BlockSize} * BlockSize;
                for (uint32_t x = firstX; x <= lastX; ++x)
                    line[x - area.Left] = top.CellColor(cellRow + x % BlockSize);
            }
        }
    }
}

std::vector<uint16_t> RenderArea(const StaticsView& statics, ItemColors& colors,
                                 const CellArea& area) {
    std::vector<uint16_t> pixels(IsInsideMap(area, statics.Map) ? area.CellCount() : 0);
    RenderArea(statics, colors, area, pixels);
    return pixels;
}

uint16_t BlockColor(const StaticsView& statics, ItemColors& colors, uint32_t block) {
    int16_t topZ = NothingShows;
    uint16_t topColor = 0;
    ForEachShowingItem(BlockRecords(statics, block), colors,
                       [&](size_t, int16_t z, uint16_t color) {
                           if (z >= topZ) {
                               topZ = z;
                               topColor = color;
                           }
                       });
    return topColor;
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
        for (uint32_t block = first; block < first + map.BlockRows(); ++block)
            blocks[block] = BlockColor(statics, colors, block);
        if (progress)
            progress(column + 1, map.BlockColumns());
    }
    return blocks;
}

} // namespace morvane
