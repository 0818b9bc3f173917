#pragma once
// PNG files for the art and render commands, written by the PNG module
// (loaded on first use) whole to a temporary file and renamed over the target.

#include <cstdint>
#include <span>
#include <string>

namespace morvane::cli {

// Writes width x height 0xFFRRGGBB pixels, row by row. Throws FileError when
// the file cannot be opened or written, CommandFailed when the module cannot
// be loaded or the picture does not fit in memory.
void WritePng(const std::string& path, std::span<const uint32_t> pixels, uint32_t width,
              uint32_t height);

} // namespace morvane::cli
