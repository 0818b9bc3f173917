// The art decoder on fuzzed art files held in memory.
//
// Input: entry number (2 bytes, signed, little-endian), the index file's size
// in bytes (1 byte), the index file, then the art data file.

#include <cstddef>
#include <cstdint>
#include <span>

#include "preview/art_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using namespace morvane;
    if (size < 3)
        return 0;
    const auto entry = static_cast<int16_t>(
        static_cast<uint16_t>(bytes[0] | (static_cast<unsigned>(bytes[1]) << 8)));
    const size_t indexSize = std::min<size_t>(bytes[2], size - 3);
    std::span<const uint8_t> input(bytes + 3, size - 3);
    MemoryArtSource index(input.first(indexSize));
    MemoryArtSource data(input.subspan(indexSize));

    static ArtCanvas canvas;
    static ArtCanvas before;
    before = canvas;
    const bool drawn = DecodeArt(data, index, entry, canvas);
    // An entry without a picture leaves the canvas exactly as it was.
    if (!drawn && canvas.Pixels != before.Pixels)
        __builtin_trap();
    return 0;
}
