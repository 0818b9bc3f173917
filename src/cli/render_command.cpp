// render: the map overview of the statics, one pixel per cell, as a PNG file;
// the whole map or one area of it.

#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "cli/png_writer.h"
#include "cli/statics_options.h"
#include "mapdata/byte_buffer.h"
#include "overview/item_colors.h"
#include "overview/overview_render.h"
#include "overview/screen_colors.h"

namespace morvane::cli {

namespace {

struct RenderOptions {
    StaticsPaths Statics;
    bool UseRadarColors = false;
    std::string RadarColors;
    std::string ArtIndex;
    std::string Art;
    std::vector<int32_t> Area;
    std::string Out;
};

// With no --area the whole map is used. Both corners must lie on the map; a negative value, cast
// to unsigned, becomes huge and fails here as "outside" instead of "empty". With both corners
// inside, IsInsideMap failing can only mean the corners are reversed.
CellArea ChosenArea(const RenderOptions& options, const MapGeometry& map) {
    if (options.Area.empty())
        return WholeMap(map);
    // Taken as unsigned, as the area dialogs do: a negative number lies far outside.
    const CellArea area{
        static_cast<uint32_t>(options.Area[0]), static_cast<uint32_t>(options.Area[2]),
        static_cast<uint32_t>(options.Area[1]), static_cast<uint32_t>(options.Area[3])};
    if (!map.IsInside(area.Left, area.Top) || !map.IsInside(area.Right, area.Bottom))
        throw CommandFailed("the area reaches outside the map (" + MapBoundsText(map) + ")");
    if (!IsInsideMap(area, map))
        throw CommandFailed(
            "the area " + std::to_string(options.Area[0]) + " " + std::to_string(options.Area[1]) +
            " " + std::to_string(options.Area[2]) + " " + std::to_string(options.Area[3]) +
            " is empty: X1 must not exceed X2, nor Y1 Y2");
    return area;
}

// Each cell's 16-bit colour from RenderArea becomes a 32-bit screen colour for WritePng. The area
// is checked before any colour file is read, so a bad area fails first.
int RunRender(const RenderOptions& options) {
    StaticsStore store;
    LoadStatics(options.Statics, store);
    const CellArea area = ChosenArea(options, store.Geometry());
    ItemColors colors = options.UseRadarColors ? ReadRadarColors(options.RadarColors)
                                               : ArtMeanColors(options.Art, options.ArtIndex);
    const std::vector<uint16_t> pixels = RenderArea(ViewOf(store), colors, area);
    LargeVector<uint32_t> screen(pixels.size());
    for (size_t at = 0; at < pixels.size(); ++at)
        screen[at] = ScreenColor(pixels[at]);
    WritePng(options.Out, screen, area.Width(), area.Height());
    std::cout << "wrote " << options.Out << " (" << area.Width() << " x " << area.Height()
              << " pixels)\n";
    return ExitSuccess;
}

} // namespace

// --artidx and --art need each other, and --radarcol excludes both. The check that one of the two
// sources was given is left to the callback.
void RegisterRenderCommand(CLI::App& app, int& status) {
    static RenderOptions options;
    auto* render = app.add_subcommand(
        "render", "Write the map overview (one pixel per cell, the highest item's colour) as PNG");
    AddInputOptions(*render, options.Statics);
    auto* radar =
        render->add_option("--radarcol", options.RadarColors, "radar colour file (radarcol.mul)");
    auto* artIndex = render->add_option("--artidx", options.ArtIndex,
                                        "art index file (Artidx.mul): colours from the pictures");
    auto* art = render->add_option("--art", options.Art, "art data file (Art.mul)");
    artIndex->needs(art);
    art->needs(artIndex);
    radar->excludes(artIndex);
    radar->excludes(art);
    AddAreaOption(*render, options.Area, false);
    render->add_option("--out", options.Out, "PNG file to write")->required();
    render->callback([&status, radar, art] {
        // RequiredError is a CLI11 parse error, so main reports it as a usage error with status 2.
        if (radar->count() == 0 && art->count() == 0)
            throw CLI::RequiredError("--radarcol or --artidx with --art");
        // The exclusions leave exactly one source, so the radar count alone chooses it.
        options.UseRadarColors = radar->count() > 0;
        status = RunRender(options);
    });
}

} // namespace morvane::cli
