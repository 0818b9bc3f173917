/*
 * Builds a radar colour image for the sample graphics. Each graphic's sample picture is decoded
 * through ItemColors, and the colour it gives is stored at that graphic's radar entry.
 * WriteSampleRadarColors saves the image as a file.
 */
#include "overview/sample_radar_colors.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "mapdata/atomic_file.h"
#include "mapdata/statics_format.h"
#include "overview/item_colors.h"
#include "preview/sample_art.h"

namespace morvane {

ByteBuffer MakeSampleRadarColors(std::span<const uint16_t> graphics) {
    const SampleArt art = MakeSampleArt(graphics);
    // The colours come from the same pictures MakeSampleArt draws, read from memory rather than
    // from files.
    ItemColors colors = ItemColors::FromArt(std::make_unique<MemoryArtSource>(art.Data),
                                            std::make_unique<MemoryArtSource>(art.Index));
    const uint16_t last =
        graphics.empty() ? 0 : *std::max_element(graphics.begin(), graphics.end());
    // Entries are two bytes and start zeroed, so entries below RadarItemBase stay black; with no
    // graphics the image still holds RadarItemBase + 1 black entries.
    ByteBuffer file((size_t{RadarItemBase} + last + 1) * 2, 0);
    for (uint16_t graphic : graphics) {
        const uint16_t color = colors.ColorOf(graphic);
        if (color != NoItemColor)
            StoreU16(file.data() + (size_t{RadarItemBase} + graphic) * 2, color);
    }
    return file;
}

std::string WriteSampleRadarColors(const std::string& directory,
                                   std::span<const uint16_t> graphics) {
    const std::string path = (std::filesystem::path(directory) / "radarcol.mul").string();
    WriteWholeFile(path, MakeSampleRadarColors(graphics));
    return path;
}

} // namespace morvane
