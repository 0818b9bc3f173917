#pragma once
// Item pictures from the art index and art data files, painted onto the
// preview's 121 x 225 canvas.

#include <array>
#include <cstdint>
#include <string>

namespace morvane {

// The preview bitmap: 24-bit colours red + green * 256 + blue * 65536, row by row.
struct ArtCanvas {
    static constexpr int Width = 121;
    static constexpr int Height = 225;
    std::array<uint32_t, Width * Height> Pixels{};

    ArtCanvas() { Pixels.fill(0xFFFFFF); }
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// The canvas colour of a 16-bit pixel given as its two bytes in file order.
uint32_t Color16ToRgb(uint8_t lo, uint8_t hi);

// Paints art entry `entry` onto the canvas (cleared to white first) and returns
// true; an entry without a picture leaves the canvas untouched and returns
// false. Opens the art data file first, then the index file; throws FileError
// "Cannot open file <path>" when either cannot be opened.
bool DrawArt(const std::string& artPath, const std::string& artIndexPath, int32_t entry,
             ArtCanvas& canvas);

} // namespace morvane
