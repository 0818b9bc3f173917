#pragma once
// A radar colour file for the demonstration map: each sample graphic's entry
// holds the mean colour of its sample picture, so the overview shows the map
// as its art looks; terrain entries are black.

#include <cstdint>
#include <span>
#include <string>

#include "mapdata/byte_buffer.h"

namespace morvane {

ByteBuffer MakeSampleRadarColors(std::span<const uint16_t> graphics);

// Writes "radarcol.mul" into the folder and returns its path.
std::string WriteSampleRadarColors(const std::string& directory,
                                   std::span<const uint16_t> graphics);

} // namespace morvane
