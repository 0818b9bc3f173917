#pragma once
// Every step that changes files on disk (create, write, flush, rename, link,
// remove, folder flush) goes through these few calls, so that a test can watch
// the order of the steps, fail one of them with an error, or stop the process
// at any one of them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace morvane::disk {

enum class Step { Create, Write, Sync, Close, Rename, Link, Unlink, SyncFolder, Truncate, Keep };

// Called before each step with the path it works on (for Rename the old
// name, for Link the new one). A non-zero result fails the step with that
// errno value.
using StepHook = std::function<int(Step step, const std::string& path)>;

// Installs a hook (an empty one removes it); returns the previous one.
StepHook SetStepHook(StepHook hook);

// Each returns false (or -1) with errno set when the step fails.
int Create(const std::string& path, int flags, mode_t mode);
bool WriteAll(int descriptor, const std::string& path, const uint8_t* data, size_t size);
bool Sync(int descriptor, const std::string& path);
bool Close(int descriptor, const std::string& path);
bool Rename(const std::string& from, const std::string& to);
bool Link(const std::string& from, const std::string& to);
bool Unlink(const std::string& path);
bool Truncate(int descriptor, const std::string& path, off_t size);
// Flushes a folder's entries (after a rename or remove in it).
bool SyncFolder(const std::string& folder);
// Gives an open file the mode, owner and group of the file it replaces; the
// owner only where the process may set it.
bool KeepModeAndOwner(int descriptor, const std::string& path, mode_t mode, uid_t owner,
                      gid_t group);

// The folder a path lies in ("." for a bare name).
std::string FolderOf(const std::string& path);

} // namespace morvane::disk
