#pragma once
// Overview pixels as Qt colours and images: the map window draws with them and
// morvane-cli render saves them as a PNG file. Inline, so that the command line
// needs Qt Gui only, not the windows.

#include <QImage>
#include <array>
#include <cstdint>
#include <span>

#include "preview/art_decoder.h"

namespace morvane {

// The screen colour of every 15-bit colour, each channel scaled as art pixels are.
inline const std::array<QRgb, 0x8000>& ScreenColors() {
    static const std::array<QRgb, 0x8000> table = [] {
        std::array<QRgb, 0x8000> colors{};
        for (uint32_t value = 0; value < colors.size(); ++value) {
            const uint32_t rgb =
                Color16ToRgb(static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8));
            colors[value] = qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
        }
        return colors;
    }();
    return table;
}

inline QRgb ScreenColor(uint16_t color) {
    return ScreenColors()[color & 0x7FFF];
}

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
