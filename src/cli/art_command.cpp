// art: one item picture from the art files, written as the preview panel
// shows it (121 x 225, white canvas, then the picture) to a PNG file.

#include <vector>

#include "cli/commands.h"
#include "cli/png_writer.h"
#include "preview/art_decoder.h"

namespace morvane::cli {

namespace {

struct ArtOptions {
    std::string ArtIndex;
    std::string Art;
    int32_t Entry = 0;
    std::string Out;
};

// DrawArt reports an entry without a picture by returning false. The canvas is copied row by row
// into the 0xFFRRGGBB words WritePng expects, so pixel (x, y) lands at y * Width + x.
int RunArt(const ArtOptions& options) {
    ArtCanvas canvas;
    if (!DrawArt(options.Art, options.ArtIndex, options.Entry, canvas))
        throw CommandFailed("art entry " + std::to_string(options.Entry) + " has no picture");
    std::vector<uint32_t> pixels(size_t{ArtCanvas::Width} * ArtCanvas::Height);
    for (int y = 0; y < ArtCanvas::Height; ++y)
        for (int x = 0; x < ArtCanvas::Width; ++x)
            pixels[size_t(y) * ArtCanvas::Width + x] = CanvasToRgb32(canvas.At(x, y));
    WritePng(options.Out, pixels, ArtCanvas::Width, ArtCanvas::Height);
    return ExitSuccess;
}

} // namespace

void RegisterArtCommand(CLI::App& app, int& status) {
    static ArtOptions options;
    auto* art = app.add_subcommand("art", "Write the picture of an art entry as a PNG file");
    art->add_option("--artidx", options.ArtIndex, "art index file (Artidx.mul)")->required();
    art->add_option("--art", options.Art, "art data file (Art.mul)")->required();
    // DecimalInteger refuses hexadecimal, so the entry must be written in decimal.
    art->add_option("ENTRY", options.Entry, "art entry number (item ID = graphic + 16384)")
        ->required()
        ->check(DecimalInteger);
    art->add_option("--out", options.Out, "PNG file to write")->required();
    art->callback([&status] { status = RunArt(options); });
}

} // namespace morvane::cli
