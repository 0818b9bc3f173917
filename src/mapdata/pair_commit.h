#pragma once
// The index and data files change together or not at all, even when the
// process is killed half-way.
//
// A commit: both new files are written and flushed; each file that is renamed
// over keeps its old version as a hard link "<file>.morvane-old"; a commit
// record "<index>.morvane-commit" (in the temporary folder when the index's
// folder cannot be written) names the targets, their new and old versions and
// the new versions' sizes and checksums, and is flushed. Then both new files
// are put in place, the folders flushed, and the record and old versions
// removed.
//
// Whoever opens the pair next (under the pair lock) first looks for a record:
// when every target holds its new version or its new version is still
// complete, the commit is finished; otherwise the old versions are put back.
// Without a record, the leftovers of a run killed before its record are
// removed.

#include <string>
#include <vector>

#include "mapdata/atomic_file.h"

namespace morvane {

// "<real index>.morvane-commit"
std::string CommitRecordName(const std::string& realIndex);
// "<real file>.morvane-old"
std::string OldVersionName(const std::string& realTarget);

// True when both paths lead to one file (the same name after following
// links, or the same file through hard links).
bool IsSameFile(const std::string& first, const std::string& second);

// Commits the two finished or open files. On failure throws FileError: both
// targets are as they were, or (a copy in that failed) the record and the
// complete new files are kept, named in the message, for the next opening to
// finish the commit.
void CommitPair(AtomicFile& index, AtomicFile& data);

// True when anything a commit leaves behind lies beside the pair.
bool HasCommitLeftovers(const std::string& indexPath, const std::string& dataPath);

// Finishes or undoes an interrupted commit of the pair, or removes what a
// killed run left. Returns one line per thing done (none when there was
// nothing). The caller holds the pair lock exclusively. Throws FileError when
// a record can be neither finished nor undone (everything is then left as it
// is).
std::vector<std::string> RecoverPair(const std::string& indexPath, const std::string& dataPath);

} // namespace morvane
