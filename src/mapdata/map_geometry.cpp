#include "mapdata/map_geometry.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "mapdata/file_error.h"

namespace morvane {

namespace {

// The maps of the game client, by index file size; 983,040 bytes fit two maps.
struct KnownMap {
    uint32_t Width;
    uint32_t Height;
    std::optional<uint32_t> OnlyForNumber;
};
constexpr KnownMap KnownMaps[] = {
    {6144, 4096, {}}, // 0 and 1, older clients
    {7168, 4096, {}}, // 0 and 1, newer clients
    {2304, 1600, {}}, // 2
    {2560, 2048, 3},  // 3
    {1448, 1448, {}}, // 4
    {1280, 4096, 5},  // 5
};

uint64_t IndexSizeOf(uint64_t width, uint64_t height) {
    return (width / BlockSize) * (height / BlockSize) * IndexEntrySize;
}

std::string AcceptedSizesText() {
    std::string text;
    uint64_t previous = 0;
    for (const KnownMap& map : KnownMaps) {
        uint64_t size = IndexSizeOf(map.Width, map.Height);
        if (size == previous)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(size);
        previous = size;
    }
    return text;
}

} // namespace

std::optional<uint32_t> MapNumberInFileName(const std::string& indexPath) {
    std::string_view name = indexPath;
    if (size_t slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::string_view prefix = "staidx";
    constexpr std::string_view suffix = ".mul";
    if (lower.size() <= prefix.size() + suffix.size() || !lower.starts_with(prefix) ||
        !lower.ends_with(suffix))
        return std::nullopt;
    std::string_view digits(lower);
    digits = digits.substr(prefix.size(), digits.size() - prefix.size() - suffix.size());
    if (digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<uint32_t>(std::stoul(std::string(digits)));
}

MapGeometry ResolveMapGeometry(const std::string& indexPath, uint64_t indexSize,
                               const MapChoice& choice) {
    MapGeometry map;
    map.MapNumber =
        choice.MapNumber ? *choice.MapNumber : MapNumberInFileName(indexPath).value_or(0);
    const std::string sizeText = indexPath + " is " + std::to_string(indexSize) + " bytes long";

    if (choice.Width || choice.Height) {
        uint32_t width = choice.Width.value_or(0);
        uint32_t height = choice.Height.value_or(0);
        if (width == 0 || height == 0 || width % BlockSize != 0 || height % BlockSize != 0)
            throw FileError("The map size " + std::to_string(width) + " x " +
                            std::to_string(height) +
                            " is not made of whole 8 x 8 blocks (both must be positive multiples "
                            "of 8)");
        if (IndexSizeOf(width, height) != indexSize)
            throw FileError(sizeText + "; a map of " + std::to_string(width) + " x " +
                            std::to_string(height) + " cells has an index of " +
                            std::to_string(IndexSizeOf(width, height)) + " bytes");
        map.Width = width;
        map.Height = height;
        return map;
    }

    bool sizeKnown = false;
    for (const KnownMap& known : KnownMaps) {
        if (IndexSizeOf(known.Width, known.Height) != indexSize)
            continue;
        sizeKnown = true;
        if (known.OnlyForNumber && *known.OnlyForNumber != map.MapNumber)
            continue;
        map.Width = known.Width;
        map.Height = known.Height;
        return map;
    }
    if (sizeKnown)
        throw FileError(sizeText +
                        ", the size of both map 3 (2560 x 2048) and map 5 (1280 x 4096); "
                        "give --map or --map-size to say which");
    throw FileError(sizeText + "; a statics index file is one of " + AcceptedSizesText() +
                    " bytes long, or give --map-size for a map of another size");
}

std::string MapBoundsText(const MapGeometry& map) {
    return "X 0 to " + std::to_string(map.Width - 1) + ", Y 0 to " + std::to_string(map.Height - 1);
}

std::string MapDescription(const MapGeometry& map) {
    return "map " + std::to_string(map.MapNumber) + " (" + std::to_string(map.Width) + " x " +
           std::to_string(map.Height) + " cells, " + std::to_string(map.BlockCount()) + " blocks)";
}

} // namespace morvane
