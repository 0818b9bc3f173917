#include "mapdata/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mapdata/file_error.h"

namespace morvane {

namespace {

constexpr size_t BufferSize = size_t{1} << 20;

bool WriteAll(int descriptor, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Keeps the target's permission bits on the replacement, as an in-place
// rewrite would.
void CopyMode(const std::string& target, int descriptor) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        ::fchmod(descriptor, info.st_mode & 07777);
}

} // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    if (target_.empty())
        throw CannotOpenFile(target_);
    // A read-only target stays as it is, as an in-place rewrite would have to.
    if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0)
        throw CannotOpenFile(target_);
    std::string pattern = target_ + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor_ = ::mkstemp(name.data());
    if (descriptor_ < 0)
        throw CannotOpenFile(target_);
    temporary_ = name.data();
    CopyMode(target_, descriptor_);
    buffer_.resize(BufferSize);
}

AtomicFile::~AtomicFile() {
    if (!committed_)
        Discard();
}

void AtomicFile::Discard() noexcept {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void AtomicFile::Flush() {
    if (buffered_ > 0 && !WriteAll(descriptor_, buffer_.data(), buffered_))
        throw UnableToWrite(target_);
    buffered_ = 0;
}

void AtomicFile::Write(std::span<const uint8_t> bytes) {
    if (descriptor_ < 0)
        throw UnableToWrite(target_);
    if (bytes.size() >= buffer_.size() - buffered_) {
        Flush();
        if (bytes.size() >= buffer_.size()) {
            if (!WriteAll(descriptor_, bytes.data(), bytes.size()))
                throw UnableToWrite(target_);
            return;
        }
    }
    std::memcpy(buffer_.data() + buffered_, bytes.data(), bytes.size());
    buffered_ += bytes.size();
}

void AtomicFile::Finish() {
    if (descriptor_ < 0)
        throw UnableToWrite(target_);
    Flush();
    if (::fsync(descriptor_) != 0)
        throw UnableToWrite(target_);
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0)
        throw UnableToWrite(target_);
}

void AtomicFile::Commit() {
    if (descriptor_ >= 0)
        Finish();
    if (temporary_.empty() || ::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw UnableToWrite(target_);
    temporary_.clear();
    committed_ = true;
}

void CommitTogether(std::span<AtomicFile* const> files) {
    for (AtomicFile* file : files)
        file->Finish();
    // Keep a hard link to every old target so that a later failed rename can
    // put the earlier ones back.
    std::vector<std::string> backups;
    for (AtomicFile* file : files) {
        std::string backup = file->Target() + ".morvane-old";
        ::unlink(backup.c_str());
        backups.push_back(::link(file->Target().c_str(), backup.c_str()) == 0 ? backup
                                                                              : std::string());
    }
    size_t done = 0;
    try {
        for (; done < files.size(); ++done)
            files[done]->Commit();
    } catch (...) {
        for (size_t i = 0; i < done; ++i) {
            if (!backups[i].empty())
                ::rename(backups[i].c_str(), files[i]->Target().c_str());
            else
                ::unlink(files[i]->Target().c_str()); // there was no old file
        }
        for (size_t i = done; i < backups.size(); ++i)
            if (!backups[i].empty())
                ::unlink(backups[i].c_str());
        throw;
    }
    for (const std::string& backup : backups)
        if (!backup.empty())
            ::unlink(backup.c_str());
}

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

} // namespace morvane
