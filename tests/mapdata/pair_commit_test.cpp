// The statics pair on disk: commits that a kill at any step leaves finishable
// or undoable, the paths users have (links, hard links, folders that cannot
// be written, FIFOs, one file named twice), modes and owners, and the lock.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "mapdata/atomic_file.h"
#include "mapdata/disk_steps.h"
#include "mapdata/file_error.h"
#include "mapdata/pair_commit.h"
#include "mapdata/pair_lock.h"
#include "mapdata/statics_format.h"
#include "mapdata/statics_store.h"
#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::StaticsBuilder;
using test::TempDir;

// C carries edge values: a signed -128 and 0xFFFF in the last field.
const StaticRecord A{0x0001, 1, 2, 3, 0};
const StaticRecord B{0x0E5E, 3, 7, -5, 0x0102};
const StaticRecord C{0xBFFF, 0, 0, -128, 0xFFFF};

using Bytes = std::vector<uint8_t>;

// Copies a buffer into a vector so it can be compared with what ReadBytes returns.
Bytes BytesOf(const ByteBuffer& buffer) {
    return Bytes(buffer.begin(), buffer.end());
}

// The names in a folder, sorted.
std::set<std::string> Names(const fs::path& folder) {
    // Lists only the folder's direct entries. The tests compare these sets before and after a save
    // to find temporaries that were left behind.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Installs a step hook for one scope.
class ScopedHook {
public:
    // SetStepHook returns the hook it replaces. Keeping that hook and restoring it on exit lets
    // scopes nest: a hook installed inside a forked child or another scope is undone when the
    // scope ends.
    explicit ScopedHook(disk::StepHook hook) : previous_(disk::SetStepHook(std::move(hook))) {}
    ~ScopedHook() { disk::SetStepHook(std::move(previous_)); }

private:
    disk::StepHook previous_;
};

// The system's temporary folder, for one scope: a fresh empty one.
class ScopedTemporaryFolder {
public:
    // Pointing TMPDIR at a fresh folder makes any copies a save places in the system's temporary
    // folder land where the test can check they were removed.
    ScopedTemporaryFolder() { ::setenv("TMPDIR", dir_.Path().c_str(), 1); }
    ~ScopedTemporaryFolder() { ::unsetenv("TMPDIR"); }
    const fs::path& Path() const { return dir_.Path(); }

private:
    TempDir dir_;
};

// Refuses new names in a folder (as a folder the user cannot write does),
// while the files already there can be opened.
disk::StepHook RefuseNewNamesIn(const std::string& folder, std::set<std::string> existing) {
    // A hook returns an errno to make a step fail, or 0 to let it run. Only Create steps in this
    // one folder are refused, and only for paths not listed in existing, so the targets themselves
    // can still be opened and rewritten.
    return [folder, existing](disk::Step step, const std::string& path) {
        return step == disk::Step::Create && disk::FolderOf(path) == folder &&
                       !existing.contains(path)
                   ? EACCES
                   : 0;
    };
}

// A pair of a small map (64 x 64 cells, 64 blocks), so that a test can save
// it many times.
const MapChoice Small{std::nullopt, 64, 64};

// Builds the index and data images of a 64-block pair by hand. Each index entry is three 32-bit
// words. A block with no records gets NoValue in the first two words and 0 in the third. Each
// listed block gets the data offset reached so far and its byte length, and its records are
// appended in the order given. Block numbers must be below 64.
struct SmallPair {
    ByteBuffer Index, Data;

    explicit SmallPair(const std::vector<std::pair<uint32_t, std::vector<StaticRecord>>>& blocks) {
        Index.resize(64 * IndexEntrySize);
        for (uint32_t block = 0; block < 64; ++block) {
            StoreU32(Index.data() + block * IndexEntrySize, NoValue);
            StoreU32(Index.data() + block * IndexEntrySize + 4, NoValue);
            StoreU32(Index.data() + block * IndexEntrySize + 8, 0);
        }
        for (const auto& [block, records] : blocks) {
            StoreU32(Index.data() + block * IndexEntrySize, static_cast<uint32_t>(Data.size()));
            StoreU32(Index.data() + block * IndexEntrySize + 4,
                     static_cast<uint32_t>(records.size() * RecordSize));
            for (const StaticRecord& record : records) {
                Data.resize(Data.size() + RecordSize);
                WriteRecord(record, std::span<uint8_t, RecordSize>(
                                        Data.data() + Data.size() - RecordSize, RecordSize));
            }
        }
    }
    // Each store gets the same name and the 64 x 64 choice, so every load in these tests must pass
    // Small as well.
    StaticsStore Store() const {
        StaticsStore store;
        store.Assign(Index, Data, "small", Small);
        return store;
    }
    void WriteFiles(const std::string& index, const std::string& data) const {
        test::WriteBytes(index, Index);
        test::WriteBytes(data, Data);
    }
};

// An old pair on disk and the new one a store saves over it.
struct PairOnDisk {
    // Dir is declared first, so it exists before Index and Data take their paths from it. Old and
    // New differ in which blocks hold records and in block 5's records.
    TempDir Dir;
    std::string Index = Dir.File("Staidx0.mul");
    std::string Data = Dir.File("Statics0.mul");
    SmallPair Old{{{1, {A}}, {5, {B, C}}}};
    SmallPair New{{{2, {C}}, {5, {A, B, C}}, {63, {A}}}};

    // Only the old pair is written; the new one exists only in memory until a store saves it.
    PairOnDisk() { Old.WriteFiles(Index, Data); }
    // What Save writes for the new store (its images are already compact).
    Bytes NewIndex() const { return BytesOf(New.Index); }
    Bytes NewData() const { return BytesOf(New.Data); }
};

// --- Kills at every step ---------------------------------------------------------

// Runs work in a child process that is killed at its step number `kill`
// (counted from 1) and returns true when the child was killed, false when the
// work ran to its end first.
bool KilledAtStep(int kill, const std::function<void()>& work, const disk::StepHook& inner = {}) {
    // The child counts each step the store takes and kills itself inside the hook for step number
    // kill. Any other step is passed to inner, or allowed. An exception ends the child with status
    // 3. _exit keeps the child from running the exit handlers of its copy of the test process.
    const pid_t child = ::fork();
    if (child == 0) {
        int step = 0;
        disk::SetStepHook([&](disk::Step what, const std::string& path) {
            if (++step == kill)
                ::raise(SIGKILL);
            return inner ? inner(what, path) : 0;
        });
        try {
            work();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit means the work finished before step kill came. A nonzero status means it
    // threw, and that is reported as a failure.
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed without a kill at step " << kill;
    }
    // Only a death by SIGKILL counts as killed.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool SaveKilledAtStep(const StaticsStore& store, const std::string& index, const std::string& data,
                      int kill, const disk::StepHook& inner = {}) {
    return KilledAtStep(
        kill, [&] { store.Save(index, data); }, inner);
}

struct KillCase {
    const char* name;
    bool hardLinkedData;   // the data file has a second name: copied in
    bool unwritableFolder; // the folder refuses new names: copies in the temporary folder
};

// Each case kills a save at step 1, then at step 2, and so on, on a fresh pair and a fresh
// temporary folder each time. The loop stops at the first kill number that the save runs past.
// After every kill, a Load must finish or undo the commit: the targets must hold wholly the old
// pair or wholly the new one, and neither folder may keep a new name.
TEST(PairCommit, AKillAtAnyStepLeavesTheOldPairOrTheNewAndNoDebris) {
    const KillCase cases[] = {
        {"files renamed over", false, false},
        {"hard-linked data copied in", true, false},
        {"folder not writable", false, true},
    };
    for (const KillCase& c : cases) {
        int kills = 0;
        for (int kill = 1;; ++kill) {
            PairOnDisk pair;
            ScopedTemporaryFolder temporary;
            if (c.hardLinkedData)
                fs::create_hard_link(pair.Data, pair.Dir.File("backup-name.mul"));
            const std::set<std::string> before = Names(pair.Dir.Path());
            disk::StepHook refuseFolder;
            if (c.unwritableFolder)
                refuseFolder = RefuseNewNamesIn(pair.Dir.Path().string(), {pair.Index, pair.Data});
            const bool killed =
                SaveKilledAtStep(pair.New.Store(), pair.Index, pair.Data, kill, refuseFolder);

            // The next opening finishes or undoes the commit.
            StaticsStore next;
            LoadReport report;
            {
                // The recovering Load meets the same refusing folder as the save did.
                ScopedHook hook(refuseFolder);
                ASSERT_NO_THROW(report = next.Load(pair.Index, pair.Data, Small)) << c.name << kill;
            }
            const Bytes index = ReadBytes(pair.Index);
            const Bytes data = ReadBytes(pair.Data);
            const bool isOld = index == BytesOf(pair.Old.Index) && data == BytesOf(pair.Old.Data);
            const bool isNew = index == pair.NewIndex() && data == pair.NewData();
            EXPECT_TRUE(isOld || isNew) << c.name << ": a mixed pair after a kill at step " << kill;
            EXPECT_EQ(Names(pair.Dir.Path()), before) << c.name << ": debris at step " << kill;
            EXPECT_EQ(Names(temporary.Path()), std::set<std::string>{})
                << c.name << ": debris at step " << kill;
            if (c.hardLinkedData) {
                // The second name must hold the same bytes as the data file, whichever of the two
                // pairs survived.
                EXPECT_EQ(ReadBytes(pair.Dir.File("backup-name.mul")), data) << c.name << kill;
            }
            // The first run that was not killed is the complete save. It must leave the new pair
            // and report no recovery.
            if (!killed) {
                EXPECT_TRUE(isNew) << c.name;
                EXPECT_TRUE(report.Recovered.empty()) << c.name;
                break;
            }
            ++kills;
        }
        // With more than ten kill points, a save cannot have slipped past the step hook for most
        // of its work.
        EXPECT_GT(kills, 10) << c.name << ": every step of a save goes through the step layer";
        std::cout << c.name << ": " << kills << " kills\n";
    }
}

// The recovery of an interrupted save is itself killed at each of its steps:
// the opening after that still finds the old pair or the new one.
TEST(PairCommit, AKillDuringRecoveryIsRecoveredByTheNextOpening) {
    // The outer loop kills the save at each step. For each such kill, the inner loop replays that
    // killed save on a fresh pair and then kills the recovering Load at each of its steps, until a
    // Load completes. A final Load must then succeed and leave one whole pair with no extra names.
    int recoveries = 0, kills = 0;
    for (int saveKill = 1;; ++saveKill) {
        bool saveKilled = false;
        for (int recoveryKill = 1;; ++recoveryKill) {
            PairOnDisk pair;
            const std::set<std::string> before = Names(pair.Dir.Path());
            saveKilled = SaveKilledAtStep(pair.New.Store(), pair.Index, pair.Data, saveKill);
            if (!saveKilled)
                break;
            // The recovery runs in its own child, so its kill cannot take the test process with
            // it.
            const bool recoveryKilled = KilledAtStep(recoveryKill, [&] {
                StaticsStore store;
                store.Load(pair.Index, pair.Data, Small);
            });
            StaticsStore next;
            ASSERT_NO_THROW(next.Load(pair.Index, pair.Data, Small))
                << saveKill << "/" << recoveryKill;
            const Bytes index = ReadBytes(pair.Index);
            const Bytes data = ReadBytes(pair.Data);
            const bool isOld = index == BytesOf(pair.Old.Index) && data == BytesOf(pair.Old.Data);
            const bool isNew = index == pair.NewIndex() && data == pair.NewData();
            EXPECT_TRUE(isOld || isNew) << "a mixed pair after killing the save at step "
                                        << saveKill << " and its recovery at step " << recoveryKill;
            EXPECT_EQ(Names(pair.Dir.Path()), before)
                << "debris after killing the save at step " << saveKill
                << " and its recovery at step " << recoveryKill;
            if (!recoveryKilled)
                break;
            ++kills;
        }
        // The outer loop ends once the save itself survives to its end.
        if (!saveKilled)
            break;
        ++recoveries;
    }
    EXPECT_GT(kills, 10) << "the recovery's steps go through the step layer";
    std::cout << kills << " kills of the recovery after " << recoveries << " killed saves\n";
}

// --- Order of the steps ----------------------------------------------------------

TEST(PairCommit, EveryTemporaryIsFlushedAfterItsLastWriteAndBeforeItsRename) {
    PairOnDisk pair;
    std::vector<std::pair<disk::Step, std::string>> steps;
    {
        // Records every step and its path, in order, across a pair save and a single-file write.
        ScopedHook hook([&](disk::Step step, const std::string& path) {
            steps.emplace_back(step, path);
            return 0;
        });
        pair.New.Store().Save(pair.Index, pair.Data);
        WriteWholeFile(pair.Dir.File("single.txt"), Bytes{1, 2, 3});
    }
    int renames = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].first != disk::Step::Rename)
            continue;
        ++renames;
        const std::string& from = steps[i].second;
        bool flushed = false;
        // Walks the earlier steps on the same path. A Write clears the flag and a Sync sets it, so
        // the last of the two before the rename must be a Sync. A path with neither counts as not
        // flushed.
        for (size_t j = 0; j < i; ++j) {
            if (steps[j].second != from)
                continue;
            if (steps[j].first == disk::Step::Write)
                flushed = false;
            else if (steps[j].first == disk::Step::Sync)
                flushed = true;
        }
        EXPECT_TRUE(flushed) << from << " renamed without a flush after its last write";
        // The folder is flushed after the rename.
        bool folderFlushed = false;
        // Any later flush of the folder that holds the renamed file counts.
        for (size_t j = i + 1; j < steps.size(); ++j)
            folderFlushed |=
                steps[j].first == disk::Step::SyncFolder && steps[j].second == disk::FolderOf(from);
        EXPECT_TRUE(folderFlushed) << from;
    }
    // The pair save renames three files and the single write renames one.
    EXPECT_EQ(renames, 4) << "index, data, commit record, single file";
}

