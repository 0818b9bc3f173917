/*
 * Reads and edits INI text held as one byte string. Find makes a single pass over the lines,
 * tracking whether the current header names the wanted section. It reports both where the key's
 * value lies and where a new key line would go. Value and Set are built on that one result. Set
 * replaces the value's bytes in place, inserts a line after the section's last key line, or
 * appends a new section at the end. New lines take the line end that LineEnd finds on the file's
 * first line.
 */
#include "mapdata/ini_text.h"

#include <stdexcept>

namespace morvane {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lengths are compared first, then byte by byte with only A to Z folded, so bytes outside ASCII
// must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// [begin, end) of the text without the blanks around it.
void Trim(std::string_view text, size_t& begin, size_t& end) {
    // Both bounds only move inward, so a range of nothing but blanks ends with begin equal to end.
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
}

} // namespace

IniText::Found IniText::Find(std::string_view section, std::string_view key) const {
    const std::string_view text = bytes_;
    Found found;
    bool inSection = false;
    size_t lineStart = 0;
    // A byte order mark before the first line is not part of its name.
    if (text.starts_with("\xEF\xBB\xBF"))
        lineStart = 3;
    // Each pass takes one line: next is where the following line starts, and end is this line's
    // end without its LF and any CR before it. The last line may have no LF at all.
    while (lineStart < text.size()) {
        size_t newline = text.find('\n', lineStart);
        const size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        size_t end = newline == std::string_view::npos ? text.size() : newline;
        if (end > lineStart && text[end - 1] == '\r')
            --end;
        size_t begin = lineStart;
        Trim(text, begin, end);
        // A header counts only when its ']' lies on the same line, and text after ']' is ignored.
        // A '[' line without ']' is neither a header nor a key line and leaves inSection as it
        // was.
        if (begin < end && text[begin] == '[') {
            const size_t close = text.find(']', begin);
            if (close != std::string_view::npos && close < end) {
                size_t nameBegin = begin + 1;
                size_t nameEnd = close;
                Trim(text, nameBegin, nameEnd);
                inSection = SameName(text.substr(nameBegin, nameEnd - nameBegin), section);
                // InsertAt starts just after the first matching header, so a key added to a
                // section without keys goes right below it. A repeated header of the same section
                // does not move it back.
                if (inSection && !found.InsertAt)
                    found.InsertAt = next;
            }
        } else if (inSection && begin < end && text[begin] != ';' && text[begin] != '#') {
            // The first '=' splits key from value, so a value may itself hold '='.
            const size_t equals = text.find('=', begin);
            if (equals != std::string_view::npos && equals < end) {
                size_t keyBegin = begin;
                size_t keyEnd = equals;
                Trim(text, keyBegin, keyEnd);
                if (SameName(text.substr(keyBegin, keyEnd - keyBegin), key)) {
                    size_t valueBegin = equals + 1;
                    size_t valueEnd = end;
                    Trim(text, valueBegin, valueEnd);
                    found.Value = ValueSpan{valueBegin, valueEnd};
                    // Returning at the first match is what makes a duplicated key's first line
                    // win.
                    return found;
                }
                // Every other key line of the section pushes InsertAt past itself, so it ends
                // after the section's last key line.
                found.InsertAt = next;
            }
        }
        lineStart = next;
    }
    return found;
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
    const Found found = Find(section, key);
    if (!found.Value)
        return std::nullopt;
    return bytes_.substr(found.Value->Begin, found.Value->End - found.Value->Begin);
}

// New lines end as the file's first line does; a new file's lines end in LF.
std::string IniText::LineEnd() const {
    const size_t newline = bytes_.find('\n');
    // Only the first line decides: if it ends in CRLF, every added line uses CRLF.
    if (newline != std::string::npos && newline > 0 && bytes_[newline - 1] == '\r')
        return "\r\n";
    return "\n";
}

bool IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Refusing line breaks keeps each stored value on one line, which Find needs to read it back.
    if (value.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("a settings value cannot hold a line break");
    const Found found = Find(section, key);
    if (found.Value) {
        const size_t length = found.Value->End - found.Value->Begin;
        // Comparing first lets Set return false and leave the bytes untouched when nothing would
        // change.
        if (std::string_view(bytes_).substr(found.Value->Begin, length) == value)
            return false;
        bytes_.replace(found.Value->Begin, length, value);
        return true;
    }
    const std::string lineEnd = LineEnd();
    // Key and section are written as the caller spells them, even where the file spells them in
    // another case.
    std::string line = std::string(key) + "=" + std::string(value) + lineEnd;
    if (found.InsertAt) {
        // Example: for "[A]\nx=1" and key y, InsertAt is 7, the end of the text. Byte 6 is '1', so
        // a line end is put first, giving "[A]\nx=1\ny=2\n".
        size_t at = *found.InsertAt;
        // The line before may be the file's last, without a line end.
        if (at > 0 && bytes_[at - 1] != '\n')
            line.insert(0, lineEnd);
        bytes_.insert(at, line);
        return true;
    }
    std::string added;
    if (!bytes_.empty() && bytes_.back() != '\n')
        added += lineEnd;
    // A non-empty file that does not already end in a blank line gets one before the new header.
    // An empty file starts with the header.
    if (!bytes_.empty() && !std::string_view(bytes_).ends_with(lineEnd + lineEnd))
        added += lineEnd; // a blank line between sections
    added += "[" + std::string(section) + "]" + lineEnd + line;
    bytes_ += added;
    return true;
}

} // namespace morvane
