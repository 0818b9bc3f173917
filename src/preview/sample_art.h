#pragma once
// Art files for the demonstration map, drawn in code with simple shapes:
// run-length pictures for the walls, trees and a barrel, diamond tiles for
// the floor pieces.

#include <cstdint>
#include <span>
#include <string>

#include "mapdata/byte_buffer.h"

namespace morvane {

struct SampleArt {
    ByteBuffer Index; // "Artidx.mul": 12-byte entries, Offset 0xFFFFFFFF where there is no picture
    ByteBuffer Data;  // "Art.mul"
};

// Pictures for the given graphics, at entries graphic + 0x4000. A graphic the
// sample knows no picture for gets a plain run-length block in a colour of its own.
SampleArt MakeSampleArt(std::span<const uint16_t> graphics);

struct SampleArtPaths {
    std::string Index;
    std::string Data;
};

// Writes "Artidx.mul" and "Art.mul" into the folder and returns their paths.
SampleArtPaths WriteSampleArt(const std::string& directory, std::span<const uint16_t> graphics);

} // namespace morvane
