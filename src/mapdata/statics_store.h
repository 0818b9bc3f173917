#pragma once
// The statics index and data files held whole in memory as two byte images.
// Every edit works on the images in place; only Save writes the files, and it
// writes them compacted: block after block, with fresh offsets.
//
// A block is the whole 7-byte records of its range that lie inside the data
// image. A range running past the image's end, or a Length that is not a
// multiple of 7, never leads to a read or write outside the images: every
// reader, every rewrite and Save apply that one rule.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "mapdata/byte_buffer.h"
#include "mapdata/statics_format.h"

namespace morvane {

// Called with each block number as Save writes it (0 … BlockCount() - 1).
using SaveProgress = std::function<void(uint32_t block)>;

// What Load found: entries whose range runs past the data image or whose
// Length is not a multiple of 7.
struct LoadReport {
    size_t OutOfBoundsEntries = 0;
};

// Offsets and lengths are 32-bit, so a data file larger than this is refused
// before it is read.
inline constexpr uint64_t MaxDataFileSize = uint64_t{1} << 32;

// For the in-place rewrite: given a record's position in its block and the
// record, the record to keep in its place (possibly changed), or nothing to
// drop it.
using RecordRewriter = std::function<std::optional<StaticRecord>(size_t, const StaticRecord&)>;

class StaticsStore {
public:
    bool IsLoaded() const { return loaded_; }

    // Reads both files, then replaces the images. A failed Load (a file that
    // cannot be read, an index file of the wrong size, a data file over
    // MaxDataFileSize) throws FileError and keeps the previous images; sizes
    // are checked before anything is read.
    // The map's geometry follows the index file (ResolveMapGeometry).
    LoadReport Load(const std::string& indexPath, const std::string& dataPath,
                    const MapChoice& choice = {});
    // Takes both images from memory, with Load's checks.
    LoadReport Assign(ByteBuffer index, ByteBuffer data, const std::string& indexName = "index",
                      const MapChoice& choice = {});

    // The loaded map's size and number (the first map's before any Load).
    const MapGeometry& Geometry() const { return geometry_; }

    // Writes both files from the images: every entry, fresh offsets, Extra 0,
    // empty blocks as the empty marker; the data file holds exactly the
    // records of the non-empty blocks in block order. Both files are written
    // to temporaries and renamed over the targets only when both are complete:
    // on any failure (FileError) both targets stay as they were. The images do
    // not change. Must not be called before a Load (std::logic_error).
    void Save(const std::string& indexPath, const std::string& dataPath,
              const SaveProgress& progress = {}) const;

    // The entry of a block as stored (block < Geometry().BlockCount()).
    IndexEntry Entry(uint32_t block) const;
    // The number of whole records of a block inside the data image; 0 for an
    // empty entry.
    size_t RecordCount(uint32_t block) const;
    // Record i (< RecordCount) of a block.
    StaticRecord Record(uint32_t block, size_t i) const;
    // The bytes of a block's whole records inside the data image.
    std::span<const uint8_t> BlockBytes(uint32_t block) const;

    // The in-place block rewrite: the records the rewriter keeps are packed,
    // in their old order, to the start of the block's range; Length becomes
    // their byte count, a block left with nothing gets the empty marker;
    // Offset, Extra and the image sizes stay. Returns the number kept.
    size_t RewriteBlock(uint32_t block, const RecordRewriter& rewriter);

    // Entries found out of bounds by the last Load.
    size_t OutOfBoundsEntries() const { return outOfBounds_; }
    // Counts up with every Load, so that a listing can tell it is stale.
    uint64_t Generation() const { return generation_; }

    std::span<const uint8_t> IndexImage() const { return IndexImage_; }
    std::span<const uint8_t> DataImage() const { return DataImage_; }

private:
    void SetEntry(uint32_t block, uint32_t offset, uint32_t length);

    ByteBuffer IndexImage_;
    ByteBuffer DataImage_;
    MapGeometry geometry_;
    bool loaded_ = false;
    size_t outOfBounds_ = 0;
    uint64_t generation_ = 0;
};

// The records of one block that lie whole inside a data image of dataSize
// bytes, as a byte range [first, first + count * 7).
struct BlockRange {
    size_t First = 0;
    size_t Count = 0;
};
BlockRange WholeRecordsInside(const IndexEntry& entry, size_t dataSize);
// True when the entry is non-empty and its range breaks the limits of the
// formats (runs past the data image, or a Length not a multiple of 7).
bool IsOutOfBounds(const IndexEntry& entry, size_t dataSize);

} // namespace morvane
