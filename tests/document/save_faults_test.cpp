// Saving and loading while the disk, the folder or the file misbehave: the old file is
// intact after every failure, nothing is left behind, and nothing blocks.
#include "files/text_file.h"
#include "line_breaks.h"
#include "memo_text.h"

#include "child_process.h"
#include "failure_reason.h"
#include "scratch_file_system.h"
#include "syscall_faults.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;
using testing::entry_count;
using testing::read_bytes;
using testing::reason;
using testing::TempFolder;
using testing::write_bytes;

std::string pattern(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 61);
    return bytes;
}

struct KillCounts {
    int old_bytes = 0, new_bytes = 0, old_in_backup = 0, backups_left = 0, temporary_left = 0;
};

// Kills saves of new_bytes over file at random moments; after each, the file must hold
// exactly its old or its new bytes, or the old bytes must be in backup. Kills land in a
// window that follows how long saves take on this machine: it widens after a kill that
// came too early and narrows after one that came too late, so both the middle of the
// write and its end are hit. With a backup, kills near the boundary go on (up to four times
// as many) until one lands in the overwrite, which is short and easily missed on a busy
// machine.
KillCounts kill_during_saves(const fs::path& file, const std::string& old_bytes, const std::string& new_bytes,
                             const fs::path& backup, int kills)
{
    KillCounts counts;
    write_bytes(file, old_bytes);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(reason(write_file(file, new_bytes)), "");
    const double save_us =
        double(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    double window_us = std::max<double>(200, save_us * 1.5);
    double boundary_us = save_us;
    std::mt19937 random(6);
    const auto overwrite_missed = [&] { return !backup.empty() && counts.old_in_backup == 0; };
    for (int round = 0; round < kills || (overwrite_missed() && round < 5 * kills); ++round) {
        write_bytes(file, old_bytes);
        // Every other kill close to where the old bytes last gave way to the new: an
        // overwrite in place is short beside the backup before it.
        const bool near_boundary = round % 2 == 1 || round >= kills;
        const double at_us = near_boundary ? boundary_us * std::uniform_real_distribution<double>(0.9, 1.1)(random)
                                           : window_us * std::uniform_real_distribution<double>(0, 1)(random);
        pid_t child = ::fork();
        if (child == 0) {
            (void)write_file(file, new_bytes);
            ::_exit(0);
        }
        ::usleep(useconds_t(at_us));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        std::string now = read_bytes(file);
        if (now == old_bytes) {
            ++counts.old_bytes;
            (near_boundary ? boundary_us : window_us) *= 1.05;
        } else if (now == new_bytes) {
            ++counts.new_bytes;
            if (near_boundary)
                boundary_us *= 0.95;
            else
                window_us = std::max(200.0, window_us * 0.95);
        } else if (fs::exists(backup) && read_bytes(backup) == old_bytes) {
            ++counts.old_in_backup;
        } else {
            ADD_FAILURE() << "round " << round << ": the file has " << now.size() << " bytes, neither old nor new, and "
                          << (fs::exists(backup) ? "the backup is not the old file" : "there is no backup");
            break;
        }
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            if (entry.path() != file && entry.path().filename() != "other-name.txt") {
                ++(entry.path() == backup ? counts.backups_left : counts.temporary_left);
                fs::remove(entry.path());
            }
        }
    }
    return counts;
}

