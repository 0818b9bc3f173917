/*
 * Saves an index file and its data file as one unit, and mends a pair left half-saved. CommitPair
 * keeps each old version under a side name. It then writes a commit record listing both targets
 * with the size and checksum of their new versions, puts the new versions in place, and removes
 * the record. While the record exists, a save is in progress. RecoverPair reads a record at the
 * next opening: it finishes the save if every target or its new file holds the recorded content,
 * and otherwise restores the old versions. It then removes leftover side files.
 */
#include "mapdata/pair_commit.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "mapdata/disk_steps.h"
#include "mapdata/file_error.h"
#include "mapdata/file_reading.h"

namespace morvane {

namespace {

// One file of a commit as its record names it.
struct CommitEntry {
    std::string Target;  // the real file
    std::string New;     // its complete new version
    std::string Old;     // its old version (empty when there is none to put back)
    bool HadFile = true; // false: the target did not exist before the commit
    // A copied-in file gets the new content copied into the target instead of renamed over it, and
    // no old version is kept for it.
    bool CopiesIn = false;
    // Size and Sum describe the new version, so after a crash either the target or New can be
    // checked against them.
    uint64_t Size = 0;
    uint64_t Sum = 0;
};

// The first line of every record; ParseRecord refuses a record whose first line differs.
constexpr const char* RecordHeader = "morvane commit 1";

// The record for an index whose folder cannot be written, in the temporary folder.
std::string RecordInTemporaryFolder(const std::string& realIndex) {
    // The name comes from a checksum of the index path, so each index has one fixed place here
    // that RecoverPair finds again.
    ContentChecksum name;
    name.Add(reinterpret_cast<const uint8_t*>(realIndex.data()), realIndex.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(name.Value()));
    std::error_code ignored;
    return (std::filesystem::temp_directory_path(ignored) / ("morvane-commit-" + std::string(hex)))
        .string();
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at the path does not count as a regular
    // file.
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// True when the file holds exactly size bytes of the given checksum.
bool Holds(const std::string& path, uint64_t size, uint64_t sum) {
    // O_NONBLOCK keeps a FIFO at the path from blocking the open. fstat then turns away anything
    // that is not a regular file of the expected size.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info {};
    bool same = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<uint64_t>(info.st_size) == size;
    ContentChecksum checksum;
    ByteBuffer chunk(size_t{1} << 20);
    // Reads 1 MiB pieces until the end. An interrupted read is retried, and any read error makes
    // the result false.
    while (same) {
        const ssize_t got = ::read(descriptor, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            same = got == 0;
            break;
        }
        checksum.Add(chunk.data(), static_cast<size_t>(got));
    }
    ::close(descriptor);
    return same && checksum.Value() == sum;
}

std::string RecordText(const std::vector<CommitEntry>& entries) {
    std::ostringstream text;
    text << RecordHeader << "\n";
    // Each entry takes seven lines and booleans are written as 0 or 1. A line break in a path
    // would split its line, which is why CommitPair refuses such targets.
    for (const CommitEntry& entry : entries)
        text << "target " << entry.Target << "\nnew " << entry.New << "\nold " << entry.Old
             << "\nhad-file " << entry.HadFile << "\ncopies-in " << entry.CopiesIn << "\nsize "
             << entry.Size << "\nchecksum " << entry.Sum << "\n";
    text << "end\n";
    return text.str();
}

// A "target" line opens a new entry and the following keys fill it. A key before any target, an
// unknown key, or a bad number makes the whole record unreadable. Keys an entry lacks keep their
// defaults.
std::optional<std::vector<CommitEntry>> ParseRecord(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != RecordHeader)
        return std::nullopt;
    std::vector<CommitEntry> entries;
    auto number = [](const std::string& value, uint64_t& out) {
        // from_chars must consume the whole value, so "1x" or an empty value fails.
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
        return error == std::errc() && end == value.data() + value.size();
    };
    while (std::getline(lines, line)) {
        if (line == "end")
            return entries;
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        uint64_t n = 0;
        if (key == "target") {
            entries.emplace_back();
            entries.back().Target = value;
        } else if (entries.empty())
            return std::nullopt;
        else if (key == "new")
            entries.back().New = value;
        else if (key == "old")
            entries.back().Old = value;
        else if (key == "had-file" && number(value, n))
            entries.back().HadFile = n != 0;
        else if (key == "copies-in" && number(value, n))
            entries.back().CopiesIn = n != 0;
        else if (key == "size" && number(value, n))
            entries.back().Size = n;
        else if (key == "checksum" && number(value, n))
            entries.back().Sum = n;
        else
            return std::nullopt;
    }
    return std::nullopt; // no "end": not a whole record
}

// Writes the record through a temporary renamed in, so that a record is
// either whole or absent; returns where it lies.
std::string WriteRecord(const std::string& realIndex, const std::vector<CommitEntry>& entries) {
    const std::string text = RecordText(entries);
    // The record is tried beside the index first. The temporary folder is used only when creating
    // there is refused for permission or a read-only file system; any other error throws.
    for (const std::string& record :
         {CommitRecordName(realIndex), RecordInTemporaryFolder(realIndex)}) {
        const std::string partial = record + ".new";
        // A partial file left by an earlier run is removed first, since O_EXCL would fail on it.
        disk::Unlink(partial);
        const int descriptor = disk::Create(partial, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (descriptor < 0) {
            if (errno == EACCES || errno == EPERM || errno == EROFS)
                continue; // the index's folder cannot be written: the temporary folder
            throw UnableToWrite(record, errno);
        }
        // The text is synced before the rename and the folder after it, so a record under its real
        // name is complete on disk.
        const bool written =
            disk::WriteAll(descriptor, partial, reinterpret_cast<const uint8_t*>(text.data()),
                           text.size()) &&
            disk::Sync(descriptor, partial);
        const int error = errno;
        if (!disk::Close(descriptor, partial) || !written || !disk::Rename(partial, record) ||
            !disk::SyncFolder(disk::FolderOf(record))) {
            // errno was saved before Close, so a failed write or sync is reported with its own
            // error.
            const int failure = written ? errno : error;
            disk::Unlink(partial);
            throw UnableToWrite(record, failure);
        }
        return record;
    }
    // Reached only when both places refused creation.
    throw UnableToWrite(CommitRecordName(realIndex), EACCES);
}

// Keeps the old version of a file that is about to be renamed over: a hard
// link, or a copy where links are not permitted.
void KeepOldVersion(const std::string& target, const std::string& old) {
    // An earlier old version is removed first; a missing one is fine.
    if (!disk::Unlink(old) && errno != ENOENT)
        throw UnableToWrite(target, errno);
    // A hard link keeps the old content under the side name without copying, and it still holds
    // that content after the target is renamed over.
    if (disk::Link(target, old))
        return;
    // The old version is copied only where links are refused or unsupported; other errors throw.
    if (errno != EPERM && errno != EXDEV && errno != EOPNOTSUPP && errno != EMLINK)
        throw UnableToWrite(target, errno);
    // Created empty and exclusively, then filled by CopyContentInto.
    const int descriptor = disk::Create(old, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0)
        throw UnableToWrite(target, errno);
    disk::Close(descriptor, old);
    CopyContentInto(target, old);
}

void SyncFoldersOf(const std::vector<CommitEntry>& entries) {
    // Each folder is synced once even when both targets share it. A folder refused for permissions
    // is passed over.
    std::vector<std::string> done;
    for (const CommitEntry& entry : entries) {
        const std::string folder = disk::FolderOf(entry.Target);
        if (std::find(done.begin(), done.end(), folder) != done.end())
            continue;
        done.push_back(folder);
        if (!disk::SyncFolder(folder) && errno != EACCES && errno != EPERM)
            throw UnableToWrite(entry.Target, errno);
    }
}

std::string Names(const std::vector<CommitEntry>& entries) {
    std::string names;
    for (const CommitEntry& entry : entries)
        names += (names.empty() ? "" : " and ") + entry.Target;
    return names;
}

// What a run killed before its commit record may leave.
std::vector<std::string> LeftoverNames(const std::string& realIndex, const std::string& realData) {
    return {CommitRecordName(realIndex) + ".new",
            RecordInTemporaryFolder(realIndex) + ".new",
            NewContentName(realIndex),
            NewContentName(realData),
            NewContentInTemporaryFolder(realIndex),
            NewContentInTemporaryFolder(realData),
            OldVersionName(realIndex),
            OldVersionName(realData)};
}

void RemoveIfThere(const std::string& path) {
    // Only regular files are removed, so an empty name, a directory or a link at the path is left
    // alone.
    if (!path.empty() && IsRegularFile(path))
        disk::Unlink(path);
}

} // namespace

std::string CommitRecordName(const std::string& realIndex) {
    return realIndex + ".morvane-commit";
}

std::string OldVersionName(const std::string& realTarget) {
    return realTarget + ".morvane-old";
}

// Two names are one file when their canonical paths agree, or else when both exist with the same
// device and inode, which also catches hard links.
bool IsSameFile(const std::string& first, const std::string& second) {
    const std::string a = FollowLinks(first);
    const std::string b = FollowLinks(second);
    std::error_code error;
    if (std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error))
        return true;
    struct stat one {
    }, two{};
    return ::stat(a.c_str(), &one) == 0 && ::stat(b.c_str(), &two) == 0 &&
           one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

void CommitPair(AtomicFile& index, AtomicFile& data) {
    AtomicFile* const files[] = {&index, &data};
    // Checked before anything is written, because the record is line-based.
    for (AtomicFile* file : files)
        if (file->RealTarget().find('\n') != std::string::npos)
            throw UnableToWrite(file->Target(), EINVAL);
    index.Finish();
    data.Finish();

    std::vector<CommitEntry> entries;
    std::string record;
    try {
        for (AtomicFile* file : files) {
            CommitEntry entry;
            entry.Target = file->RealTarget();
            entry.New = file->Temporary();
            entry.HadFile = file->Replaces();
            entry.CopiesIn = file->CopiesIn();
            entry.Size = file->Size();
            entry.Sum = file->Checksum();
            // An old version is kept only for a file that existed and is renamed over.
            if (entry.HadFile && !entry.CopiesIn) {
                KeepOldVersion(entry.Target, OldVersionName(entry.Target));
                entry.Old = OldVersionName(entry.Target);
            }
            entries.push_back(entry);
        }
        SyncFoldersOf(entries); // the new versions and old links are on disk before the record
        record = WriteRecord(index.RealTarget(), entries);
    } catch (const FileError& error) {
        for (const CommitEntry& entry : entries)
            RemoveIfThere(entry.Old);
        throw FileError(std::string(error.what()) + "; nothing was changed");
    }

    // placed counts the files put in place so far, index first, so a failure knows which ones to
    // roll back.
    size_t placed = 0;
    try {
        for (; placed < 2; ++placed)
            files[placed]->PutInPlace();
        SyncFoldersOf(entries);
    } catch (const FileError& error) {
        // Here the record and the complete new copies stay behind, and RecoverPair at the next
        // opening finishes the save from them.
        if (index.CopiesIn() || data.CopiesIn()) {
            // A target may be half-written: only the complete copies can mend it.
            index.Forget();
            data.Forget();
            throw FileError(std::string(error.what()) +
                            "; complete copies of the new files are "
                            "kept in " +
                            entries[0].New + " and " + entries[1].New +
                            ", and the next opening of the pair finishes the save");
        }
        // Only the files already placed are rolled back: the old version is renamed back, or a
        // file that did not exist before is removed.
        for (size_t i = 0; i < placed; ++i) {
            if (entries[i].HadFile)
                disk::Rename(entries[i].Old, entries[i].Target);
            else
                disk::Unlink(entries[i].Target);
        }
        for (const CommitEntry& entry : entries)
            RemoveIfThere(entry.Old);
        disk::Unlink(record);
        SyncFoldersOf(entries);
        throw FileError(std::string(error.what()) + "; both files are as they were");
    }
    // On success the old versions are no longer needed, and a copied-in file's complete copy is
    // removed as well.
    for (const CommitEntry& entry : entries) {
        RemoveIfThere(entry.Old);
        if (entry.CopiesIn)
            RemoveIfThere(entry.New);
    }
    index.Forget();
    data.Forget();
    // The record goes last, after both targets hold the new content. Until then, a crash leaves it
    // for RecoverPair to finish the save.
    disk::Unlink(record);
    disk::SyncFolder(disk::FolderOf(record));
}

bool HasCommitLeftovers(const std::string& indexPath, const std::string& dataPath) {
    // Symbolic links are followed as in RecoverPair, so both functions look at the same side
    // names.
    const std::string index = FollowLinks(indexPath);
    const std::string data = FollowLinks(dataPath);
    for (const std::string& path : LeftoverNames(index, data))
        if (IsRegularFile(path))
            return true;
    return IsRegularFile(CommitRecordName(index)) || IsRegularFile(RecordInTemporaryFolder(index));
}

std::vector<std::string> RecoverPair(const std::string& indexPath, const std::string& dataPath) {
    const std::string index = FollowLinks(indexPath);
    const std::string data = FollowLinks(dataPath);
    std::vector<std::string> done;
    // Both possible record places are checked: beside the index and in the temporary folder.
    for (const std::string& record : {CommitRecordName(index), RecordInTemporaryFolder(index)}) {
        if (!IsRegularFile(record))
            continue;
        // A record is read only up to 65,536 bytes.
        ByteBuffer bytes = ReadWholeFile(record, 1 << 16);
        const auto entries = ParseRecord(std::string(bytes.begin(), bytes.end()));
        if (!entries || entries->empty())
            throw FileError("The commit record " + record +
                            " cannot be read; check the statics files, then remove it");
        // The save goes forward when, for every entry, the target or its new file holds the
        // recorded content. Example: the index already replaced and the data's new file still
        // whole means forward. One entry failing both checks means the save is undone.
        bool forward = true;
        std::vector<bool> inPlace;
        for (const CommitEntry& entry : *entries) {
            inPlace.push_back(Holds(entry.Target, entry.Size, entry.Sum));
            forward = forward && (inPlace.back() || Holds(entry.New, entry.Size, entry.Sum));
        }
        if (forward) {
            for (size_t i = 0; i < entries->size(); ++i) {
                const CommitEntry& entry = (*entries)[i];
                // A target that already holds the new content is left as it is.
                if (inPlace[i])
                    continue;
                if (entry.CopiesIn)
                    CopyContentInto(entry.New, entry.Target);
                else if (!disk::Rename(entry.New, entry.Target))
                    throw UnableToWrite(entry.Target, errno);
            }
            done.push_back("Finished an interrupted save of " + Names(*entries));
        } else {
            // Undoing needs every old version. A copied-in target may be half-written and has
            // none, so in that case the record and the files are left for the user.
            for (const CommitEntry& entry : *entries)
                if (entry.CopiesIn || (entry.HadFile && !IsRegularFile(entry.Old)))
                    throw FileError("An interrupted save of " + Names(*entries) +
                                    " can be neither finished nor undone: " + record +
                                    " and the files it names are left as they are");
            for (const CommitEntry& entry : *entries) {
                // A file that did not exist before is removed, and its absence already counts as
                // undone.
                const bool undone = entry.HadFile ? disk::Rename(entry.Old, entry.Target)
                                                  : disk::Unlink(entry.Target) || errno == ENOENT;
                if (!undone)
                    throw UnableToWrite(entry.Target, errno);
            }
            done.push_back("Undid an interrupted save of " + Names(*entries) +
                           ": their old versions are back");
        }
        // The targets' folders are synced before the side files and the record go, so the finished
        // or restored state is on disk first.
        SyncFoldersOf(*entries);
        for (const CommitEntry& entry : *entries) {
            RemoveIfThere(entry.New);
            RemoveIfThere(entry.Old);
        }
        disk::Unlink(record);
        disk::SyncFolder(disk::FolderOf(record));
    }
    std::string removed;
    // Runs after every record has been handled, so the remaining side files belong to no commit.
    // Each one removed is listed for the user.
    for (const std::string& leftover : LeftoverNames(index, data)) {
        if (IsRegularFile(leftover) && disk::Unlink(leftover))
            removed += (removed.empty() ? "" : ", ") + leftover;
    }
    if (!removed.empty())
        done.push_back("Removed leftovers of an interrupted save: " + removed);
    return done;
}

} // namespace morvane
