#pragma once
// What morvane-cli and its PNG module agree on: the module's file name, the
// function it exports, and what that function answers.

#include <cstdint>

namespace morvane::cli {

inline constexpr const char* PngModuleName = "morvane-png.so";
inline constexpr const char* PngSaveFunction = "MorvaneSavePng";

// int MorvaneSavePng(const char* path, const uint32_t* pixels, int width, int height):
// pixels are width x height 0xFFRRGGBB words, row by row.
using PngSave = int (*)(const char* path, const uint32_t* pixels, int width, int height);

enum PngResult : int { PngSaved = 0, PngCannotOpen = 1, PngCannotWrite = 2, PngNoMemory = 3 };

} // namespace morvane::cli