// A save killed at any moment: by rename, the file holds exactly the old or the new
// bytes; in place (a second hard link), that or the old bytes are in the backup.
TEST(SaveFaults, KilledAtRandomPointsDuringASave)
{
    TempFolder folder;
    const fs::path file = folder / "big.txt";
    const int kills = 300;
    KillCounts renamed = kill_during_saves(file, pattern(3 << 20, 'a'), pattern(2 << 20, 'A'), "", kills);
    std::printf("rename path, %d kills: old content %d, new content %d, temporary names left %d\n", kills,
                renamed.old_bytes, renamed.new_bytes, renamed.temporary_left);
    EXPECT_GT(renamed.old_bytes, 0);
    EXPECT_GT(renamed.new_bytes, 0);
    EXPECT_EQ(renamed.old_in_backup, 0);

    fs::create_hard_link(file, folder / "other-name.txt");
    const fs::path backup = folder / "big.txt~";
    // The new text is big enough for its overwrite to last a few milliseconds: a smaller
    // one is written faster than the kills' timing varies.
    KillCounts in_place = kill_during_saves(file, pattern(2 << 20, 'a'), pattern(12 << 20, 'A'), backup, kills);
    std::printf("in-place path, %d kills: old content %d, new content %d, neither but the old content in the "
                "backup %d; backups left %d, temporary names left %d\n",
                kills, in_place.old_bytes, in_place.new_bytes, in_place.old_in_backup, in_place.backups_left,
                in_place.temporary_left);
    EXPECT_GT(in_place.old_bytes, 0);
    EXPECT_GT(in_place.new_bytes, 0);
    EXPECT_GT(in_place.old_in_backup, 0) << "no kill landed in the overwrite";
    EXPECT_EQ(read_bytes(folder / "other-name.txt"), read_bytes(file));
}

struct Change {
    const char* name;
    void (*apply)(const TempFolder& folder, const fs::path& file);
    std::string expected_reason;
};

