#pragma once
// The filter file "tarvofil.txt": one item ID per line, kept beside the
// settings file. Lines are read as stored (no trimming, no conversion).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvane {

inline constexpr const char* FilterFileName = "tarvofil.txt";
// A list of item IDs never comes near this; a larger file is refused unread.
inline constexpr uint64_t MaxFilterFileSize = uint64_t{1} << 20;

// The entries of a filter file's text: lines end at CR LF, LF or a lone CR; a
// NUL byte ends the text; a line break at the very end adds no entry.
std::vector<std::string> ParseFilterText(std::span<const char> text);

// The entries of the file, or nothing when no file exists at the path.
// Throws FileError "Cannot open file <path>" when it exists but cannot be read,
// and a FileError naming the limit when it is larger than MaxFilterFileSize.
std::optional<std::vector<std::string>> ReadFilterFile(const std::string& path);

// Replaces the file: every entry followed by CR LF; no entries give 0 bytes.
// Throws FileError when the file cannot be written; the old file then stays.
void WriteFilterFile(const std::string& path, const std::vector<std::string>& entries);

} // namespace morvane
