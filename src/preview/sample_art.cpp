/*
 * Builds art index and data images for a list of graphics, each picture drawn by a shape function
 * rather than read from a file. PictureOf picks a drawing for each graphic. RunLengthPicture and
 * DiamondTile encode it in the two layouts the art decoder reads. MakeSampleArt appends each
 * encoded picture to the data image and records its offset and length in the index.
 */
#include "preview/sample_art.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "mapdata/atomic_file.h"
#include "mapdata/statics_format.h"

namespace morvane {

namespace {

// A 16-bit pixel from 5-bit channels.
constexpr uint16_t Rgb15(int red, int green, int blue) {
    // Channels are not masked, so each must be 0 to 31 or it spills into the next; Rgb15(8, 8, 9)
    // is 8 * 1024 + 8 * 32 + 9 = 0x2109.
    return static_cast<uint16_t>((red << 10) | (green << 5) | blue);
}

// The colour of picture pixel (x, y), or nothing where the picture is open.
using Shape = std::function<std::optional<uint16_t>(int x, int y)>;

// Low byte first, the order Color16ToRgb(lo, hi) expects.
void PutU16(ByteBuffer& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(ByteBuffer& bytes, uint32_t value) {
    PutU16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    PutU16(bytes, static_cast<uint16_t>(value >> 16));
}

// A run-length picture: each row's painted stretches become runs, each run's
// XOffset counted from the end of the one before, the row closed by (0, 0).
ByteBuffer RunLengthPicture(int width, int height, const Shape& shape) {
    ByteBuffer runs;
    std::vector<uint16_t> rowStart;
    for (int y = 0; y < height; ++y) {
        // Row starts count 16-bit words from the start of the run data, as the decoder doubles
        // them; a first row holding one 3-pixel run takes 4 + 6 + 4 bytes, so the next row starts
        // at word 7.
        rowStart.push_back(static_cast<uint16_t>(runs.size() / 2));
        int end = 0; // end of the previous run
        for (int x = 0; x < width;) {
            // A stretch of open pixels writes nothing; it is folded into the next run's XOffset.
            if (!shape(x, y)) {
                ++x;
                continue;
            }
            int first = x;
            std::vector<uint16_t> pixels;
            for (; x < width; ++x) {
                std::optional<uint16_t> pixel = shape(x, y);
                if (!pixel)
                    break;
                pixels.push_back(*pixel);
            }
            // For a palisade row with stakes at x 0–9 and 12–21, this gives the runs (0, 10) and
            // (2, 10), since the decoder adds XOffset to the x where the last run ended.
            PutU16(runs, static_cast<uint16_t>(first - end));
            PutU16(runs, static_cast<uint16_t>(pixels.size()));
            for (uint16_t pixel : pixels)
                PutU16(runs, pixel);
            end = x;
        }
        // A run of extent zero makes the decoder leave the row.
        PutU16(runs, 0);
        PutU16(runs, 0);
    }
    ByteBuffer picture;
    PutU32(picture, 0x1234); // any Header from 1 to 0xFFFF
    // Width and height follow the Header, then the row table, so the run data starts at 8 + 2 *
    // height bytes, where the decoder looks for it.
    PutU16(picture, static_cast<uint16_t>(width));
    PutU16(picture, static_cast<uint16_t>(height));
    for (uint16_t start : rowStart)
        PutU16(picture, start);
    picture.insert(picture.end(), runs.begin(), runs.end());
    return picture;
}

// A 44 x 44 diamond tile; colour(column, row) in tile coordinates.
ByteBuffer DiamondTile(const std::function<uint16_t(int, int)>& colour) {
    ByteBuffer tile;
    // Rows widen by two pixels down to row 21 and narrow again, centred on column 22: 1012 pixels,
    // the 2024 bytes the decoder reads. There is no Header, so the decoder takes this for a tile
    // only when its first four bytes read above 0xFFFF. That makes the second pixel (row 0, column
    // 22) nonzero in both tiles.
    for (int row = 0; row < 44; ++row) {
        int count = row < 22 ? 2 * (row + 1) : 2 * (44 - row);
        for (int column = 22 - count / 2; column < 22 + count / 2; ++column)
            PutU16(tile, colour(column, row));
    }
    return tile;
}

// A stone wall: courses of blocks with mortar joints, a dark capping.
ByteBuffer StoneWall(uint16_t stone, uint16_t mortar) {
    return RunLengthPicture(44, 90, [=](int x, int y) -> std::optional<uint16_t> {
        if (y < 6)
            return Rgb15(8, 8, 9);
        // Each course is 12 rows below the 6-row capping. Odd courses shift the vertical joints by
        // 11, so course 0 has joints at x 0 and 22 and course 1 at x 11 and 33.
        int course = (y - 6) / 12;
        bool joint = (y - 6) % 12 == 0 || (x + (course % 2) * 11) % 22 == 0;
        if (x == 0 || x == 43)
            return Rgb15(6, 6, 7);
        return joint ? mortar : stone;
    });
}

// A wooden palisade: stakes with gaps between them and pointed tops.
ByteBuffer Palisade() {
    return RunLengthPicture(48, 96, [](int x, int y) -> std::optional<uint16_t> {
        int stake = x % 12;
        if (stake >= 10)
            return std::nullopt; // the gap between two stakes
        // Stake columns 0 and 9 start at row 4, and columns 4 and 5 at row 0, which gives each
        // stake its point.
        int tip = std::abs(stake * 2 - 9) / 2;
        if (y < tip)
            return std::nullopt;
        if (y > 40 && y < 46)
            return Rgb15(9, 6, 3); // the rail
        return stake == 0 ? Rgb15(10, 6, 2) : Rgb15(18, 12, 5);
    });
}

// A corner post.
ByteBuffer Post() {
    return RunLengthPicture(14, 100, [](int x, int y) -> std::optional<uint16_t> {
        if (y < 4 && (x < 2 || x > 11))
            return std::nullopt;
        return x < 3 ? Rgb15(7, 7, 8) : Rgb15(15, 15, 16);
    });
}

// A broad-leaved tree: a round crown with red fruit over a brown trunk.
ByteBuffer LeafTree() {
    return RunLengthPicture(100, 170, [](int x, int y) -> std::optional<uint16_t> {
        double dx = x - 50, dy = y - 55;
        // The crown is a disc of radius 48 about (50, 55); the trunk below it starts at row 100.
        if (dx * dx + dy * dy <= 48.0 * 48.0) {
            if ((x * 7 + y * 13) % 97 == 0)
                return Rgb15(28, 3, 3);
            return (x + y) % 9 == 0 ? Rgb15(3, 14, 3) : Rgb15(5, 20, 4);
        }
        if (y >= 100 && x >= 43 && x < 57)
            return x < 46 ? Rgb15(8, 5, 2) : Rgb15(14, 9, 4);
        return std::nullopt;
    });
}

// A fir: a stepped green cone on a short trunk.
ByteBuffer Fir() {
    return RunLengthPicture(80, 150, [](int x, int y) -> std::optional<uint16_t> {
        int step = y % 40;
        // Three tiers of 40 rows each widen from half-width 4; at y = 119 the half-width is 4 + 39
        // * 16 / 40 = 19.
        int half = y < 120 ? 4 + step * (8 + y / 40 * 4) / 40 : 0;
        if (y < 120 && std::abs(x - 40) <= half)
            return x < 40 ? Rgb15(2, 11, 5) : Rgb15(4, 16, 7);
        if (y >= 120 && std::abs(x - 40) <= 5)
            return Rgb15(11, 7, 3);
        return std::nullopt;
    });
}

// A barrel: staves, black hoops and outline.
ByteBuffer Barrel() {
    return RunLengthPicture(40, 50, [](int x, int y) -> std::optional<uint16_t> {
        // The half-width swells from 16 at the top and bottom rows to about 20 mid-way, measured
        // from x = 19.5. At y = 0 only x 4 to 35 are painted.
        double bulge = 16 + 4 * std::sin(y * 3.14159 / 49);
        double dx = std::abs(x - 19.5);
        if (dx > bulge)
            return std::nullopt;
        if (dx > bulge - 1.5 || y == 0 || y == 49 || y == 8 || y == 9 || y == 40 || y == 41)
            return Rgb15(0, 0, 0);
        return x % 6 == 0 ? Rgb15(12, 7, 3) : Rgb15(19, 12, 6);
    });
}

// Floor tiles: a chequered pavement and a rug with a border.
ByteBuffer Pavement() {
    return DiamondTile([](int column, int row) {
        bool light = ((column / 4) + (row / 4)) % 2 == 0;
        return light ? Rgb15(24, 24, 22) : Rgb15(14, 14, 13);
    });
}

ByteBuffer Rug() {
    return DiamondTile([](int column, int row) {
        // The distance from the tile's centre, taken as the smaller from (21, 21) and (22, 22).
        // The outermost band, 19 and beyond, is the gold border, and 17 to 18 is the blue one.
        int edge = std::min(std::abs(column - 21) + std::abs(row - 21),
                            std::abs(column - 22) + std::abs(row - 22));
        if (edge >= 19)
            return Rgb15(25, 20, 2);
        if (edge >= 17)
            return Rgb15(4, 4, 20);
        return (column + row) % 6 < 3 ? Rgb15(22, 3, 4) : Rgb15(17, 2, 3);
    });
}

ByteBuffer PlainBlock(uint16_t graphic) {
    // The product wraps in 32 bits; the shift and mask keep a 15-bit colour that changes with the
    // graphic.
    const uint16_t colour = static_cast<uint16_t>(((graphic * 2654435761u) >> 17) & 0x7FFF);
    return RunLengthPicture(30, 30, [colour](int, int) { return colour; });
}

ByteBuffer PictureOf(uint16_t graphic) {
    switch (graphic) {
    case 0x0006:
        return StoneWall(Rgb15(17, 17, 18), Rgb15(24, 24, 22));
    case 0x0007:
        return Palisade();
    case 0x0008:
        return Post();
    case 0x0CCA:
        return LeafTree();
    case 0x0CE3:
        return Fir();
    case 0x0E3D:
        return Pavement();
    case 0x0FAF:
        return Rug();
    case 0x1F28:
        return Barrel();
    default:
        return PlainBlock(graphic);
    }
}

} // namespace

SampleArt MakeSampleArt(std::span<const uint16_t> graphics) {
    SampleArt art;
    for (uint16_t graphic : graphics) {
        // The index is grown to reach this entry. New entries get NoValue offsets and lengths, so
        // graphics not asked for have no picture. The index never shrinks for a lower entry.
        const size_t entry = ItemIdOf(graphic);
        if (art.Index.size() < (entry + 1) * IndexEntrySize) {
            size_t from = art.Index.size();
            art.Index.resize((entry + 1) * IndexEntrySize);
            for (size_t at = from; at < art.Index.size(); at += IndexEntrySize) {
                StoreU32(art.Index.data() + at, NoValue);
                StoreU32(art.Index.data() + at + 4, NoValue);
                StoreU32(art.Index.data() + at + 8, 0);
            }
        }
        ByteBuffer picture = PictureOf(graphic);
        uint8_t* bytes = art.Index.data() + entry * IndexEntrySize;
        // A graphic listed twice has its picture appended twice, and its entry keeps the later
        // offset.
        StoreU32(bytes, static_cast<uint32_t>(art.Data.size()));
        StoreU32(bytes + 4, static_cast<uint32_t>(picture.size()));
        art.Data.insert(art.Data.end(), picture.begin(), picture.end());
    }
    return art;
}

SampleArtPaths WriteSampleArt(const std::string& directory, std::span<const uint16_t> graphics) {
    std::filesystem::path folder(directory);
    SampleArtPaths paths{(folder / "Artidx.mul").string(), (folder / "Art.mul").string()};
    // Both images are built once, and the index is written before the data.
    SampleArt art = MakeSampleArt(graphics);
    WriteWholeFile(paths.Index, art.Index);
    WriteWholeFile(paths.Data, art.Data);
    return paths;
}

} // namespace morvane
