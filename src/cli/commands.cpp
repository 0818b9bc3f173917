/*
 * Defines DecimalInteger: a leading '+' is dropped, then from_chars must turn every remaining
 * character into an int32_t. "+12" passes; "", "12x", "0x10" and "3000000000" are refused.
 */
#include "cli/commands.h"

#include <charconv>

namespace morvane::cli {

const CLI::Validator DecimalInteger(
    [](std::string& text) -> std::string {
        std::string_view digits = text;
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        int32_t value = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            return "'" + text + "' is not a signed 32-bit decimal integer";
        return {};
    },
    "INT32");

} // namespace morvane::cli