// The file was loaded, then the folder or the file changed before the save.
TEST(SaveFaults, FileOrFolderChangedAfterLoading)
{
    const Change changes[] = {
        {"folder removed", [](const TempFolder&, const fs::path& file) { fs::remove_all(file.parent_path()); },
         std::strerror(ENOENT)},
        {"file became a folder",
         [](const TempFolder&, const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         std::strerror(EISDIR)},
        {"file became a FIFO",
         [](const TempFolder&, const fs::path& file) {
             fs::remove(file);
             ::mkfifo(file.c_str(), 0600);
         },
         "Not a regular file"},
        {"file became a link to a FIFO",
         [](const TempFolder& folder, const fs::path& file) {
             fs::remove(file);
             ::mkfifo((folder / "fifo").c_str(), 0600);
             fs::create_symlink(folder / "fifo", file);
         },
         "Not a regular file"},
    };
    for (const Change& change : changes) {
        TempFolder folder;
        fs::create_directory(folder / "sub");
        const fs::path file = folder / "sub" / "a.txt";
        write_bytes(file, "old");
        Result<std::u16string> text = load_memo_text(file);
        ASSERT_TRUE(text.ok());
        change.apply(folder, file);
        EXPECT_EQ(reason(save_memo_text(file, u"new")), change.expected_reason) << change.name;
        if (fs::exists(folder / "sub")) {
            EXPECT_EQ(entry_count(folder / "sub"), 1u) << change.name;
        }
    }
}

TEST(SaveFaults, FileReplacedByALinkOrRemovedIsStillSaved)
{
    TempFolder folder;
    const fs::path file = folder / "a.txt";
    write_bytes(file, "old");
    write_bytes(folder / "elsewhere.txt", "other");
    fs::remove(file);
    fs::create_symlink("elsewhere.txt", file);
    ASSERT_EQ(reason(save_memo_text(file, u"new")), "");
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(read_bytes(folder / "elsewhere.txt"), "new");
    fs::remove(file);
    ASSERT_EQ(reason(save_memo_text(file, u"again")), "");
    EXPECT_EQ(read_bytes(file), "again");
}

// A real full disk: a small file system of the test's own, where the system lets it
// make one (root in its own mount namespace).
TEST(SaveFaults, FullDiskOnASmallFileSystem)
{
    TempFolder folder;
    const fs::path mount_point = folder / "small";
    fs::create_directory(mount_point);
    std::string problem = testing::as_root_in_own_mounts([&]() -> std::string {
        if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=256k") != 0)
            return "skip";
        const fs::path single = mount_point / "single.txt";
        const fs::path linked = mount_point / "linked.txt";
        write_bytes(single, "old single");
        write_bytes(linked, "old linked");
        fs::create_hard_link(linked, mount_point / "other-name.txt");
        const std::string huge(1 << 20, 'x');
        for (const fs::path& target : {single, linked}) {
            Status status = write_file(target, huge);
            if (reason(status) != std::strerror(ENOSPC))
                return target.native() + ": expected a full disk, got \"" + reason(status) + "\"";
        }
        if (read_bytes(single) != "old single" || read_bytes(linked) != "old linked")
            return "old content damaged";
        if (entry_count(mount_point) != 3)
            return "temporary file left behind";
        // The space a failed save reserved is free again.
        if (Status status = write_file(single, std::string(100'000, 'y')); !status.ok())
            return "after the failure, a save that fits failed: " + status.failure().reason;
        return "";
    });
    if (problem == "skip")
        GTEST_SKIP() << "no permission to make a small file system here";
    EXPECT_EQ(problem, "");
}

// Fills a file system until it takes not one byte more.
void fill(const fs::path& mount_point)
{
    const fs::path filler = mount_point / "filler";
    FILE* out = std::fopen(filler.c_str(), "wb");
    const std::string block(4096, 'f');
    while (out && std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {}
    for (std::size_t size = 512; out && size > 0; size /= 2) {
        while (std::fwrite(block.data(), 1, size, out) == size && std::fflush(out) == 0) {}
        std::clearerr(out);
    }
    if (out)
        std::fclose(out);
}

// The report's case, on a file system that can't reserve space: ext2, a file with a
// second hard link, the disk full, a longer text. Before the backup, the disk cut the
// file to the new text's start; now the save fails and the file keeps its old bytes.
// A shorter text needs no new blocks on ext2 and is saved.
TEST(SaveFaults, FullExt2DiskWithASecondHardLink)
{
    TempFolder folder;
    const fs::path mount_point = folder / "disk";
    const fs::path cache = folder / "cache";
    std::string problem = testing::as_root_in_own_mounts([&]() -> std::string {
        if (std::string mounted = testing::mount_scratch(mount_point, "ext2", 2 << 20); !mounted.empty())
            return mounted;
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        const fs::path file = mount_point / "linked.txt";
        const std::string old_bytes = pattern(138'000, 'a');
        write_bytes(file, old_bytes);
        fs::create_hard_link(file, mount_point / "other-name.txt");
        fill(mount_point);
        std::string failures;
        // The backup beside the file doesn't fit either; it goes to the cache folder.
        if (Status status = write_file(file, pattern(200'000, 'A')); reason(status) != std::strerror(ENOSPC))
            failures += "longer text: got \"" + reason(status) + "\"; ";
        if (read_bytes(file) != old_bytes)
            failures += "old bytes lost: " + std::to_string(read_bytes(file).size()) + " bytes; ";
        // No cache folder to fall back on: the backup can't be made and nothing is touched.
        ::setenv("XDG_CACHE_HOME", (mount_point / "cache").c_str(), 1);
        if (Status status = write_file(file, pattern(200'000, 'B')); reason(status) != std::strerror(ENOSPC))
            failures += "no room for a backup: got \"" + reason(status) + "\"; ";
        if (read_bytes(file) != old_bytes)
            failures += "old bytes lost without a backup; ";
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        const std::string shorter = pattern(100'000, 'C');
        if (Status status = write_file(file, shorter); !status.ok())
            failures += "shorter text: " + status.failure().reason + "; ";
        if (read_bytes(mount_point / "other-name.txt") != shorter)
            failures += "shorter text not saved through both names; ";
        if (entry_count(mount_point) != 4)  // the file, its second name, the filler, lost+found
            failures += "a backup or temporary file was left beside the file; ";
        if (fs::exists(cache / "porlak") && entry_count(cache / "porlak") != 0)
            failures += "a backup was left in the cache folder; ";
        return failures;
    });
    if (testing::is_skip(problem))
        GTEST_SKIP() << problem;
    EXPECT_EQ(problem, "");
}

// A file mounted over its own name (a bind mount) can't be renamed over: the rename
// is refused as busy and the file is written in place.
TEST(SaveFaults, BusyRenameWritesInPlace)
{
    TempFolder folder;
    std::string problem = testing::as_root_in_own_mounts([&]() -> std::string {
        const fs::path file = folder / "a.txt";
        const fs::path source = folder / "source.txt";
        write_bytes(file, "old");
        write_bytes(source, "old source");
        if (::mount(source.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return std::string("skip: no bind mount here: ") + std::strerror(errno);
        if (Status status = write_file(file, "new"); !status.ok())
            return "save failed: " + status.failure().reason;
        if (read_bytes(file) != "new" || read_bytes(source) != "new")
            return "the mounted file does not hold the new text";
        if (entry_count(folder.path()) != 2)
            return "a backup or temporary file was left";
        return "";
    });
    if (testing::is_skip(problem))
        GTEST_SKIP() << problem;
    EXPECT_EQ(problem, "");
}

struct DiskFault {
    const char* name;
    // The faults, given the descriptor the saved file will get.
    std::vector<testing::SyscallFault> (*faults)(unsigned fd);
    std::string expected_reason;
    bool backup_kept;
};

// I/O errors and a quota while a file with a second hard link is written in place,
// injected at the moment they stand for. After each, the file holds its old bytes, or
// the failure names the backup that holds them.
TEST(SaveFaults, DiskFailsDuringAnInPlaceWrite)
{
    const DiskFault faults[] = {
        {"quota reached beyond the old end",
         [](unsigned fd) {
             return std::vector<testing::SyscallFault>{{SYS_pwrite64, EDQUOT, 0, fd, 3, 3000}};
         },
         std::strerror(EDQUOT), false},
        {"I/O error overwriting the old bytes",
         [](unsigned fd) {
             return std::vector<testing::SyscallFault>{{SYS_pwrite64, EIO, 0, fd, 3, 0}};
         },
         std::strerror(EIO), false},
        {"I/O error overwriting, and restoring fails too",
         [](unsigned fd) {
             return std::vector<testing::SyscallFault>{{SYS_pwrite64, EIO, 0, fd, 3, 0},
                                                       {SYS_copy_file_range, EIO, 2, fd}};
         },
         std::string(std::strerror(EIO)) + "; the old text is kept in ", true},
        {"I/O error at every flush of the file",
         [](unsigned fd) {
             return std::vector<testing::SyscallFault>{{SYS_fsync, EIO, 0, fd}};
         },
         std::string(std::strerror(EIO)) + "; the old text is kept in ", true},
        // A network or FUSE file system may end a read early, and a write may take nothing.
        {"the copy for the backup ends early",
         [](unsigned fd) {
             return std::vector<testing::SyscallFault>{{SYS_copy_file_range, 0, 0, fd}};
         },
         std::strerror(EIO), false},
        {"a read for the backup ends early",
         [](unsigned fd) {
             return std::vector<testing::SyscallFault>{{SYS_copy_file_range, ENOSYS}, {SYS_pread64, 0, 0, fd}};
         },
         std::strerror(EIO), false},
        {"a write that takes no byte",
         [](unsigned fd) {
             return std::vector<testing::SyscallFault>{{SYS_pwrite64, 0, 0, fd}};
         },
         std::strerror(EIO), false},
    };
    const std::string old_bytes = pattern(3000, 'a');
    for (const DiskFault& fault : faults) {
        for (bool folder_takes_files : {true, false}) {
            TempFolder root;
            ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
            const fs::path folder = root / "folder";
            const fs::path cache = root / "cache";
            fs::create_directories(folder);
            fs::create_directories(cache);
            const fs::path file = folder / "a.txt";
            write_bytes(file, old_bytes);
            fs::create_hard_link(file, folder / "b.txt");
            if (::geteuid() == 0) {
                for (const fs::path& owned : {folder, cache, file})
                    ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
            }
            if (!folder_takes_files) {
                ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
            }
            const fs::path backup = (folder_takes_files ? folder : cache / "porlak") / "a.txt~";
            const std::string name = std::string(fault.name) + (folder_takes_files ? "" : ", backup in the cache");
            std::string got = testing::as_ordinary_user([&] {
                ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
                // The save opens the file's folder first, then the file.
                const unsigned file_fd = unsigned(testing::next_descriptor(2));
                if (std::string injected = testing::inject_faults(fault.faults(file_fd)); !injected.empty())
                    return "fault not injected: " + injected;
                return reason(write_file(file, pattern(5000, 'A')));
            });
            const std::string expected = fault.expected_reason + (fault.backup_kept ? backup.native() : "");
            EXPECT_EQ(got, expected) << name;
            if (fault.backup_kept) {
                EXPECT_EQ(read_bytes(backup), old_bytes) << name;
            } else {
                EXPECT_EQ(read_bytes(file), old_bytes) << name;
                EXPECT_FALSE(fs::exists(backup)) << name;
            }
            EXPECT_EQ(entry_count(folder), 2u + (fault.backup_kept && folder_takes_files)) << name;
        }
    }
}

// A write that takes no byte while the new copy is written, and reads that end before
// the file's size: failures, never an endless loop or a text cut short.
TEST(SaveFaults, WritesThatTakeNothingAndReadsThatEndEarly)
{
    TempFolder folder;
    const fs::path file = folder / "a.txt";
    const std::string old_bytes = pattern(3000, 'a');
    write_bytes(file, old_bytes);
    std::string got = testing::run_in_child({}, [&] {
        if (std::string injected = testing::inject_faults({{SYS_pwrite64, 0}}); !injected.empty())
            return "fault not injected: " + injected;
        return reason(write_file(file, "new"));
    });
    EXPECT_EQ(got, std::strerror(EIO));
    EXPECT_EQ(read_bytes(file), old_bytes);
    EXPECT_EQ(entry_count(folder.path()), 1u);

    got = testing::run_in_child({}, [&] {
        const unsigned fd = unsigned(testing::next_descriptor());
        if (std::string injected = testing::inject_faults({{SYS_pread64, 0, 0, fd}}); !injected.empty())
            return "fault not injected: " + injected;
        Result<std::string> read = read_file(file, 1 << 20);
        return read.ok() ? "read " + std::to_string(read.value().size()) + " bytes" : read.failure().reason;
    });
    EXPECT_EQ(got, std::strerror(EIO));
}

TEST(LoadFaults, FilesThatGrowWhileReadOrCannotBeRead)
{
    // Files in /proc report size 0 and then give more: the size is only a hint.
    Result<std::string> status = read_file("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status.ok());
    EXPECT_NE(status.value().find("Name:"), std::string::npos);
    Result<std::string> too_large = read_file("/proc/self/status", 16);
    ASSERT_FALSE(too_large.ok());
    EXPECT_EQ(too_large.failure().reason, std::strerror(EFBIG));

    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    write_bytes(folder / "secret.txt", "secret");
    ASSERT_EQ(::chmod((folder / "secret.txt").c_str(), 0600), 0);
    std::string problem = testing::as_ordinary_user([&]() -> std::string {
        Result<std::u16string> text = load_memo_text(folder / "secret.txt");
        if (text.ok() || text.failure().reason != std::strerror(EACCES))
            return "an unreadable file loaded or failed for another reason";
        return "";
    });
    EXPECT_EQ(problem, "");
}

// Real binary files under a text name load and save back byte for byte but for line breaks.
TEST(LoadFaults, BinaryFilesRoundTrip)
{
    TempFolder folder;
    const std::string binary = read_bytes("/proc/self/exe");
    ASSERT_GT(binary.size(), 10'000u);
    write_bytes(folder / "program.txt", binary);
    Result<std::u16string> text = load_memo_text(folder / "program.txt");
    ASSERT_TRUE(text.ok());
    ASSERT_EQ(reason(save_memo_text(folder / "program.txt", text.value())), "");
    const std::string expected = normalise_line_breaks(binary);
    EXPECT_TRUE(read_bytes(folder / "program.txt") == expected);
}

}  // namespace
}  // namespace porlak
