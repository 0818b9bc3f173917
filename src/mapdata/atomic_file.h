#pragma once
// A file replaced as a whole: everything is written to a temporary file beside
// the target, flushed to disk, and only then renamed over the target. Until
// Commit the target is untouched; a writer dropped before Commit leaves no trace.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mapdata/byte_buffer.h"

namespace morvane {

class AtomicFile {
public:
    // Creates the temporary file; throws FileError "Cannot open file <target>".
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Buffered write; throws FileError "Unable to write to <target>".
    void Write(std::span<const uint8_t> bytes);
    // Flushes, syncs to disk and closes the temporary file.
    void Finish();
    // Renames the finished temporary file over the target.
    void Commit();

    const std::string& Target() const { return target_; }

private:
    void Flush();
    void Discard() noexcept;

    std::string target_;
    std::string temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
    ByteBuffer buffer_;
    size_t buffered_ = 0;
};

// Commits several finished files so that either all targets are replaced or,
// when a rename fails, the targets already replaced get their old contents back.
void CommitTogether(std::span<AtomicFile* const> files);

// Writes a whole file through an AtomicFile.
void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

} // namespace morvane
