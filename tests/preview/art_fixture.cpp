/*
 * Builds the art index and art data byte images that the decoder tests read. Run-length pictures
 * and diamond tiles are encoded little-endian with PutU16 and PutU32. ArtImages appends each
 * picture to Data and writes a 12-byte entry (offset, length, 0) for it into Index. Decode passes
 * both images to DecodeArt through memory sources. PatternCanvas gives a known starting canvas,
 * and FirstDifference reports the first mismatch in readable form.
 */
#include "art_fixture.h"

#include "support/temp_dir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morvane::test {

// Low byte first, so 0x1234 is stored as 0x34 then 0x12.
void PutU16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first, so 0x11223344 is stored as 44 33 22 11.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    PutU16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    PutU16(bytes, static_cast<uint16_t>(value >> 16));
}

std::vector<uint8_t> RunLengthPicture(uint16_t width, const std::vector<ArtRow>& rows,
                                      uint32_t header, const std::vector<size_t>& storageOrder) {
    // When storageOrder is empty, the rows are stored top to bottom.
    std::vector<size_t> order = storageOrder;
    if (order.empty())
        for (size_t r = 0; r < rows.size(); ++r)
            order.push_back(r);
    std::vector<uint8_t> runs;
    std::vector<uint16_t> rowStart(rows.size(), 0);
    for (size_t r : order) {
        // The row table counts 16-bit words from the start of the run area, not bytes: a row whose
        // runs begin after 10 bytes gets start 5. A row left out of storageOrder keeps start 0.
        rowStart[r] = static_cast<uint16_t>(runs.size() / 2);
        for (const ArtRun& run : rows[r]) {
            PutU16(runs, run.XOffset);
            PutU16(runs, static_cast<uint16_t>(run.Pixels.size()));
            for (uint16_t pixel : run.Pixels)
                PutU16(runs, pixel);
        }
        // This closing pair means even an empty row takes 4 bytes.
        PutU16(runs, 0);
        PutU16(runs, 0);
    }
    // The layout is a 4-byte header, the width, the row count, one start word per row in
    // row-number order (not storage order), then the run area.
    std::vector<uint8_t> picture;
    PutU32(picture, header);
    PutU16(picture, width);
    PutU16(picture, static_cast<uint16_t>(rows.size()));
    for (uint16_t start : rowStart)
        PutU16(picture, start);
    picture.insert(picture.end(), runs.begin(), runs.end());
    return picture;
}

std::vector<uint8_t> DiamondTile(const std::function<uint16_t(int, int)>& pixel) {
    std::vector<uint8_t> tile;
    // Rows 0 to 21 hold 2, 4, ... 44 pixels and rows 22 to 43 hold 44, 42, ... 2, so the total is
    // 2 * 2 * (1 + ... + 22) = 1012 pixels, or 2024 bytes.
    for (int r = 0; r < 44; ++r) {
        int count = r < 22 ? 2 * (r + 1) : 2 * (44 - r);
        for (int i = 0; i < count; ++i)
            PutU16(tile, pixel(r, i));
    }
    if (tile.size() != 2024)
        throw std::logic_error("a diamond tile is 2024 bytes");
    return tile;
}

ArtImages& ArtImages::Entry(uint32_t entry, uint32_t offset, uint32_t length) {
    // The index grows with placeholder entries (offset and length both 0xFFFFFFFF, extra 0) until
    // the entry fits: entry 3 needs 48 bytes.
    while (Index.size() < (size_t{entry} + 1) * 12) {
        PutU32(Index, 0xFFFFFFFF);
        PutU32(Index, 0xFFFFFFFF);
        PutU32(Index, 0);
    }
    std::vector<uint8_t> bytes;
    PutU32(bytes, offset);
    PutU32(bytes, length);
    PutU32(bytes, 0);
    // This overwrites the 12 bytes at entry * 12, so when an entry is set twice the last call
    // wins.
    std::copy(bytes.begin(), bytes.end(), Index.begin() + static_cast<std::ptrdiff_t>(entry) * 12);
    return *this;
}

ArtImages& ArtImages::Picture(uint32_t entry, const std::vector<uint8_t>& picture) {
    // The offset is the data size before the append, so pictures lie back to back in call order.
    Entry(entry, static_cast<uint32_t>(Data.size()), static_cast<uint32_t>(picture.size()));
    Data.insert(Data.end(), picture.begin(), picture.end());
    return *this;
}

void ArtImages::WriteFiles(const std::string& indexPath, const std::string& dataPath) const {
    WriteBytes(indexPath, Index);
    WriteBytes(dataPath, Data);
}

bool Decode(const ArtImages& images, int32_t entry, ArtCanvas& canvas) {
    MemoryArtSource data(images.Data);
    MemoryArtSource index(images.Index);
    return DecodeArt(data, index, entry, canvas);
}

ArtCanvas PatternCanvas() {
    ArtCanvas canvas;
    // Each pixel is 0x010203 times a value from 1 to 5: (1, 0) gives 7 % 5 + 1 = 3, so 0x030609.
    for (int y = 0; y < ArtCanvas::Height; ++y)
        for (int x = 0; x < ArtCanvas::Width; ++x)
            canvas.Set(x, y, 0x010203u * static_cast<uint32_t>((x * 7 + y * 3) % 5 + 1));
    return canvas;
}

std::string FirstDifference(const ArtCanvas& actual, const ArtCanvas& expected) {
    for (int y = 0; y < ArtCanvas::Height; ++y)
        for (int x = 0; x < ArtCanvas::Width; ++x)
            if (actual.At(x, y) != expected.At(x, y)) {
                std::ostringstream text;
                // Coordinates print in decimal and colours in hex, e.g. "pixel (3, 0) is 0xff0000,
                // expected 0x0".
                text << std::hex << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex
                     << actual.At(x, y) << ", expected 0x" << expected.At(x, y);
                return text.str();
            }
    // The result is empty only when every pixel matches.
    return {};
}

} // namespace morvane::test
