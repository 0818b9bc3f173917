#pragma once
// The one way files from outside are read. A file is opened without blocking
// and refused at once unless it is a regular file (a FIFO or device would
// block or never end), and its size is checked against the caller's limit
// before a byte is read, so a hostile file costs neither time nor memory.

#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "mapdata/byte_buffer.h"
#include "mapdata/file_error.h"

namespace morvane {

// A file that was opened but refused or could not be read; Reason() is the
// part after the path, for callers that report the failure in their own words.
class FileReadError : public FileError {
public:
    FileReadError(const std::string& message, std::string reason)
        : FileError(message), reason_(std::move(reason)) {}
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

inline constexpr uint64_t NoSizeLimit = std::numeric_limits<uint64_t>::max();

// How a whole file is read.
struct ReadOptions {
    // With more than one, a large file is read in that many parts at once:
    // copying it from the system's file cache is then shared by the cores.
    unsigned Threads = 1;
    // The buffer may grow by this many bytes later without moving: address
    // space only, its pages are taken when written (and the room is dropped
    // when even that is refused).
    size_t Room = 0;
};

class ReadableFile {
public:
    // Opens a regular file for reading. Throws FileError "Cannot open file
    // <path>" when it cannot be opened, and FileReadError when it is not a
    // regular file.
    explicit ReadableFile(std::string path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    const std::string& Path() const { return path_; }
    // The size the file had when it was opened.
    uint64_t Size() const { return size_; }

    // Throws FileReadError naming the file, its size and the limit when the
    // file is larger than maxSize bytes.
    void RequireAtMost(uint64_t maxSize) const;
    // Reads the whole file, after RequireAtMost(maxSize).
    ByteBuffer ReadAll(uint64_t maxSize, const ReadOptions& options = {});
    // Fills bytes from the given offset; throws FileReadError with the
    // system's reason on a read error, or when the file ends first.
    void ReadAt(uint64_t offset, std::span<uint8_t> bytes);
    // The same, a large span read in up to `threads` parts at once.
    void ReadAt(uint64_t offset, std::span<uint8_t> bytes, unsigned threads);

private:
    std::string path_;
    int descriptor_ = -1;
    uint64_t size_ = 0;
};

// Reads a whole regular file of at most maxSize bytes.
ByteBuffer ReadWholeFile(const std::string& path, uint64_t maxSize = NoSizeLimit,
                         const ReadOptions& options = {});

} // namespace morvane
