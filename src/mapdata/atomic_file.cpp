/*
 * Replaces a file as a whole through a temporary file. The constructor resolves links, checks the
 * target and creates the temporary beside it, or in the system's temporary folder when the
 * target's folder refuses new names. Write buffers bytes and counts their size and checksum,
 * Finish flushes, syncs and closes, and PutInPlace renames the temporary over the target or copies
 * its content in. Commit then also removes a copied temporary or syncs the folder. The destructor
 * removes any temporary still held.
 */
#include "mapdata/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "mapdata/disk_steps.h"
#include "mapdata/file_error.h"

namespace morvane {

namespace {

// Used both for the write buffer and for the chunks of CopyContentInto.
constexpr size_t BufferSize = size_t{1} << 20;

// A folder the process may not add names to: the new content is then
// written elsewhere and copied in.
bool IsUnwritableFolder(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// The target's file in the system's temporary folder; a name of its own when
// that one is taken by a file that cannot be removed (another user's).
int CreateInTemporaryFolder(const std::string& target, std::string& name) {
    // The fixed name is unlinked first so that a killed run's copy is replaced. If another user's
    // file holds the name, O_EXCL fails with EEXIST and up to 100 random suffixes are tried; a
    // random value of 42 gives ".0000002a".
    name = NewContentInTemporaryFolder(target);
    disk::Unlink(name);
    int descriptor = disk::Create(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
    std::random_device random;
    for (int attempt = 0; descriptor < 0 && errno == EEXIST && attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        name = NewContentInTemporaryFolder(target) + suffix;
        descriptor = disk::Create(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
    }
    return descriptor;
}

} // namespace

std::string NewContentName(const std::string& realTarget) {
    return realTarget + ".morvane-new";
}

std::string NewContentInTemporaryFolder(const std::string& realTarget) {
    ContentChecksum name;
    name.Add(reinterpret_cast<const uint8_t*>(realTarget.data()), realTarget.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(name.Value()));
    // On failure temp_directory_path returns an empty path, so the name becomes relative to the
    // current folder.
    std::error_code ignored;
    const std::string base = std::filesystem::path(realTarget).filename().string();
    return (std::filesystem::temp_directory_path(ignored) /
            ("morvane-" + base + "-" + hex + ".morvane-new"))
        .string();
}

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        // A missing path ends the walk and is returned as it is, so that a new file can be created
        // there.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::error_code error;
        const std::filesystem::path link = std::filesystem::read_symlink(current, error);
        if (error)
            throw CannotOpenFile(path, error.value());
        // A relative link is resolved against the folder of the link itself.
        current = link.is_absolute()
                      ? link.string()
                      : (std::filesystem::path(disk::FolderOf(current)) / link).string();
    }
    throw CannotOpenFile(path, ELOOP);
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    if (target_.empty())
        throw CannotOpenFile(target_);
    real_ = FollowLinks(target_);
    struct stat info {};
    if (::stat(real_.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            throw FileError("Cannot open file " + target_ + ": not a regular file");
        // A read-only target stays as it is, as an in-place rewrite would have to.
        if (::access(real_.c_str(), W_OK) != 0)
            throw CannotOpenFile(target_, errno);
        replaces_ = true;
        copiesIn_ = info.st_nlink > 1; // every other name must see the new content
    } else if (errno != ENOENT) {
        throw CannotOpenFile(target_, errno);
    }

    // A temporary left by a killed run is replaced, not piled up.
    const std::string beside = NewContentName(real_);
    // An unlink refused by an unwritable folder is tolerated. The Create below then fails too, and
    // a replaced target falls back to the temporary folder.
    if (!disk::Unlink(beside) && errno != ENOENT && !IsUnwritableFolder(errno))
        throw CannotOpenFile(target_, errno);
    descriptor_ = disk::Create(beside, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor_ >= 0) {
        temporary_ = beside;
    } else if (replaces_ && IsUnwritableFolder(errno)) {
        copiesIn_ = true;
        descriptor_ = CreateInTemporaryFolder(real_, temporary_);
        if (descriptor_ < 0)
            throw CannotOpenFile(target_, errno);
    } else {
        throw CannotOpenFile(target_, errno);
    }
    // Mode and owner are set only when the temporary will be renamed. A copy in writes into the
    // existing file, which keeps its own.
    if (replaces_ && !copiesIn_ &&
        !disk::KeepModeAndOwner(descriptor_, temporary_, info.st_mode, info.st_uid, info.st_gid)) {
        // errno is saved because Discard may change it.
        const int error = errno;
        Discard();
        throw CannotOpenFile(target_, error);
    }
    buffer_.resize(BufferSize);
}

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Discard() noexcept {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        disk::Unlink(temporary_);
        temporary_.clear();
    }
}

void AtomicFile::Flush() {
    if (buffered_ > 0 && !disk::WriteAll(descriptor_, temporary_, buffer_.data(), buffered_))
        throw UnableToWrite(target_, errno);
    buffered_ = 0;
}

void AtomicFile::Write(std::span<const uint8_t> bytes) {
    if (descriptor_ < 0)
        throw UnableToWrite(target_);
    // Size and checksum count every byte, whether buffered or written straight through.
    checksum_.Add(bytes.data(), bytes.size());
    size_ += bytes.size();
    // With 1,000,000 of 1,048,576 bytes buffered, a 100,000-byte write flushes the buffer and is
    // then buffered. A 2 MiB write is written directly after the flush.
    if (bytes.size() >= buffer_.size() - buffered_) {
        Flush();
        if (bytes.size() >= buffer_.size()) {
            if (!disk::WriteAll(descriptor_, temporary_, bytes.data(), bytes.size()))
                throw UnableToWrite(target_, errno);
            return;
        }
    }
    std::memcpy(buffer_.data() + buffered_, bytes.data(), bytes.size());
    buffered_ += bytes.size();
}

void AtomicFile::Finish() {
    // A closed descriptor with a named temporary means Finish already ran.
    if (descriptor_ < 0 && !temporary_.empty())
        return; // finished before
    if (descriptor_ < 0)
        throw UnableToWrite(target_);
    Flush();
    if (!disk::Sync(descriptor_, temporary_))
        throw UnableToWrite(target_, errno);
    const int descriptor = descriptor_;
    // The descriptor is marked closed before Close, so a failed close is not closed again by
    // Discard, which still unlinks the temporary.
    descriptor_ = -1;
    if (!disk::Close(descriptor, temporary_))
        throw UnableToWrite(target_, errno);
}

void AtomicFile::PutInPlace() {
    if (descriptor_ >= 0)
        Finish();
    if (temporary_.empty())
        throw UnableToWrite(target_);
    // A copy in leaves the temporary in place for the caller; a rename uses it up.
    if (copiesIn_)
        CopyContentInto(temporary_, real_);
    else if (!disk::Rename(temporary_, real_))
        throw UnableToWrite(target_, errno);
}

void AtomicFile::Commit() {
    PutInPlace();
    if (copiesIn_) {
        disk::Unlink(temporary_);
        temporary_.clear();
        return;
    }
    // After a rename the temporary name is gone, so it is cleared before the folder sync that
    // makes the rename durable.
    temporary_.clear();
    if (!disk::SyncFolder(disk::FolderOf(real_)))
        throw UnableToWrite(target_, errno);
}

void CopyContentInto(const std::string& source, const std::string& target) {
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        throw UnableToWrite(target, errno);
    const int to = disk::Create(target, O_WRONLY | O_NONBLOCK, 0);
    if (to < 0) {
        const int error = errno;
        ::close(from);
        throw UnableToWrite(target, error);
    }
    ByteBuffer chunk(BufferSize);
    off_t copied = 0;
    bool done = true;
    for (;;) {
        const ssize_t got = ::read(from, chunk.data(), chunk.size());
        // EINTR is retried; any other read or write failure stops the copy.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 ||
            (got > 0 && !disk::WriteAll(to, target, chunk.data(), static_cast<size_t>(got)))) {
            done = false;
            break;
        }
        if (got == 0)
            break;
        copied += got;
    }
    // Truncating to the copied length cuts an old, longer tail: an old 5000-byte file with 3000
    // new bytes loses bytes 3000 to 4999.
    done = done && disk::Truncate(to, target, copied) && disk::Sync(to, target);
    // The copy's reason is saved before closing. When the copy succeeded, the close's errno is
    // reported instead.
    const int error = errno;
    ::close(from);
    if (!disk::Close(to, target) || !done)
        throw UnableToWrite(target, done ? errno : error);
}

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
    // If Write or Commit throws, the destructor removes any temporary still held.
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

} // namespace morvane
