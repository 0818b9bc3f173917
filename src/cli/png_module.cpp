// The one piece of morvane-cli that needs Qt Gui: a 32-bit RGB picture saved
// as a PNG file through QImage. Built as a module that the command line loads
// only for the commands that write pictures, so that every other command
// starts without loading Qt and the forty libraries behind it.

#include <QImage>
#include <QSaveFile>
#include <QString>
#include <cstdint>

#include "cli/png_module_abi.h"

extern "C" __attribute__((visibility("default"))) int
MorvaneSavePng(const char* path, const uint32_t* pixels, int width, int height) {
    const QImage image(reinterpret_cast<const uchar*>(pixels), width, height,
                       static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
    if (image.isNull())
        return morvane::cli::PngNoMemory;
    // Written whole to a temporary file and renamed over the target.
    QSaveFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::WriteOnly))
        return morvane::cli::PngCannotOpen;
    if (!image.save(&file, "PNG") || !file.commit())
        return morvane::cli::PngCannotWrite;
    return morvane::cli::PngSaved;
}
