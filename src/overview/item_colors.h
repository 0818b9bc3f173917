#pragma once
// The colour each item graphic shows on the map overview: either from the
// game client's radar colour file ("radarcol.mul", 16-bit little-endian
// colours, entry 0x4000 + Graphic for items) or, without one, the mean of the
// pixels the item's art picture paints, worked out once per graphic.
//
// Colours are kept as the files store them: 15 bits, red in bits 10-14, green
// in 5-9, blue in 0-4 (bit 15 plays no part), so a whole-map picture costs two
// bytes a cell and turns into screen colours the way art pixels do.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "preview/art_decoder.h"

namespace morvane {

// A graphic whose items have no colour: they are passed over, as if absent.
inline constexpr uint16_t NoItemColor = 0xFFFF;
// The radar colour file's first item entry.
inline constexpr uint32_t RadarItemBase = 0x4000;

class ItemColors {
public:
    // Entry 0x4000 + graphic of the radar colour file's bytes; an entry past
    // the end of the file gives no colour.
    static ItemColors FromRadarColors(std::span<const uint8_t> file);
    // The mean colour of each graphic's art picture (entry = item ID), decoded
    // when the graphic is first asked for; an entry without a picture, or a
    // picture that paints nothing, gives no colour.
    static ItemColors FromArt(std::unique_ptr<ArtSource> data, std::unique_ptr<ArtSource> index);

    // The colour of items of this graphic, or NoItemColor.
    uint16_t ColorOf(uint16_t graphic) {
        const uint16_t color = table_[graphic];
        return color == NotYetKnown ? Resolve(graphic) : color;
    }

    // True when every graphic's colour is known already, so that ColorOf
    // changes nothing and threads may share these colours.
    bool AllKnown() const { return !artData_; }

    // Bytes the colour table holds.
    size_t MemoryBytes() const { return table_.size() * sizeof(uint16_t); }

private:
    static constexpr uint16_t NotYetKnown = 0xFFFE;

    ItemColors() : table_(size_t{1} << 16, NoItemColor) {}
    uint16_t Resolve(uint16_t graphic);

    std::vector<uint16_t> table_;
    std::unique_ptr<ArtSource> artData_;
    std::unique_ptr<ArtSource> artIndex_;
};

// Reads the radar colour file; throws FileError "Cannot open file <path>".
ItemColors ReadRadarColors(const std::string& path);
// Opens the art files (data first); throws FileError "Cannot open file <path>".
ItemColors ArtMeanColors(const std::string& artPath, const std::string& artIndexPath);

// The mean colour of the pixels the picture painted, or NoItemColor when it painted none.
uint16_t MeanColor(const ArtCanvas& canvas);

// The 15-bit colour of 8-bit channels, each rounded to the nearest 5-bit value.
uint16_t ToColor15(uint32_t red, uint32_t green, uint32_t blue);

} // namespace morvane
