// art: one item picture from the art files, written as the preview panel
// shows it (121 x 225, white canvas, then the picture) to a PNG file.

#include <QSaveFile>
#include <QString>

#include "cli/commands.h"
#include "mapdata/file_error.h"
#include "preview/art_decoder.h"
#include "preview/preview_image.h"

namespace morvane::cli {

namespace {

struct ArtOptions {
    std::string ArtIndex;
    std::string Art;
    int32_t Entry = 0;
    std::string Out;
};

int RunArt(const ArtOptions& options) {
    ArtCanvas canvas;
    if (!DrawArt(options.Art, options.ArtIndex, options.Entry, canvas))
        throw CommandFailed("art entry " + std::to_string(options.Entry) + " has no picture");
    // Written whole to a temporary file and renamed over the target.
    QSaveFile file(QString::fromStdString(options.Out));
    if (!file.open(QIODevice::WriteOnly))
        throw CannotOpenFile(options.Out);
    if (!ToImage(canvas).save(&file, "PNG") || !file.commit())
        throw UnableToWrite(options.Out);
    return ExitSuccess;
}

} // namespace

void RegisterArtCommand(CLI::App& app, int& status) {
    static ArtOptions options;
    auto* art = app.add_subcommand("art", "Write the picture of an art entry as a PNG file");
    art->add_option("--artidx", options.ArtIndex, "art index file (Artidx.mul)")->required();
    art->add_option("--art", options.Art, "art data file (Art.mul)")->required();
    art->add_option("ENTRY", options.Entry, "art entry number (item ID = graphic + 16384)")
        ->required()
        ->check(DecimalInteger);
    art->add_option("--out", options.Out, "PNG file to write")->required();
    art->callback([&status] { status = RunArt(options); });
}

} // namespace morvane::cli
