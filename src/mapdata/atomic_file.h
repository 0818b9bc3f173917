#pragma once
// A file replaced as a whole. Everything is written to a temporary file and
// flushed to disk; only then does the new content reach the target. Until
// then the target is untouched, and a writer dropped before that leaves no
// trace.
//
// The target is the file the user's path leads to: symbolic links are
// followed and kept. The new content normally goes to "<file>.morvane-new"
// beside the file and is renamed over it. It is copied into the file instead
// when renaming would lose something: the file has other hard links (they
// must see the new content too), or its folder cannot be written (then the
// temporary lies in the system's temporary folder). A replaced file keeps its
// mode, owner and group; a new file gets 0666 less the umask.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

#include "mapdata/byte_buffer.h"
#include "mapdata/content_checksum.h"

namespace morvane {

// The name of the new content beside a target: "<target>.morvane-new".
std::string NewContentName(const std::string& realTarget);
// Its name in the system's temporary folder, for a target whose folder cannot
// be written: one name per target, so that a killed run's copy is found.
std::string NewContentInTemporaryFolder(const std::string& realTarget);

// The file a path leads to after following symbolic links (the path itself
// when it is none). Throws FileError for a loop of links.
std::string FollowLinks(const std::string& path);

class AtomicFile {
public:
    // Creates the temporary file. Throws FileError "Cannot open file <target>"
    // with the reason: an empty path, a target that is not a regular file, a
    // read-only target, a folder where nothing can be created.
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Buffered write; throws FileError "Unable to write to <target>: <reason>".
    void Write(std::span<const uint8_t> bytes);
    // Flushes, syncs to disk and closes the temporary file (once).
    void Finish();
    // Finishes if needed, then puts the new content in place and flushes the
    // folder; the temporary is gone afterwards.
    void Commit();

    // The path as given, and the file it leads to.
    const std::string& Target() const { return target_; }
    const std::string& RealTarget() const { return real_; }
    const std::string& Temporary() const { return temporary_; }
    // True when the new content is copied into the file rather than renamed over it.
    bool CopiesIn() const { return copiesIn_; }
    // True when the target existed when the writer was made.
    bool Replaces() const { return replaces_; }
    // Size and checksum of everything written so far.
    uint64_t Size() const { return size_; }
    uint64_t Checksum() const { return checksum_.Value(); }

    // For a commit of several files: put the finished content in place
    // without removing the temporary (a copy in keeps it until all are done),
    // and give up the temporary once the commit is complete.
    void PutInPlace();
    void Forget() { temporary_.clear(); }

private:
    void Flush();
    void Discard() noexcept;

    std::string target_;
    std::string real_;
    std::string temporary_;
    int descriptor_ = -1;
    bool copiesIn_ = false;
    bool replaces_ = false;
    ByteBuffer buffer_;
    size_t buffered_ = 0;
    uint64_t size_ = 0;
    ContentChecksum checksum_;
};

// Copies a finished file's content into an existing file in place: written,
// cut to length and flushed. Throws FileError "Unable to write to <target>".
void CopyContentInto(const std::string& source, const std::string& target);

// Writes a whole file through an AtomicFile.
void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

} // namespace morvane
