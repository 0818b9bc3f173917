// The content checksum that the commit record keeps: the same bytes give the
// same value however they arrive, and other bytes give another.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mapdata/content_checksum.h"

namespace morvane {
namespace {

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 131 + 17);
    return bytes;
}

uint64_t SumInPieces(const std::vector<uint8_t>& bytes, size_t piece) {
    ContentChecksum sum;
    for (size_t at = 0; at < bytes.size(); at += piece)
        sum.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    return sum.Value();
}

TEST(ContentChecksum, TheSameBytesInAnyPiecesGiveTheSameValue) {
    for (const size_t size : {0, 1, 7, 31, 32, 33, 64, 1000}) {
        const std::vector<uint8_t> bytes = Pattern(size);
        const uint64_t whole = SumInPieces(bytes, bytes.empty() ? 1 : bytes.size());
        for (const size_t piece : {1, 3, 8, 31, 32, 33, 100})
            EXPECT_EQ(SumInPieces(bytes, piece), whole) << size << " bytes in pieces of " << piece;
    }
}

TEST(ContentChecksum, OtherBytesGiveAnotherValue) {
    const std::vector<uint8_t> bytes = Pattern(1000);
    const uint64_t original = SumInPieces(bytes, 1000);
    // One byte changed in each lane of a block, and in the unfinished tail.
    for (const size_t at : {0, 8, 16, 24, 31, 500, 990, 999}) {
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 1;
        EXPECT_NE(SumInPieces(changed, 1000), original) << "byte " << at;
    }
    // A zero byte more or less is another file.
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_NE(SumInPieces(longer, 1001), original);
    EXPECT_NE(SumInPieces(std::vector<uint8_t>(999, 0), 999),
              SumInPieces(std::vector<uint8_t>(1000, 0), 1000));
}

} // namespace
} // namespace morvane
