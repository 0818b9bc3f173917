// Byte buffers large enough to live on their own mapped pages: they grow,
// shrink, copy and free like any vector, and every byte stays where it was put.

#include <gtest/gtest.h>

#include <numeric>

#include "mapdata/byte_buffer.h"

namespace morvane {
namespace {

TEST(ByteBuffer, SizesAroundTheThresholdKeepTheirBytes) {
    const size_t sizes[] = {large_pages::HugePage / 2 - 1, size_t{1} << 20,
                            large_pages::HugePage + 1, 2 * large_pages::HugePage + 12345};
    for (const size_t size : sizes) {
        ByteBuffer buffer(size);
        for (size_t i = 0; i < size; ++i)
            buffer[i] = static_cast<uint8_t>(i * 31 + 7);
        // Growing moves the bytes into a larger buffer; the copy has its own.
        buffer.resize(size * 3 + 1);
        buffer.back() = 0xAB;
        ByteBuffer copy = buffer;
        buffer.assign(buffer.size(), 0);
        ASSERT_EQ(copy.size(), size * 3 + 1);
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(copy[i], static_cast<uint8_t>(i * 31 + 7)) << "byte " << i << " of " << size;
        EXPECT_EQ(copy.back(), 0xAB);
        copy.shrink_to_fit();
        EXPECT_EQ(copy[size - 1], static_cast<uint8_t>((size - 1) * 31 + 7));
    }
}

TEST(ByteBuffer, LargeVectorsOfOtherTypes) {
    LargeVector<uint64_t> values(600000);
    std::iota(values.begin(), values.end(), uint64_t{1} << 40);
    values.push_back(42);
    EXPECT_EQ(values[0], uint64_t{1} << 40);
    EXPECT_EQ(values[599999], (uint64_t{1} << 40) + 599999);
    EXPECT_EQ(values.back(), 42u);
}

} // namespace
} // namespace morvane
