/*
 * Reads and writes the filter file as a list of byte strings, one per line. ParseFilterText splits
 * the text at any line break and stops at a NUL. ReadFilterFile reads the whole file, within
 * MaxFilterFileSize, and hands it to the parser. WriteFilterFile joins the entries with CR LF and
 * replaces the file.
 */
#include "mainwindow/filter_file.h"

#include <cstdint>
#include <filesystem>

#include "mapdata/atomic_file.h"
#include "mapdata/file_reading.h"

namespace morvane {

std::vector<std::string> ParseFilterText(std::span<const char> text) {
    std::vector<std::string> entries;
    std::string line;
    bool open = false; // a line has started and not yet ended
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Nothing after the first NUL is read. For example, "a\nb\0c" gives "a" and "b".
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            // Each break ends the current line, including an empty one. For example, "a\n\nb"
            // gives "a", "", "b".
            entries.push_back(line);
            line.clear();
            open = false;
            // A CR directly followed by LF is one break. Without this step, CR LF would add an
            // empty entry after every line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            continue;
        }
        line += c;
        open = true;
    }
    if (open)
        entries.push_back(line);
    return entries;
}

std::optional<std::vector<std::string>> ReadFilterFile(const std::string& path) {
    std::error_code error;
    // If the existence check itself fails, the error code is set and exists returns false. That
    // case is also treated as no file.
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    ByteBuffer bytes = ReadWholeFile(path, MaxFilterFileSize);
    return ParseFilterText(std::span(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WriteFilterFile(const std::string& path, const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        text += entry;
        // The last entry gets a CR LF too. The parser adds no entry for a final break, so reading
        // the file back gives the same list.
        text += "\r\n";
    }
    WriteWholeFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace morvane
