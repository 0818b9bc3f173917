#pragma once
// The advisory lock on a statics pair: writers hold it exclusively for their
// whole read-change-write, readers share it while they read, so that nobody
// reads a half-committed pair and no two writers lose each other's edits.
//
// The lock is flock(2) on "<index>.morvane-lock" beside the index (removed by
// the last holder); in a folder where that file cannot be made, on the index
// file itself. The exclusive holder writes its process ID into the lock file
// so that a waiting process can name it. A process may take the lock on the
// same pair again while it holds it (the inner one then does nothing).

#include <string>

namespace morvane {

enum class LockMode { Shared, Exclusive };

inline constexpr int DefaultLockWaitSeconds = 10;

// "<real index>.morvane-lock"
std::string LockFileName(const std::string& realIndex);

class PairLock {
public:
    // Waits up to waitSeconds for the lock. Throws FileError naming the
    // holder's process when known, once the time is up.
    PairLock(const std::string& indexPath, LockMode mode, int waitSeconds = DefaultLockWaitSeconds);
    ~PairLock();
    PairLock(const PairLock&) = delete;
    PairLock& operator=(const PairLock&) = delete;

private:
    std::string key_;
};

} // namespace morvane
