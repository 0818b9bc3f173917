/*
 * Copies the art canvas into a 32-bit Qt image pixel for pixel, splitting each canvas colour into
 * red (low byte), green and blue (third byte) for qRgb.
 */
#include "preview/preview_image.h"

namespace morvane {

QImage ToImage(const ArtCanvas& canvas) {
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
