/*
 * Each call here runs its system step only after asking the installed hook whether it may go
 * ahead. A non-zero hook result becomes errno and fails the step without touching the disk. Calls
 * whose system call can be interrupted retry on EINTR. Paths that must close a descriptor after a
 * failure save errno around that close, so the caller sees the first error.
 */
#include "mapdata/disk_steps.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace morvane::disk {

namespace {

// A function-local static, so it is built on first use and every step reads the same hook.
StepHook& Hook() {
    static StepHook hook;
    return hook;
}

// False with errno set when the hook fails the step.
bool Allowed(Step step, const std::string& path) {
    // An empty hook, the default, lets every step run.
    if (!Hook())
        return true;
    const int error = Hook()(step, path);
    if (error == 0)
        return true;
    errno = error;
    return false;
}

} // namespace

StepHook SetStepHook(StepHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

int Create(const std::string& path, int flags, mode_t mode) {
    if (!Allowed(Step::Create, path))
        return -1;
    int descriptor;
    // O_CLOEXEC is added to whatever flags the caller gives, so the descriptor is not inherited
    // across exec.
    do
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

bool WriteAll(int descriptor, const std::string& path, const uint8_t* data, size_t size) {
    if (!Allowed(Step::Write, path))
        return false;
    // write may take fewer bytes than asked, so the loop moves past what was written until nothing
    // is left; 10 bytes may go as 6 and then 4. A zero-size call returns true once the hook allows
    // it.
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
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

bool Sync(int descriptor, const std::string& path) {
    return Allowed(Step::Sync, path) && ::fsync(descriptor) == 0;
}

bool Close(int descriptor, const std::string& path) {
    if (!Allowed(Step::Close, path)) {
        // Even when the hook fails the step, the descriptor is still closed, so the caller never
        // has to close it again; errno is saved because close may overwrite it.
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return false;
    }
    return ::close(descriptor) == 0;
}

bool Rename(const std::string& from, const std::string& to) {
    return Allowed(Step::Rename, from) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool Link(const std::string& from, const std::string& to) {
    // The hook sees the new name here, but the old name in Rename.
    return Allowed(Step::Link, to) && ::link(from.c_str(), to.c_str()) == 0;
}

bool Unlink(const std::string& path) {
    return Allowed(Step::Unlink, path) && ::unlink(path.c_str()) == 0;
}

bool Truncate(int descriptor, const std::string& path, off_t size) {
    return Allowed(Step::Truncate, path) && ::ftruncate(descriptor, size) == 0;
}

bool SyncFolder(const std::string& folder) {
    if (!Allowed(Step::SyncFolder, folder))
        return false;
    // fsync needs a descriptor, so the folder is opened read-only just to flush its entries.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return synced;
}

bool KeepModeAndOwner(int descriptor, const std::string& path, mode_t mode, uid_t owner,
                      gid_t group) {
    if (!Allowed(Step::Keep, path))
        return false;
    // Owner first: changing the owner may clear set-user-ID bits, which the
    // mode then restores.
    if (::fchown(descriptor, owner, group) != 0 && errno != EPERM)
        return false;
    // Masking with 07777 keeps only the permission, set-ID and sticky bits of a full st_mode
    // value. An EPERM from fchown is let through, so an unprivileged process still copies the
    // mode.
    return ::fchmod(descriptor, mode & 07777) == 0;
}

std::string FolderOf(const std::string& path) {
    // "a/b/c" gives "a/b", "/c" gives "/", "c" gives ".", and "a/" gives "a".
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace morvane::disk
