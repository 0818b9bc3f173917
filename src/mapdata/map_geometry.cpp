/*
 * Works out a map's width and height from its statics index file. ResolveMapGeometry takes the map
 * number from the user's choice, else from the file name. It then either checks a user-given size
 * against the index length, or matches that length against the KnownMaps table. The number is used
 * only to tell apart the sizes two maps share. Each refusal is a FileError worded for the
 * command-line options or the settings keys, depending on MapChoice::From.
 */
#include "mapdata/map_geometry.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "mapdata/file_error.h"

namespace morvane {

namespace {

// The maps of the game client, by file numbers; 983,040 bytes fit two maps,
// so their size is taken only with their number.
struct KnownMap {
    uint32_t Width;
    uint32_t Height;
    // FirstNumber to LastNumber is the range of file numbers GameClientMap gives this size for.
    uint32_t FirstNumber;
    uint32_t LastNumber;
    // Set only on the two entries whose index sizes are equal. ResolveMapGeometry takes such an
    // entry only when the map number matches.
    std::optional<uint32_t> OnlyForNumber;
};
// Order matters: GameClientMap returns the first entry whose range holds the number, so maps 0 and
// 1 get 6144 x 4096. Size matching also walks the entries in this order.
constexpr KnownMap KnownMaps[] = {
    {6144, 4096, 0, 1, {}}, // older clients
    {7168, 4096, 0, 1, {}}, // newer clients
    {2304, 1600, 2, 2, {}}, {2560, 2048, 3, 3, 3}, {1448, 1448, 4, 4, {}}, {1280, 4096, 5, 5, 5},
};

uint64_t IndexSizeOf(uint64_t width, uint64_t height) {
    // Each side is divided into whole blocks first. Example: 6144 x 4096 is 768 x 512 blocks,
    // times 12 bytes is 4,718,592.
    return (width / BlockSize) * (height / BlockSize) * IndexEntrySize;
}

std::string AcceptedSizesText() {
    // Two entries share an index size, so duplicates are dropped and each accepted size is listed
    // once, in table order.
    std::vector<uint64_t> sizes;
    for (const KnownMap& map : KnownMaps)
        if (std::find(sizes.begin(), sizes.end(), IndexSizeOf(map.Width, map.Height)) ==
            sizes.end())
            sizes.push_back(IndexSizeOf(map.Width, map.Height));
    std::string text;
    for (uint64_t size : sizes)
        text += (text.empty() ? "" : ", ") + std::to_string(size);
    return text;
}

} // namespace

std::optional<uint32_t> MapNumberInFileName(const std::string& indexPath) {
    std::string_view name = indexPath;
    // Only the part after the last '/' is examined.
    if (size_t slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::string_view prefix = "staidx";
    constexpr std::string_view suffix = ".mul";
    // The name must be longer than "staidx.mul" itself, so at least one character lies between
    // prefix and suffix.
    if (lower.size() <= prefix.size() + suffix.size() || !lower.starts_with(prefix) ||
        !lower.ends_with(suffix))
        return std::nullopt;
    std::string_view digits(lower);
    digits = digits.substr(prefix.size(), digits.size() - prefix.size() - suffix.size());
    // At most six digits keeps the stoul result within 32 bits. Leading zeros are allowed, so
    // "staidx03.mul" gives 3.
    if (digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<uint32_t>(std::stoul(std::string(digits)));
}

std::optional<MapGeometry> GameClientMap(uint32_t number) {
    for (const KnownMap& known : KnownMaps)
        if (number >= known.FirstNumber && number <= known.LastNumber)
            return MapGeometry{known.Width, known.Height, number};
    return std::nullopt;
}

MapGeometry ResolveMapGeometry(const std::string& indexPath, uint64_t indexSize,
                               const MapChoice& choice) {
    const bool onCommandLine = choice.From == MapChoice::Source::CommandLine;
    const std::string settingsPlace = " in section [Files] of the settings file";
    MapGeometry map;
    const std::optional<uint32_t> number =
        choice.MapNumber ? choice.MapNumber : MapNumberInFileName(indexPath);
    map.MapNumber = number.value_or(0);
    const std::string sizeText = indexPath + " is " + std::to_string(indexSize) + " bytes long";

    // A user-given size skips the table entirely and is only checked against the file's length.
    if (choice.Width || choice.Height) {
        const std::string named =
            onCommandLine ? "--map-size" : "\"MapWidth\" and \"MapHeight\"" + settingsPlace;
        if (!choice.Width || !choice.Height)
            throw FileError(named + ": give both the width and the height of the map");
        const uint32_t width = *choice.Width;
        const uint32_t height = *choice.Height;
        const std::string cells = std::to_string(width) + " x " + std::to_string(height);
        // Example: a width of 100 is refused because 100 is not a multiple of 8, even before the
        // length is compared.
        if (width == 0 || height == 0 || width % BlockSize != 0 || height % BlockSize != 0)
            throw FileError(named + " gives " + cells +
                            " cells; the width and the height must be positive multiples of 8");
        if (IndexSizeOf(width, height) != indexSize)
            throw FileError(sizeText + ", but a map of " + cells + " cells (" + named +
                            ") has an index of " + std::to_string(IndexSizeOf(width, height)) +
                            " bytes");
        map.Width = width;
        map.Height = height;
        return map;
    }

    bool sizeKnown = false;
    for (const KnownMap& known : KnownMaps) {
        // Entries with another index size are passed over.
        if (IndexSizeOf(known.Width, known.Height) != indexSize)
            continue;
        sizeKnown = true;
        // For the shared 983,040-byte size, number 3 picks 2560 x 2048 and number 5 picks 1280 x
        // 4096. Any other number matches neither and leaves sizeKnown set.
        if (known.OnlyForNumber && *known.OnlyForNumber != map.MapNumber)
            continue;
        map.Width = known.Width;
        map.Height = known.Height;
        return map;
    }
    // Reached only when the length matched an entry but the number chose none.
    if (sizeKnown)
        throw FileError(
            sizeText + ", the size of both map 3 (2560 x 2048) and map 5 (1280 x 4096), and " +
            (number ? "the map number is " + std::to_string(*number)
                    : "its name has no map number") +
            "; " +
            (onCommandLine ? "give --map 3 or --map 5, or --map-size W H, to say which"
                           : "set \"MapNumber\" to 3 or 5, or \"MapWidth\" and \"MapHeight\"," +
                                 settingsPlace + " to say which"));
    throw FileError(sizeText + "; a statics index file is one of " + AcceptedSizesText() +
                    " bytes long" +
                    (onCommandLine ? ", or give --map-size W H for a map of another size"
                                   : ", or set \"MapWidth\" and \"MapHeight\"" + settingsPlace +
                                         " for a map of another size"));
}

std::string MapBoundsText(const MapGeometry& map) {
    // Cells run from 0 to one less than the width and the height.
    return "X 0 to " + std::to_string(map.Width - 1) + ", Y 0 to " + std::to_string(map.Height - 1);
}

std::string MapDescription(const MapGeometry& map) {
    return "map " + std::to_string(map.MapNumber) + " (" + std::to_string(map.Width) + " x " +
           std::to_string(map.Height) + " cells, " + std::to_string(map.BlockCount()) + " blocks)";
}

} // namespace morvane
