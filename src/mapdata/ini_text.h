#pragma once
// The text of an INI file, edited line by line so that a write changes only
// the line of the key it writes (or adds one) and every other byte of the
// file stays: comments, blank lines, unknown lines, spacing and line ends.
//
// Layout read: "[Section]" header lines and "Key=Value" lines, with blanks
// around names and values ignored; lines starting with ';' or '#' are
// comments. Section and key names match without regard to (ASCII) case; when
// a key stands twice, its first line counts, for reading and for writing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

class IniText {
public:
    IniText() = default;
    explicit IniText(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& Bytes() const { return bytes_; }

    // The value's bytes, or nothing when the section or key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Stores the value: in place of the old value on the key's line, or on a
    // new line "Key=Value" after the section's last key (a new section at the
    // end of the file when it is missing), spelled as given. False when the
    // key already held exactly this value, and then nothing changes.
    // A value holding a line break cannot be stored (std::invalid_argument).
    bool Set(std::string_view section, std::string_view key, std::string_view value);

private:
    struct ValueSpan {
        size_t Begin = 0;
        size_t End = 0;
    };
    struct Found {
        std::optional<ValueSpan> Value; // the key's value, when the key is there
        std::optional<size_t> InsertAt; // after the section's last key line
    };
    Found Find(std::string_view section, std::string_view key) const;
    std::string LineEnd() const;

    std::string bytes_;
};

} // namespace morvane
