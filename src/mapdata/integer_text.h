#pragma once
// Whole numbers typed by the user or stored in the settings file: decimal with
// an optional sign, or hexadecimal after "0x", "0X" or "$".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// The 32-bit value of the text, or nothing when it is not a whole number in
// range (hexadecimal takes up to 32 bits and wraps into the signed range).
std::optional<int32_t> ParseInteger(std::string_view text);

// The value of the text, or the fallback when it is not a whole number.
int32_t IntegerOr(std::string_view text, int32_t fallback);

// The value in decimal with a comma between groups of three digits, as the
// status log shows counts: 1432118 -> "1,432,118".
std::string GroupedDigits(uint64_t value);
// "1 item", "3 items", "1,432,118 items".
std::string ItemCountText(uint64_t count);

} // namespace morvane
