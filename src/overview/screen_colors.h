#pragma once
// The screen colour of every 15-bit overview colour, as 0xFFRRGGBB words (the
// layout of Qt's QRgb and of a 32-bit RGB image): each channel scaled as art
// pixels are. Free of Qt, so that morvane-cli loads Qt only to write a PNG.

#include <array>
#include <cstdint>

#include "preview/art_decoder.h"

namespace morvane {

inline const std::array<uint32_t, 0x8000>& ScreenColors() {
    static const std::array<uint32_t, 0x8000> table = [] {
        std::array<uint32_t, 0x8000> colors{};
        for (uint32_t value = 0; value < colors.size(); ++value)
            colors[value] = CanvasToRgb32(
                Color16ToRgb(static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)));
        return colors;
    }();
    return table;
}

inline uint32_t ScreenColor(uint16_t color) {
    return ScreenColors()[color & 0x7FFF];
}

} // namespace morvane
