#pragma once
// Item pictures from the art index and art data files, painted onto the
// preview's 121 x 225 canvas.
//
// An entry without a picture (Offset 0xFFFFFFFF, a negative entry number, an
// entry lying past the end of the index file, or picture data running past the
// end of the data file) leaves the canvas exactly as it was. Of a run-length
// picture only what can show is read, and each byte of it once: the rows of
// the canvas, and of each row its runs until the row has passed the canvas's
// right edge. The work is bounded by the canvas, whatever the file holds.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "mapdata/file_reading.h"

namespace morvane {

// The preview bitmap: 24-bit colours red + green * 256 + blue * 65536, row by row.
// Painted marks the pixels a picture set, as opposed to the white background
// (the map overview averages only those).
struct ArtCanvas {
    static constexpr int Width = 121;
    static constexpr int Height = 225;
    std::array<uint32_t, Width * Height> Pixels{};
    std::bitset<Width * Height> Painted;

    ArtCanvas() { Pixels.fill(0xFFFFFF); }
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    // Sets one pixel; a pixel outside the canvas is dropped.
    void Set(int64_t x, int64_t y, uint32_t color) {
        if (x >= 0 && x < Width && y >= 0 && y < Height) {
            const size_t at = static_cast<size_t>(y) * Width + static_cast<size_t>(x);
            Pixels[at] = color;
            Painted.set(at);
        }
    }
    void Clear() {
        Pixels.fill(0xFFFFFF);
        Painted.reset();
    }
};

// Canvas colours.
inline constexpr uint32_t ArtWhite = 0xFFFFFF;

// The canvas colour of a 16-bit pixel given as its two bytes in file order.
uint32_t Color16ToRgb(uint8_t lo, uint8_t hi);

// A canvas colour as 0xFFRRGGBB: the layout of Qt's QRgb and of 32-bit RGB
// pictures.
inline uint32_t CanvasToRgb32(uint32_t color) {
    return 0xFF000000u | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

// Where the picture bytes come from: a file read at given positions, or bytes
// in memory. ReadAt fills all of `bytes` from `position` on and returns true,
// or returns false when fewer bytes are there.
class ArtSource {
public:
    virtual ~ArtSource() = default;
    virtual uint64_t Size() const = 0;
    virtual bool ReadAt(uint64_t position, std::span<uint8_t> bytes) = 0;
};

class MemoryArtSource final : public ArtSource {
public:
    explicit MemoryArtSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(uint64_t position, std::span<uint8_t> bytes) override;

private:
    std::span<const uint8_t> bytes_;
};

// An art file opened for reading; only the bytes asked for are read.
class FileArtSource final : public ArtSource {
public:
    // Throws FileError "Cannot open file <path>" (with the reason when it is
    // not a regular file).
    explicit FileArtSource(const std::string& path) : file_(std::in_place, path) {}
    uint64_t Size() const override { return file_ ? file_->Size() : 0; }
    // Throws FileError with the system's reason when the file cannot be read.
    bool ReadAt(uint64_t position, std::span<uint8_t> bytes) override;
    void Close() { file_.reset(); }

private:
    std::optional<ReadableFile> file_;
};

// Decodes entry `entry` of the index from the data and paints it onto the
// canvas (cleared to white first); returns true. An entry without a picture
// leaves the canvas untouched and returns false.
bool DecodeArt(ArtSource& data, ArtSource& index, int32_t entry, ArtCanvas& canvas);

// Paints art entry `entry` onto the canvas (cleared to white first) and returns
// true; an entry without a picture leaves the canvas untouched and returns
// false. Opens the art data file first, then the index file, and closes both
// again; throws FileError "Cannot open file <path>" when either cannot be
// opened (the index file is not touched when the data file fails).
bool DrawArt(const std::string& artPath, const std::string& artIndexPath, int32_t entry,
             ArtCanvas& canvas);

} // namespace morvane
