// The statics store on fuzzed images: Assign, Search's listing, Save's
// traversal of every block, and the in-place block rewrite.
// (The traversal is checked in memory: writing 4.7 MB per input would leave
// the fuzzer a handful of inputs a second.)
//
// Input: a count byte n, then n entries of 14 bytes (block selector, 2 bytes;
// the raw 12-byte index entry), a 4-byte position (x, y as 2 bytes each) to
// list, a keep mask byte, and the rest as the data image. Every other entry of
// the index is empty.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "mainwindow/block_listing.h"
#include "mapdata/byte_reader.h"
#include "mapdata/statics_store.h"

using namespace morvane;

namespace {

// The inputs fill blocks of the first map.
constexpr MapGeometry FirstMap;

// An index of empty markers, built once: every input starts from a copy.
ByteBuffer EmptyIndex() {
    static const ByteBuffer empty = [] {
        ByteBuffer index(FirstMap.IndexFileSize());
        for (size_t at = 0; at < index.size(); at += IndexEntrySize) {
            StoreU32(index.data() + at, NoValue);
            StoreU32(index.data() + at + 4, NoValue);
            StoreU32(index.data() + at + 8, 0);
        }
        return index;
    }();
    ByteBuffer index(empty.size());
    std::memcpy(index.data(), empty.data(), empty.size());
    return index;
}

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Save's traversal: every block's whole records, block after block. Returns
// the data file it would write and where each block set by the input lands.
struct SavedData {
    ByteBuffer Data;
    std::map<uint32_t, std::pair<size_t, size_t>> Blocks; // block -> offset, length
};

SavedData Traverse(const StaticsStore& store, const std::set<uint32_t>& blocks) {
    SavedData saved;
    const std::span<const uint8_t> image = store.DataImage();
    for (uint32_t block = 0; block < FirstMap.BlockCount(); ++block) {
        std::span<const uint8_t> records = store.BlockBytes(block);
        Check(records.size() == store.RecordCount(block) * RecordSize);
        Check(records.empty() || (records.data() >= image.data() &&
                                  records.data() + records.size() <= image.data() + image.size()));
        if (blocks.contains(block))
            saved.Blocks[block] = {saved.Data.size(), records.size()};
        saved.Data.insert(saved.Data.end(), records.begin(), records.end());
    }
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    ByteReader input(std::span<const uint8_t>(bytes, size));
    const auto count = input.U8();
    if (!count)
        return 0;
    ByteBuffer index = EmptyIndex();
    std::set<uint32_t> blocks;
    for (unsigned i = 0; i < *count; ++i) {
        const auto selector = input.U16();
        const auto entry = input.Bytes(IndexEntrySize);
        if (!selector || !entry)
            return 0;
        // Neighbouring blocks of a small area, so that ranges overlap and touch.
        const uint32_t block =
            FirstMap.BlockNumber(1496 + (*selector & 0x1F) * 8, 1608 + (*selector >> 5 & 0x1F) * 8);
        std::copy(entry->begin(), entry->end(), index.begin() + size_t{block} * IndexEntrySize);
        blocks.insert(block);
    }
    const auto x = input.U16();
    const auto y = input.U16();
    const auto keepMask = input.U8();
    if (!x || !y || !keepMask)
        return 0;
    const auto rest = input.Bytes(input.Remaining());
    ByteBuffer data(rest->begin(), rest->end());

    StaticsStore store;
    store.Assign(std::move(index), std::move(data));

    // Search at the fuzzed position and at every block set.
    ListBlock(store, static_cast<int16_t>(*x), static_cast<int16_t>(*y));
    for (uint32_t block : blocks) {
        BlockListing listing =
            ListBlock(store, static_cast<int32_t>(FirstMap.BlockColumnOf(block) * 8),
                      static_cast<int32_t>(FirstMap.BlockRowOf(block) * 8));
        Check(listing.InsideMap && listing.Items.size() == store.RecordCount(block));
    }

    // Save's traversal keeps every block's whole records, and nothing else.
    const SavedData saved = Traverse(store, blocks);
    for (uint32_t block : blocks) {
        auto [offset, length] = saved.Blocks.at(block);
        std::span<const uint8_t> records = store.BlockBytes(block);
        Check(length == records.size() &&
              std::equal(records.begin(), records.end(), saved.Data.begin() + offset));
    }

    // The rewrite keeps the records the mask keeps, packed in place; a block
    // whose range another block reads gets a copy of its own at the end of
    // the data instead, and no other block's records change.
    for (uint32_t block : blocks) {
        const IndexEntry old = store.Entry(block);
        const size_t sizeBefore = store.DataImage().size();
        std::vector<StaticRecord> expected;
        for (size_t i = 0; i < store.RecordCount(block); ++i)
            if (*keepMask >> (i % 8) & 1)
                expected.push_back(store.Record(block, i));
        // Entries that run past the data image keep their records too.
        std::map<uint32_t, std::vector<uint8_t>> others;
        for (uint32_t other : blocks)
            if (other != block)
                others[other].assign(store.BlockBytes(other).begin(),
                                     store.BlockBytes(other).end());
        const size_t kept = store.RewriteBlock(
            block, [&](size_t i, const StaticRecord& record) -> std::optional<StaticRecord> {
                if (*keepMask >> (i % 8) & 1)
                    return record;
                return std::nullopt;
            });
        const bool copied = store.DataImage().size() != sizeBefore;
        Check(!copied || store.DataImage().size() == sizeBefore + kept * RecordSize);
        if (old.IsEmpty()) {
            Check(kept == 0 && !copied);
            continue;
        }
        Check(kept == expected.size());
        Check(store.RecordCount(block) == kept);
        for (size_t i = 0; i < kept; ++i)
            Check(store.Record(block, i) == expected[i]);
        const IndexEntry now = store.Entry(block);
        Check(kept == 0
                  ? now.Offset == NoValue && now.Length == NoValue
                  : now.Offset == (copied ? sizeBefore : old.Offset) && now.Extra == old.Extra);
        for (const auto& [other, bytes] : others)
            Check(std::ranges::equal(store.BlockBytes(other), bytes));
    }
    return 0;
}
