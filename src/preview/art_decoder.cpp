#include "preview/art_decoder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "mapdata/byte_reader.h"
#include "mapdata/file_error.h"
#include "mapdata/statics_format.h"

namespace morvane {

namespace {

constexpr uint64_t ArtEntrySize = 12;
constexpr uint32_t NoPicture = 0xFFFFFFFF;
constexpr uint32_t LastRunLengthHeader = 0xFFFF;
// A run whose XOffset + RunLength reaches this ends the decoding.
constexpr uint32_t RunStop = 2048;
constexpr size_t MaxRunBytes = (RunStop - 1) * 2;

constexpr int TileSize = 44;
constexpr size_t TileBytes = 2024;

constexpr uint32_t Scale5To8(uint32_t channel) {
    return channel * 255 / 31;
}

// A row's runs are walked only while the row has not passed the canvas's
// right edge. Every run but the row's end moves x on by at least one pixel, so
// a row reads at most this many bytes: the runs' heads, the pixels before the
// edge, one last run of the longest kind, and the row's end.
constexpr size_t MaxRowBytes =
    4 * (ArtCanvas::Width + 1) + 2 * (ArtCanvas::Width - 1) + MaxRunBytes + 4;

// Paints a run-length picture whose Header stands at `offset`. Only the rows
// that can show are decoded, and the bytes they can reach are read in one go.
// False when those rows' data runs past the end of the file.
bool DecodeRunLength(ArtSource& data, uint64_t offset, ArtCanvas& canvas) {
    uint8_t sizes[4];
    if (!data.ReadAt(offset + 4, sizes))
        return false;
    ByteReader sizeReader(sizes);
    sizeReader.U16(); // Width: not used
    const uint16_t height = *sizeReader.U16();

    const uint64_t dataStart = offset + 8 + 2 * uint64_t{height};
    const size_t rows = std::min<size_t>(height, ArtCanvas::Height);
    if (rows == 0)
        return true;
    std::vector<uint8_t> table(rows * 2);
    if (!data.ReadAt(offset + 8, table))
        return false;
    std::vector<uint16_t> rowStarts(rows);
    ByteReader tableReader(table);
    for (uint16_t& start : rowStarts)
        start = *tableReader.U16();

    // The run data the shown rows can reach, clipped to the file.
    const auto [first, last] = std::minmax_element(rowStarts.begin(), rowStarts.end());
    const uint64_t windowStart = dataStart + 2 * uint64_t{*first};
    const uint64_t reach = dataStart + 2 * uint64_t{*last} + MaxRowBytes;
    const uint64_t size = data.Size();
    if (windowStart >= size)
        return false;
    std::vector<uint8_t> window(static_cast<size_t>(std::min(reach, size) - windowStart));
    if (!data.ReadAt(windowStart, window))
        return false;

    for (size_t row = 0; row < rows; ++row) {
        ByteReader runs(window, 2 * (size_t{rowStarts[row]} - *first));
        int64_t x = 0;
        // Past the right edge nothing of this row can show.
        while (x < ArtCanvas::Width) {
            const std::optional<uint16_t> xOffset = runs.U16();
            const std::optional<uint16_t> runLength = runs.U16();
            if (!runLength)
                return false;
            const uint32_t extent = uint32_t{*xOffset} + *runLength;
            if (extent >= RunStop)
                return true; // what has been drawn stays
            if (extent == 0)
                break;
            x += *xOffset;
            const std::optional<std::span<const uint8_t>> run = runs.Bytes(size_t{*runLength} * 2);
            if (!run)
                return false;
            for (size_t i = 0; i < *runLength; ++i)
                canvas.Set(x + static_cast<int64_t>(i), static_cast<int64_t>(row),
                           Color16ToRgb((*run)[2 * i], (*run)[2 * i + 1]));
            x += *runLength;
        }
    }
    return true;
}

// Paints a diamond tile at double size; false when its 2024 bytes are not all there.
bool DecodeTile(ArtSource& data, uint64_t offset, ArtCanvas& canvas) {
    std::array<uint8_t, TileBytes> tile;
    if (!data.ReadAt(offset, tile))
        return false;
    size_t next = 0;
    for (int r = 0; r < TileSize; ++r) {
        const int count = r < TileSize / 2 ? 2 * (r + 1) : 2 * (TileSize - r);
        const int first = TileSize / 2 - count / 2;
        for (int i = 0; i < count; ++i, next += 2) {
            const uint32_t color = Color16ToRgb(tile[next], tile[next + 1]);
            const int c = first + i;
            canvas.Set(2 * c, 2 * r, color);
            canvas.Set(2 * c + 1, 2 * r, color);
            canvas.Set(2 * c, 2 * r + 1, color);
            canvas.Set(2 * c + 1, 2 * r + 1, color);
        }
    }
    return true;
}

} // namespace

uint32_t Color16ToRgb(uint8_t lo, uint8_t hi) {
    const uint32_t value = ComposeU16(lo, hi);
    const uint32_t red = Scale5To8((value >> 10) & 0x1F);
    const uint32_t green = Scale5To8((value >> 5) & 0x1F);
    const uint32_t blue = Scale5To8(value & 0x1F);
    return red + green * 256 + blue * 65536;
}

bool MemoryArtSource::ReadAt(uint64_t position, std::span<uint8_t> bytes) {
    if (position > bytes_.size() || bytes.size() > bytes_.size() - position)
        return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position), bytes.size(),
                bytes.begin());
    return true;
}

bool FileArtSource::ReadAt(uint64_t position, std::span<uint8_t> bytes) {
    if (!file_ || position > file_->Size() || bytes.size() > file_->Size() - position)
        return false;
    file_->ReadAt(position, bytes);
    return true;
}

bool DecodeArt(ArtSource& data, ArtSource& index, int32_t entry, ArtCanvas& canvas) {
    if (entry < 0)
        return false;
    uint8_t entryBytes[ArtEntrySize];
    if (!index.ReadAt(uint64_t(entry) * ArtEntrySize, entryBytes))
        return false;
    ByteReader entryReader(entryBytes);
    const uint32_t offset = *entryReader.U32();
    entryReader.U32(); // Length: not used
    if (offset == NoPicture)
        return false;

    uint8_t headerBytes[4];
    if (!data.ReadAt(offset, headerBytes))
        return false;
    const uint32_t header = *ByteReader(headerBytes).U32();

    // The picture is painted on a white scratch canvas and shown only when all
    // of its data was there.
    auto picture = std::make_unique<ArtCanvas>();
    const bool complete = header >= 1 && header <= LastRunLengthHeader
                              ? DecodeRunLength(data, offset, *picture)
                              : DecodeTile(data, offset, *picture);
    if (!complete)
        return false;
    canvas = *picture;
    return true;
}

bool DrawArt(const std::string& artPath, const std::string& artIndexPath, int32_t entry,
             ArtCanvas& canvas) {
    FileArtSource data(artPath);
    FileArtSource index(artIndexPath);
    const bool drawn = DecodeArt(data, index, entry, canvas);
    data.Close();
    index.Close();
    return drawn;
}

} // namespace morvane
