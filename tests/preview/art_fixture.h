#pragma once
// Art index and art data images built byte by byte in the tests, and a
// reference canvas to compare decoded pictures with.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "preview/art_decoder.h"

namespace morvane::test {

// One run of a run-length row: pixels to skip, then the pixels.
struct ArtRun {
    uint16_t XOffset = 0;
    std::vector<uint16_t> Pixels;
};
using ArtRow = std::vector<ArtRun>;

// Little-endian helpers.
void PutU16(std::vector<uint8_t>& bytes, uint16_t value);
void PutU32(std::vector<uint8_t>& bytes, uint32_t value);

// A run-length picture: Header, Width, Height, the row table and the rows,
// each closed by the (0, 0) run. The rows are stored in the order given by
// `storageOrder` (row numbers), or top to bottom when it is empty.
std::vector<uint8_t> RunLengthPicture(uint16_t width, const std::vector<ArtRow>& rows,
                                      uint32_t header = 1,
                                      const std::vector<size_t>& storageOrder = {});

// A diamond tile of 1012 pixels; pixel(r, i) gives the i-th pixel of tile row r.
std::vector<uint8_t> DiamondTile(const std::function<uint16_t(int, int)>& pixel);

// The two art files as byte images.
struct ArtImages {
    std::vector<uint8_t> Index;
    std::vector<uint8_t> Data;

    // Appends the picture to the data and points entry `entry` at it
    // (entries in between get Offset 0xFFFFFFFF).
    ArtImages& Picture(uint32_t entry, const std::vector<uint8_t>& picture);
    // Sets a raw entry.
    ArtImages& Entry(uint32_t entry, uint32_t offset, uint32_t length = 0);
    void WriteFiles(const std::string& indexPath, const std::string& dataPath) const;
};

// Decodes from the images in memory.
bool Decode(const ArtImages& images, int32_t entry, ArtCanvas& canvas);

// A canvas filled with a pattern no decoder writes, to see that it stays untouched.
ArtCanvas PatternCanvas();

// Describes the first pixel where two canvases differ ("" when equal).
std::string FirstDifference(const ArtCanvas& actual, const ArtCanvas& expected);

} // namespace morvane::test
