/*
 * Builds a 65536-entry table of 15-bit item colours, either filled at once from radar colour file
 * bytes or, for art files, with every entry at NotYetKnown so that ColorOf calls Resolve to decode
 * and average a picture the first time its graphic is asked for. ReadRadarColors and ArtMeanColors
 * open the files and hand them to these two builders.
 */
#include "overview/item_colors.h"

#include <algorithm>

#include "mapdata/byte_reader.h"
#include "mapdata/file_reading.h"
#include "mapdata/statics_format.h"

namespace morvane {

namespace {

constexpr uint16_t ColorBits = 0x7FFF;

uint32_t To5Bits(uint32_t channel) {
    // Rounds to the nearest 5-bit value: 255 gives (7905 + 127) / 255 = 31, and 128 gives (3968 +
    // 127) / 255 = 16.
    return (channel * 31 + 127) / 255;
}

} // namespace

uint16_t ToColor15(uint32_t red, uint32_t green, uint32_t blue) {
    return static_cast<uint16_t>((To5Bits(red) << 10) | (To5Bits(green) << 5) | To5Bits(blue));
}

uint16_t MeanColor(const ArtCanvas& canvas) {
    uint64_t red = 0, green = 0, blue = 0, count = 0;
    for (size_t at = 0; at < canvas.Pixels.size(); ++at) {
        if (!canvas.Painted.test(at))
            continue;
        const uint32_t color = canvas.Pixels[at];
        // Red is the low byte, green the next and blue the third; the top byte plays no part.
        red += color & 0xFF;
        green += (color >> 8) & 0xFF;
        blue += (color >> 16) & 0xFF;
        ++count;
    }
    if (count == 0)
        return NoItemColor;
    // Adding half the count before dividing rounds to nearest: a sum of 5 over 2 pixels gives 3.
    auto mean = [count](uint64_t sum) { return static_cast<uint32_t>((sum + count / 2) / count); };
    return ToColor15(mean(red), mean(green), mean(blue));
}

ItemColors ItemColors::FromRadarColors(std::span<const uint8_t> file) {
    ItemColors colors;
    ByteReader reader(file);
    // A file too short to reach the first item entry leaves every entry at NoItemColor.
    if (!reader.Seek(size_t{RadarItemBase} * 2))
        return colors;
    for (size_t graphic = 0; graphic < colors.table_.size(); ++graphic) {
        std::optional<uint16_t> color = reader.U16();
        if (!color)
            break;
        // Masking off bit 15 means no stored entry can equal NoItemColor or NotYetKnown.
        colors.table_[graphic] = *color & ColorBits;
    }
    return colors;
}

ItemColors ItemColors::FromArt(std::unique_ptr<ArtSource> data, std::unique_ptr<ArtSource> index) {
    ItemColors colors;
    std::fill(colors.table_.begin(), colors.table_.end(), NotYetKnown);
    colors.artData_ = std::move(data);
    colors.artIndex_ = std::move(index);
    return colors;
}

uint16_t ItemColors::Resolve(uint16_t graphic) {
    auto canvas = std::make_unique<ArtCanvas>();
    uint16_t color = NoItemColor;
    if (artData_ && artIndex_ &&
        DecodeArt(*artData_, *artIndex_, static_cast<int32_t>(ItemIdOf(graphic)), *canvas))
        color = MeanColor(*canvas);
    // The result is stored even when there is no picture, so a graphic without art is not decoded
    // again.
    table_[graphic] = color;
    return color;
}

ItemColors ReadRadarColors(const std::string& path) {
    // Only the entries up to the last item graphic mean anything: a longer
    // file is read no further.
    constexpr uint64_t usefulBytes = (uint64_t{RadarItemBase} + 0x10000) * 2;
    ReadableFile file(path);
    ByteBuffer bytes(std::min(file.Size(), usefulBytes));
    file.ReadAt(0, bytes);
    return ItemColors::FromRadarColors(bytes);
}

ItemColors ArtMeanColors(const std::string& artPath, const std::string& artIndexPath) {
    auto data = std::make_unique<FileArtSource>(artPath);
    auto index = std::make_unique<FileArtSource>(artIndexPath);
    return ItemColors::FromArt(std::move(data), std::move(index));
}

} // namespace morvane
