#pragma once
// What Search finds in one block: the status-log lines and one row per item.
// The editor shows it in its log and grid; morvane-cli list prints it.

#include <cstdint>
#include <string>
#include <vector>

#include "mapdata/statics_store.h"

namespace morvane {

struct ListedItem {
    uint32_t ItemId = 0; // Graphic + 0x4000
    uint32_t X = 0;      // absolute map cell
    uint32_t Y = 0;
    int32_t Z = 0;
    uint16_t Color = 0;
};

struct BlockListing {
    bool InsideMap = false;       // false: a position outside the map, nothing read
    uint32_t Block = 0;           // block number (valid when InsideMap)
    IndexEntry Entry;             // its entry as stored (valid when InsideMap)
    std::vector<std::string> Log; // the status-log lines, in order
    std::vector<ListedItem> Items;
};

inline constexpr const char* AnalysingLine = "Analysing.............";
inline constexpr const char* NoItemsLine = "There are no static items in this area";

// Lists the block holding position (x, y) as typed (taken as unsigned).
// A position outside the map lists nothing and says so in the log.
BlockListing ListBlock(const StaticsStore& store, int32_t x, int32_t y);

} // namespace morvane
