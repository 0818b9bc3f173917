#pragma once
// The preview canvas as a Qt image: the main window shows it in Image2.

#include <QImage>

#include "preview/art_decoder.h"

namespace morvane {

// A 121 x 225 RGB image holding the canvas pixel for pixel.
inline QImage ToImage(const ArtCanvas& canvas) {
    QImage image(ArtCanvas::Width, ArtCanvas::Height, QImage::Format_RGB32);
    for (int y = 0; y < ArtCanvas::Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < ArtCanvas::Width; ++x)
            line[x] = CanvasToRgb32(canvas.At(x, y));
    }
    return image;
}

} // namespace morvane
