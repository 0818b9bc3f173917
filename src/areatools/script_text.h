#pragma once
// The lexical pieces both script readers share: numbered lines, blanks,
// letter case, and numbers read without ever overflowing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace morvane::script_text {

// The lines of a text, LF or CR LF, numbered from 1; a UTF-8 byte order mark
// before the first line is passed over.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {
        if (rest_.starts_with("\xEF\xBB\xBF"))
            rest_.remove_prefix(3);
    }

    bool Next(std::string_view& line) {
        if (rest_.empty())
            return false;
        ++number_;
        const void* found = std::memchr(rest_.data(), '\n', rest_.size());
        const size_t end = found
                               ? static_cast<size_t>(static_cast<const char*>(found) - rest_.data())
                               : rest_.size();
        line = rest_.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        rest_.remove_prefix(found ? end + 1 : end);
        return true;
    }
    size_t Number() const { return number_; }

    // The text from the start of the next line on, for a caller that reads
    // lines itself; Skip then passes over their bytes (line ends included).
    std::string_view Rest() const { return rest_; }
    void Skip(size_t bytes, size_t lines) {
        number_ += lines;
        rest_.remove_prefix(bytes);
    }

private:
    std::string_view rest_;
    size_t number_ = 0;
};

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

inline std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Blank lines and "//" comments carry nothing.
inline bool IsEmptyOrComment(std::string_view trimmed) {
    return trimmed.empty() || trimmed.starts_with("//");
}

// True when text equals word, ignoring the letter case of text; word is upper case.
inline bool IsWord(std::string_view text, std::string_view word) {
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i])
            return false;
    }
    return true;
}

// The text up to the first blank, and the trimmed rest.
inline std::pair<std::string_view, std::string_view> FirstWord(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && !IsBlank(text[i]))
        ++i;
    return {text.substr(0, i), Trim(text.substr(i))};
}

// Unsigned digits in base 10 or 16; nothing for an empty text, another
// character, or more than 15 digits (no value of any script comes close).
inline std::optional<int64_t> Digits(std::string_view text, int base) {
    if (text.empty() || text.size() > 15)
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// Decimal with an optional sign.
inline std::optional<int64_t> Decimal(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    std::optional<int64_t> value = Digits(text, 10);
    if (value && negative)
        *value = -*value;
    return value;
}

// A value that starts with a letter or "_" is a name (a defname) rather than
// a number.
inline bool IsName(std::string_view text) {
    if (text.empty())
        return false;
    const char c = text.front();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

} // namespace morvane::script_text
