#pragma once
// The preview canvas as a Qt image: the main window shows it in Image2, and
// morvane-cli art saves it as a PNG file. Inline, so that the command line
// needs Qt Gui only, not the windows.

#include <QImage>

#include "preview/art_decoder.h"

namespace morvane {

// A 121 x 225 RGB image holding the canvas pixel for pixel.
inline QImage ToImage(const ArtCanvas& canvas) {
    QImage image(ArtCanvas::Width, ArtCanvas::Height, QImage::Format_RGB32);
    for (int y = 0; y < ArtCanvas::Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < ArtCanvas::Width; ++x) {
            const uint32_t color = canvas.At(x, y); // red + green * 256 + blue * 65536
            line[x] = qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        }
    }
    return image;
}

} // namespace morvane
