/*
 * Parses whole numbers from typed or stored text and formats counts for messages. ParseInteger
 * skips leading spaces and picks hexadecimal or signed decimal by the prefix. It then hands the
 * digits to ParseDigits with an upper bound that keeps the result within 32 bits.
 */
#include "mapdata/integer_text.h"

namespace morvane {

namespace {

// Empty text, or any character that is not a digit of the base, gives nothing, so trailing blanks
// are refused. The value is checked against limit after each digit, so it never grows past limit
// times 16 plus 15, well inside 64 bits.
std::optional<uint64_t> ParseDigits(std::string_view digits, unsigned base, uint64_t limit) {
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<int32_t> ParseInteger(std::string_view text) {
    // Leading blanks are accepted, as the usual string-to-integer routines do.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // Hexadecimal takes no sign. A "$" prefix drops one byte, "0x" and "0X" drop two.
    if (text.starts_with("0x") || text.starts_with("0X") || text.starts_with("$")) {
        text.remove_prefix(text.front() == '$' ? 1 : 2);
        auto value = ParseDigits(text, 16, 0xFFFFFFFFu);
        if (!value)
            return std::nullopt;
        // Going through uint32_t makes values above 0x7FFFFFFF wrap, so "0xFFFFFFFF" gives -1.
        return static_cast<int32_t>(static_cast<uint32_t>(*value));
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The negative limit is one larger, so "-2147483648" parses and "2147483648" does not.
    auto value = ParseDigits(text, 10, negative ? 2147483648u : 2147483647u);
    if (!value)
        return std::nullopt;
    // Negating in 64 bits avoids overflow for 2147483648 before narrowing to the smallest int32_t.
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(*value))
                    : static_cast<int32_t>(*value);
}

int32_t IntegerOr(std::string_view text, int32_t fallback) {
    return ParseInteger(text).value_or(fallback);
}

std::string GroupedDigits(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits to its right. For
        // 1432118 (7 digits) that is before indices 1 and 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string ItemCountText(uint64_t count) {
    return GroupedDigits(count) + (count == 1 ? " item" : " items");
}

} // namespace morvane
