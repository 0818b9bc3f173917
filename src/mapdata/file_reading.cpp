/*
 * A regular file is opened once, its size is recorded, and it is read with pread at explicit
 * offsets. Because no file position is shared, several threads can fill separate parts of one
 * buffer through the same descriptor. ReadAll checks the size limit, sizes the buffer and splits
 * the read across threads. Each part loops until it is full, throwing FileReadError on an error or
 * an early end. ReadWholeFile opens and reads in a single call.
 */
#include "mapdata/file_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "mapdata/parallel_for.h"

namespace morvane {

namespace {

// The FileReadError keeps both the full message and the bare reason.
FileReadError CannotRead(const std::string& path, const std::string& reason) {
    return FileReadError("Cannot read file " + path + ": " + reason, reason);
}

} // namespace

ReadableFile::ReadableFile(std::string path) : path_(std::move(path)) {
    if (path_.empty())
        throw CannotOpenFile(path_);
    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    descriptor_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor_ < 0)
        throw CannotOpenFile(path_);
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) {
        const int error = errno;
        ::close(descriptor_);
        throw CannotRead(path_, std::strerror(error));
    }
    // fstat looks at the file actually opened, so directories, devices and FIFOs are turned away
    // here.
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor_);
        throw FileReadError("Cannot open file " + path_ + ": not a regular file",
                            "not a regular file");
    }
    // st_size is taken only once; if the file later shrinks, ReadAt reports an early end.
    size_ = static_cast<uint64_t>(info.st_size);
}

ReadableFile::~ReadableFile() {
    ::close(descriptor_);
}

void ReadableFile::RequireAtMost(uint64_t maxSize) const {
    if (size_ > maxSize)
        throw CannotRead(path_, "it has " + std::to_string(size_) + " bytes, more than the " +
                                    std::to_string(maxSize) + " it may have");
}

ByteBuffer ReadableFile::ReadAll(uint64_t maxSize, const ReadOptions& options) {
    RequireAtMost(maxSize);
    // Where size_t is narrower than 64 bits, a file larger than size_t can hold fails here, with
    // size_t's maximum named as the limit.
    if (size_ > std::numeric_limits<size_t>::max())
        RequireAtMost(std::numeric_limits<size_t>::max());
    const auto size = static_cast<size_t>(size_);
    ByteBuffer bytes;
    try {
        // Room is extra capacity for later growth. The min keeps size plus Room from overflowing,
        // and if that reserve fails, the exact size is tried.
        bytes.reserve(size + std::min(options.Room, std::numeric_limits<size_t>::max() - size));
    } catch (const std::bad_alloc&) {
        bytes.reserve(size);
    }
    bytes.resize(size);
    ReadAt(0, bytes, options.Threads);
    return bytes;
}

void ReadableFile::ReadAt(uint64_t offset, std::span<uint8_t> bytes, unsigned threads) {
    // Parts of whole huge pages, none smaller than a thread is worth.
    constexpr size_t Unit = size_t{2} << 20;
    constexpr size_t SmallestPart = size_t{8} << 20;
    // For 100 MiB and 8 threads, 12 possible parts are clamped to 8. The part size of 12.5 MiB
    // rounds up to 14 MiB, so seven parts cover 98 MiB and the last gets 2 MiB. Under 8 MiB there
    // is one part, and zero threads count as one.
    const size_t parts = std::clamp<size_t>(bytes.size() / SmallestPart, 1, std::max(threads, 1u));
    const size_t part = (bytes.size() / parts + Unit - 1) / Unit * Unit;
    ParallelFor(parts, static_cast<unsigned>(parts), [&](size_t i) {
        // The min turns a part past the end, left by rounding up, into an empty one instead of an
        // out-of-range one.
        const size_t first = std::min(i * part, bytes.size());
        ReadAt(offset + first, bytes.subspan(first, std::min(part, bytes.size() - first)));
    });
}

void ReadableFile::ReadAt(uint64_t offset, std::span<uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // pread may return fewer bytes than asked, so the loop goes on from where it stopped. A
        // return of 0 means the file ended before the size fstat reported.
        ssize_t got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                              static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw CannotRead(path_, std::strerror(errno));
        if (got == 0)
            throw CannotRead(path_, "the file ended early");
        done += static_cast<size_t>(got);
    }
}

ByteBuffer ReadWholeFile(const std::string& path, uint64_t maxSize, const ReadOptions& options) {
    ReadableFile file(path);
    return file.ReadAll(maxSize, options);
}

} // namespace morvane