// --- Failures in the middle of a commit ------------------------------------------------

TEST(PairCommit, AFailedStepLeavesBothTargetsAsTheyWere) {
    // Each case fails one step, matched by its kind and the end of its path. The names show
    // temporaries beside each target ending in ".morvane-new" and a commit record
    // ".morvane-commit.new". Whatever step fails, both targets must keep their old bytes, no name
    // may be added or left over, and the message must hold the system's reason for the errno.
    struct Case {
        const char* name;
        disk::Step step;
        const char* pathEnd; // the step on the path ending so fails
        int error;
    } cases[] = {
        {"second rename", disk::Step::Rename, "Statics0.mul.morvane-new", EIO},
        {"first rename", disk::Step::Rename, "Staidx0.mul.morvane-new", EIO},
        {"commit record", disk::Step::Create, ".morvane-commit.new", ENOSPC},
        {"disk full", disk::Step::Write, "Statics0.mul.morvane-new", ENOSPC},
        {"flush", disk::Step::Sync, "Staidx0.mul.morvane-new", EIO},
    };
    for (const Case& c : cases) {
        PairOnDisk pair;
        const std::set<std::string> before = Names(pair.Dir.Path());
        try {
            ScopedHook hook([&](disk::Step step, const std::string& path) {
                return step == c.step && path.ends_with(c.pathEnd) ? c.error : 0;
            });
            pair.New.Store().Save(pair.Index, pair.Data);
            ADD_FAILURE() << c.name << ": Save succeeded";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(SystemReason(c.error)), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(ReadBytes(pair.Index), BytesOf(pair.Old.Index)) << c.name;
        EXPECT_EQ(ReadBytes(pair.Data), BytesOf(pair.Old.Data)) << c.name;
        EXPECT_EQ(Names(pair.Dir.Path()), before) << c.name;
    }
}

TEST(PairCommit, AnOldVersionThatCannotBeLinkedNeverCostsATarget) {
    // A stray folder where the old version would go: nothing changes.
    {
        PairOnDisk pair;
        // A folder already sits at the name the old index version would take. The save must fail
        // and leave both targets untouched. The stray folder stays, so the names are not compared.
        fs::create_directory(pair.Dir.File("Staidx0.mul.morvane-old"));
        EXPECT_THROW(pair.New.Store().Save(pair.Index, pair.Data), FileError);
        EXPECT_EQ(ReadBytes(pair.Index), BytesOf(pair.Old.Index));
        EXPECT_EQ(ReadBytes(pair.Data), BytesOf(pair.Old.Data));
    }
    // Links not permitted: the old version is copied, and the save goes through.
    {
        PairOnDisk pair;
        const std::set<std::string> before = Names(pair.Dir.Path());
        // Every Link step fails with EPERM. The save must fall back to copying the old version and
        // still finish with no names left over.
        ScopedHook hook([](disk::Step step, const std::string&) {
            return step == disk::Step::Link ? EPERM : 0;
        });
        pair.New.Store().Save(pair.Index, pair.Data);
        EXPECT_EQ(ReadBytes(pair.Index), pair.NewIndex());
        EXPECT_EQ(ReadBytes(pair.Data), pair.NewData());
        EXPECT_EQ(Names(pair.Dir.Path()), before);
    }
}

TEST(PairCommit, ACopyInThatFailsKeepsTheCompleteCopiesAndTheNextLoadFinishesIt) {
    PairOnDisk pair;
    ScopedTemporaryFolder temporary;
    std::string message;
    {
        // The folder refuses new names, so the copies go to the temporary folder. Every write onto
        // the data target itself then fails, while writes into the copies succeed.
        const disk::StepHook refuse =
            RefuseNewNamesIn(pair.Dir.Path().string(), {pair.Index, pair.Data});
        ScopedHook hook([&](disk::Step step, const std::string& path) {
            return step == disk::Step::Write && path == pair.Data ? EIO : refuse(step, path);
        });
        try {
            pair.New.Store().Save(pair.Index, pair.Data);
            ADD_FAILURE() << "Save succeeded";
        } catch (const FileError& error) {
            message = error.what();
        }
    }
    // The message names both complete copies, which are there.
    int named = 0;
    // Every entry but the commit record must be named in the message, and there must be exactly
    // two: the index copy and the data copy.
    for (const auto& entry : fs::directory_iterator(temporary.Path())) {
        const std::string name = entry.path().string();
        if (name.find("commit") != std::string::npos)
            continue;
        EXPECT_NE(message.find(name), std::string::npos) << message;
        ++named;
    }
    EXPECT_EQ(named, 2) << message;
    StaticsStore next;
    // The next Load must report exactly one recovery and finish the save from the copies. It then
    // empties the temporary folder.
    const LoadReport report = next.Load(pair.Index, pair.Data, Small);
    ASSERT_EQ(report.Recovered.size(), 1u);
    EXPECT_TRUE(report.Recovered[0].starts_with("Finished an interrupted save"))
        << report.Recovered[0];
    EXPECT_EQ(ReadBytes(pair.Index), pair.NewIndex());
    EXPECT_EQ(ReadBytes(pair.Data), pair.NewData());
    EXPECT_TRUE(fs::is_empty(temporary.Path()));
}

// --- The paths users have ---------------------------------------------------------

TEST(PairCommit, LinksAndHardLinksSeeTheSaveAndStayLinks) {
    PairOnDisk pair;
    // The game client's folder, reached through links from the user's folder.
    TempDir user;
    // The index is reached through a relative link, the data through a link to an absolute link,
    // and the index also has a hard link from the user's folder.
    fs::create_symlink(fs::relative(pair.Index, user.Path()), user.File("index-link"));
    fs::create_symlink(pair.Data, user.File("data-link"));
    fs::create_symlink("data-link", user.File("link-to-link"));
    fs::create_hard_link(pair.Index, user.File("index-hard"));

    // Saving through the links must change the files they point to, not the links.
    pair.New.Store().Save(user.File("index-link"), user.File("link-to-link"));

    EXPECT_TRUE(fs::is_symlink(user.File("index-link")));
    EXPECT_TRUE(fs::is_symlink(user.File("link-to-link")));
    EXPECT_EQ(ReadBytes(pair.Index), pair.NewIndex());
    EXPECT_EQ(ReadBytes(pair.Data), pair.NewData());
    EXPECT_EQ(ReadBytes(user.File("index-hard")), pair.NewIndex());
    // The hard link must still be the same file as the index, and hold the new bytes.
    EXPECT_TRUE(fs::equivalent(pair.Index, user.File("index-hard")));
    EXPECT_EQ(Names(user.Path()),
              (std::set<std::string>{"index-link", "data-link", "link-to-link", "index-hard"}));
    // Neither folder may keep a temporary or an old version.
    EXPECT_EQ(Names(pair.Dir.Path()), (std::set<std::string>{"Staidx0.mul", "Statics0.mul"}));
}

// A replaced file keeps its own mode whatever the umask is, even 0664 under 077. A new file gets
// 0666 with the umask's bits cleared: 022 gives 0644 and 002 gives 0664. A single file written by
// WriteWholeFile follows the same rule.
TEST(PairCommit, ReplacedFilesKeepTheirModeAndNewFilesFollowTheUmask) {
    struct Case {
        const char* name;
        mode_t existing; // 0: no file yet
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {"0644 stays", 0644, 022, 0644},
        {"0600 stays", 0600, 022, 0600},
        {"0664 stays under a strict umask", 0664, 077, 0664},
        {"new, umask 022", 0, 022, 0644},
        {"new, umask 002", 0, 002, 0664},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string index = dir.File("i.mul");
        const std::string data = dir.File("d.mul");
        if (c.existing != 0) {
            SmallPair({{1, {A}}}).WriteFiles(index, data);
            ::chmod(index.c_str(), c.existing);
            ::chmod(data.c_str(), c.existing);
        }
        // The umask is set only around the writes and put back before the checks.
        const mode_t saved = ::umask(c.umask);
        SmallPair({{2, {B}}}).Store().Save(index, data);
        if (c.existing == 0)
            WriteWholeFile(dir.File("single.txt"), Bytes{1});
        ::umask(saved);
        std::vector<std::string> paths{index, data};
        if (c.existing == 0)
            paths.push_back(dir.File("single.txt"));
        for (const std::string& path : paths) {
            struct stat info {};
            ASSERT_EQ(::stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.expected) << c.name << " " << path;
        }
    }
}

// Each file keeps its own owner and group through the save. Only root can give a file to other
// ids.
TEST(PairCommit, ARootRunKeepsTheFilesOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may hand a file to another owner";
    PairOnDisk pair;
    ASSERT_EQ(::chown(pair.Index.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chown(pair.Data.c_str(), 4321, 8765), 0);
    pair.New.Store().Save(pair.Index, pair.Data);
    struct stat index {
    }, data{};
    ASSERT_EQ(::stat(pair.Index.c_str(), &index), 0);
    ASSERT_EQ(::stat(pair.Data.c_str(), &data), 0);
    EXPECT_EQ(index.st_uid, 1234u);
    EXPECT_EQ(index.st_gid, 5678u);
    EXPECT_EQ(data.st_uid, 4321u);
    EXPECT_EQ(data.st_gid, 8765u);
}

// A FIFO, a link and a hard link to the data file are made first. Every case must be refused, with
// the old data kept and no name added.
TEST(PairCommit, RefusesWhatIsNotOneRegularFileForEachTarget) {
    PairOnDisk pair;
    ::mkfifo(pair.Dir.File("fifo").c_str(), 0644);
    fs::create_symlink(pair.Data, pair.Dir.File("data-link"));
    fs::create_hard_link(pair.Data, pair.Dir.File("data-hard"));
    struct Case {
        const char* name;
        std::string index, data;
        const char* says;
    } cases[] = {
        {"one file twice", pair.Data, pair.Data, "name the same file"},
        {"a link to the other", pair.Data, pair.Dir.File("data-link"), "name the same file"},
        {"a hard link of the other", pair.Data, pair.Dir.File("data-hard"), "name the same file"},
        {"a FIFO", pair.Index, pair.Dir.File("fifo"), "not a regular file"},
        {"a folder", pair.Dir.Path().string(), pair.Data, "not a regular file"},
    };
    const std::set<std::string> before = Names(pair.Dir.Path());
    for (const Case& c : cases) {
        try {
            // Each case must be refused before anything changes on disk.
            pair.New.Store().Save(c.index, c.data); // a FIFO must not block
            ADD_FAILURE() << c.name << ": saved";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(ReadBytes(pair.Data), BytesOf(pair.Old.Data)) << c.name;
        EXPECT_EQ(Names(pair.Dir.Path()), before) << c.name;
    }
}

TEST(PairCommit, AFolderThatRefusesNewNamesIsWrittenInPlace) {
    PairOnDisk pair;
    ScopedTemporaryFolder temporary;
    struct stat before {
    }, after{};
    ::stat(pair.Index.c_str(), &before);
    {
        // Root ignores permission bits: the folder's refusal comes from the step layer.
        ScopedHook hook(RefuseNewNamesIn(pair.Dir.Path().string(), {pair.Index, pair.Data}));
        pair.New.Store().Save(pair.Index, pair.Data);
    }
    ::stat(pair.Index.c_str(), &after);
    // An unchanged inode shows the index was rewritten rather than replaced by a rename.
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place, not renamed over";
    EXPECT_EQ(ReadBytes(pair.Index), pair.NewIndex());
    EXPECT_EQ(ReadBytes(pair.Data), pair.NewData());
    EXPECT_EQ(Names(pair.Dir.Path()), (std::set<std::string>{"Staidx0.mul", "Statics0.mul"}));
    // Any copies staged in the temporary folder must have been removed.
    EXPECT_TRUE(fs::is_empty(temporary.Path()));
}

// --- Sizes ----------------------------------------------------------------------

TEST(PairCommit, ADataFileOverFourGibibytesIsRefusedBeforeAnythingIsWritten) {
    // Every block shares one range of 11,270 bytes: 393,216 copies pass 4 GiB.
    StaticsBuilder builder;
    // The 1610 records take 11,270 bytes, 7 bytes each. Across the default map's 393,216 blocks
    // this makes 4,431,544,320 bytes of compacted data, above the 4,294,967,295 that a 32-bit
    // offset can hold.
    const uint32_t at = builder.AppendRecords(std::vector<StaticRecord>(1610, A));
    for (uint32_t block = 0; block < MapGeometry{}.BlockCount(); ++block)
        builder.Entry(block, at, 1610 * RecordSize);
    const StaticsStore store = builder.Store();
    EXPECT_GT(store.CompactedDataSize(), uint64_t{0xFFFFFFFF});
    TempDir dir;
    int steps = 0;
    // Counts every step, so the check below proves the refusal came before any file was created or
    // written.
    ScopedHook hook([&](disk::Step, const std::string&) {
        ++steps;
        return 0;
    });
    EXPECT_THROW(store.Save(dir.File("i"), dir.File("d")), FileError);
    EXPECT_EQ(steps, 0) << "nothing was created or written";
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// --- Files that changed behind the store ---------------------------------------------

TEST(PairCommit, TheStoreTellsFilesChangedOnDiskSinceItLoadedOrSavedThem) {
    PairOnDisk pair;
    StaticsStore store;
    store.Load(pair.Index, pair.Data, Small);
    EXPECT_FALSE(store.ChangedOnDisk(pair.Index, pair.Data));
    store.Save(pair.Index, pair.Data);
    // The store records the files' state after its own save, so that save does not count as a
    // change.
    EXPECT_FALSE(store.ChangedOnDisk(pair.Index, pair.Data)) << "its own save is no change";
    // Another program rewrites the data file with the same size.
    Bytes data = ReadBytes(pair.Data);
    // Flipping one bit keeps the size the same, so the store must notice a change that the size
    // alone would not show.
    data[0] ^= 1;
    test::WriteBytes(pair.Data, data);
    EXPECT_TRUE(store.ChangedOnDisk(pair.Index, pair.Data));
    TempDir other;
    EXPECT_FALSE(store.ChangedOnDisk(other.File("i"), other.File("d")))
        << "other files were never loaded";
}

// --- The lock ---------------------------------------------------------------------

TEST(PairLock, AWriterWaitsThenNamesTheHolderAndTheLastHolderRemovesTheFile) {
    PairOnDisk pair;
    // The pipe tells the parent once the child holds the lock. The child then pauses, holding the
    // lock until it is killed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        PairLock lock(pair.Index, LockMode::Exclusive);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    try {
        // A shared lock must be refused while the child holds an exclusive one, and the message
        // must name the child's process id.
        PairLock lock(pair.Index, LockMode::Shared, 0);
        ADD_FAILURE() << "the lock was taken twice";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("process " + std::to_string(holder)),
                  std::string::npos)
            << error.what();
    }
    // A Save waits for it too, and goes through once the holder is gone.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    {
        // The same process holds the lock and then saves, which takes the lock again; the save
        // must go through.
        PairLock outer(pair.Index, LockMode::Exclusive, 0);
        pair.New.Store().Save(pair.Index, pair.Data); // the same process takes it again
    }
    EXPECT_EQ(ReadBytes(pair.Data), pair.NewData());
    // No lock file may remain once the last holder lets go.
    EXPECT_EQ(Names(pair.Dir.Path()), (std::set<std::string>{"Staidx0.mul", "Statics0.mul"}));
    ::close(ready[0]);
    ::close(ready[1]);
}

} // namespace
} // namespace morvane
