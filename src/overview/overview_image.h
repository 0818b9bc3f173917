#pragma once
// Overview pixels as a Qt image, for the map window.

#include <QImage>
#include <cstdint>
#include <span>

#include "overview/screen_colors.h"

namespace morvane {

// A width x height RGB image of overview pixels stored row by row.
inline QImage ToImage(std::span<const uint16_t> pixels, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const auto& colors = ScreenColors();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint16_t* source = pixels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = colors[source[x] & 0x7FFF];
    }
    return image;
}

} // namespace morvane
