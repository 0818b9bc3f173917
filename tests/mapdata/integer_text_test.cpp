/*
 * Checks that ParseInteger takes only whole decimal or hexadecimal text that fits in 32 bits, that
 * IntegerOr falls back on anything else, and that ItemCountText groups counts by thousands and
 * uses the singular for one.
 */
#include <gtest/gtest.h>

#include "mapdata/integer_text.h"

namespace morvane {
namespace {

// Hexadecimal takes the prefixes 0x, 0X and $; "0xFFFFFFFF" gives -1 because hex fills all 32
// bits, while decimal past 2147483647 is refused, as are blanks, signs alone and trailing text.
TEST(IntegerText, AcceptsDecimalAndHexadecimalOnly) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"0", 0},
        {"1500", 1500},
        {"-5", -5},
        {"+7", 7},
        {"0x10", 16},
        {"0X1f", 31},
        {"$10", 16},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"0x100000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"1.5", std::nullopt},
        {"0x", std::nullopt},
        {"5 ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(IntegerText, FallsBackForAnythingElse) {
    EXPECT_EQ(IntegerOr("12a", 0), 0);
    EXPECT_EQ(IntegerOr("", 7), 7);
    EXPECT_EQ(IntegerOr("-8", 7), -8);
}

TEST(IntegerText, CountsAreGroupedByThousands) {
    const struct {
        uint64_t count;
        const char* text;
    } cases[] = {
        {0, "0 items"},
        {1, "1 item"},
        {999, "999 items"},
        {1000, "1,000 items"},
        {1432118, "1,432,118 items"},
        {18446744073709551615u, "18,446,744,073,709,551,615 items"},
    };
    // Runs up to the largest uint64_t, which takes six commas.
    for (const auto& c : cases)
        EXPECT_EQ(ItemCountText(c.count), c.text) << c.count;
}

} // namespace
} // namespace morvane
