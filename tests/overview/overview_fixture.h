#pragma once
// Radar colour files built in the tests, and the overview of built statics.

#include <cstdint>
#include <map>
#include <vector>

#include "mapdata/statics_format.h"
#include "overview/overview_render.h"
#include "support/statics_fixture.h"

namespace morvane::test {

// A 15-bit colour from 5-bit channels.
constexpr uint16_t Rgb15(uint16_t red, uint16_t green, uint16_t blue) {
    return static_cast<uint16_t>((red << 10) | (green << 5) | blue);
}

// The statics images of a builder, as the overview reads them.
inline StaticsView ViewOfImages(const StaticsBuilder& statics) {
    return {statics.Index, statics.Data, statics.Map};
}

// The builder's block holding cell (x, y).
inline StaticsBuilder& At(StaticsBuilder& statics, uint32_t x, uint32_t y,
                          const std::vector<StaticRecord>& records) {
    return statics.Block(statics.Map.BlockNumber(x, y), records);
}

// A radar colour file holding the item colours given (graphic -> 16-bit
// value) and entries up to `lastGraphic`; terrain entries are 0.
inline std::vector<uint8_t> RadarFile(const std::map<uint16_t, uint16_t>& items,
                                      uint32_t lastGraphic) {
    std::vector<uint8_t> bytes((0x4000 + size_t{lastGraphic} + 1) * 2, 0);
    for (const auto& [graphic, value] : items)
        StoreU16(bytes.data() + (0x4000 + size_t{graphic}) * 2, value);
    return bytes;
}

} // namespace morvane::test
