#include "mapdata/pair_lock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "mapdata/atomic_file.h"
#include "mapdata/file_error.h"

namespace morvane {

namespace {

struct HeldLock {
    int Descriptor = -1;
    std::string LockFile; // empty when the index itself is locked
    int Count = 0;
};

// The locks this process holds, by real index path.
std::map<std::string, HeldLock>& Held() {
    static std::map<std::string, HeldLock> held;
    return held;
}

std::mutex& HeldMutex() {
    static std::mutex mutex;
    return mutex;
}

// "process 1234 (morvane-cli)" from the lock file, or "another process".
std::string HolderOf(const std::string& lockFile) {
    std::ifstream file(lockFile);
    long pid = 0;
    if (lockFile.empty() || !(file >> pid) || pid <= 0)
        return "another process";
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::getline(comm, name);
    return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
}

// True when the descriptor still is the file the name leads to: a holder
// that released the lock may have removed the file we opened.
bool StillNamed(int descriptor, const std::string& name) {
    struct stat open {
    }, named{};
    return ::fstat(descriptor, &open) == 0 && ::stat(name.c_str(), &named) == 0 &&
           open.st_ino == named.st_ino && open.st_dev == named.st_dev;
}

} // namespace

std::string LockFileName(const std::string& realIndex) {
    return realIndex + ".morvane-lock";
}

PairLock::PairLock(const std::string& indexPath, LockMode mode, int waitSeconds) {
    if (indexPath.empty())
        return; // no pair: opening it fails on its own
    key_ = FollowLinks(indexPath);
    std::lock_guard guard(HeldMutex());
    if (auto found = Held().find(key_); found != Held().end()) {
        ++found->second.Count;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    const int operation = (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    HeldLock lock;
    for (;;) {
        lock.LockFile = LockFileName(key_);
        lock.Descriptor =
            ::open(lock.LockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (lock.Descriptor < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            // A folder the process cannot add to: the index file keeps its
            // identity there (its new content is copied in), so lock it.
            lock.LockFile.clear();
            lock.Descriptor = ::open(key_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
        if (lock.Descriptor < 0) {
            if (errno == ENOENT) { // no pair and no folder to make one in: nothing to guard
                key_.clear();
                return;
            }
            throw CannotOpenFile(lock.LockFile.empty() ? key_ : lock.LockFile, errno);
        }
        if (::flock(lock.Descriptor, operation) == 0) {
            if (lock.LockFile.empty() || StillNamed(lock.Descriptor, lock.LockFile))
                break;
            ::close(lock.Descriptor); // released and removed meanwhile: take the new one
            continue;
        }
        const int error = errno;
        ::close(lock.Descriptor);
        if (error != EWOULDBLOCK)
            throw CannotOpenFile(lock.LockFile.empty() ? key_ : lock.LockFile, error);
        if (std::chrono::steady_clock::now() >= deadline)
            throw FileError("The statics files " + indexPath + " are in use by " +
                            HolderOf(lock.LockFile) + "; gave up after " +
                            std::to_string(waitSeconds) + " seconds");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (mode == LockMode::Exclusive && !lock.LockFile.empty()) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(lock.Descriptor, 0) == 0)
            (void)!::pwrite(lock.Descriptor, pid.data(), pid.size(), 0);
    }
    lock.Count = 1;
    Held().emplace(key_, lock);
}

PairLock::~PairLock() {
    if (key_.empty())
        return;
    std::lock_guard guard(HeldMutex());
    auto found = Held().find(key_);
    if (found == Held().end() || --found->second.Count > 0)
        return;
    const HeldLock lock = found->second;
    Held().erase(found);
    // The last holder removes the file; while anyone else shares the lock,
    // it stays.
    if (!lock.LockFile.empty() && ::flock(lock.Descriptor, LOCK_EX | LOCK_NB) == 0)
        ::unlink(lock.LockFile.c_str());
    ::close(lock.Descriptor);
}

} // namespace morvane
