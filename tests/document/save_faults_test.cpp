// Saving and loading while the disk, the folder or the file misbehave: the old file is
// intact after every failure, nothing is left behind, and nothing blocks.
#include "line_breaks.h"
#include "memo_text.h"
#include "text_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::entry_count;
using testing::read_bytes;
using testing::write_bytes;
using testing::reason;

std::string pattern(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 61);
    return bytes;
}

// A save killed at any moment leaves exactly the old or exactly the new content.
TEST(SaveFaults, KilledAtRandomPointsDuringASave)
{
    TempFolder folder;
    const fs::path file = folder / "big.txt";
    const std::string old_bytes = pattern(3 << 20, 'a');
    const std::string new_bytes = pattern(2 << 20, 'A');
    write_bytes(file, old_bytes);

    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(write_file(file, new_bytes), std::nullopt);
    const long save_us = long(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());

    // Kills land uniformly in a window that follows how long saves take on this machine:
    // it widens after a kill that came too early and narrows after one that came too
    // late, so both the middle of the write and the rename are hit.
    double window_us = std::max<double>(200, save_us * 1.5);
    std::mt19937 random(6);
    int saw_old = 0, saw_new = 0, leftovers = 0;
    const int kills = 300;
    for (int round = 0; round < kills; ++round) {
        write_bytes(file, old_bytes);
        pid_t child = ::fork();
        if (child == 0) {
            (void)write_file(file, new_bytes);
            ::_exit(0);
        }
        ::usleep(useconds_t(std::uniform_real_distribution<double>(0, window_us)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        std::string now = read_bytes(file);
        ASSERT_TRUE(now == old_bytes || now == new_bytes) << "round " << round << ": " << now.size() << " bytes";
        if (now == old_bytes) {
            ++saw_old;
            window_us *= 1.05;
        } else {
            ++saw_new;
            window_us = std::max(200.0, window_us * 0.95);
        }
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            if (entry.path() != file) {
                ++leftovers;
                fs::remove(entry.path());
            }
        }
    }
    std::printf("kills: %d, old content %d, new content %d, temporary names left %d (first save %ld us)\n", kills,
                saw_old, saw_new, leftovers, save_us);
    EXPECT_GT(saw_old, 0);
    EXPECT_GT(saw_new, 0);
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
        {"folder removed",
         [](const TempFolder&, const fs::path& file) { fs::remove_all(file.parent_path()); }, std::strerror(ENOENT)},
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
        ASSERT_TRUE(text);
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
    ASSERT_EQ(save_memo_text(file, u"new"), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(read_bytes(folder / "elsewhere.txt"), "new");
    fs::remove(file);
    ASSERT_EQ(save_memo_text(file, u"again"), std::nullopt);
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
        if (Status status = write_file(single, std::string(100'000, 'y')))
            return "after the failure, a save that fits failed: " + status->reason;
        return "";
    });
    if (problem == "skip")
        GTEST_SKIP() << "no permission to make a small file system here";
    EXPECT_EQ(problem, "");
}

TEST(LoadFaults, FilesThatGrowWhileReadOrCannotBeRead)
{
    // Files in /proc report size 0 and then give more: the size is only a hint.
    Result<std::string> status = read_file("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status);
    EXPECT_NE(status.value().find("Name:"), std::string::npos);
    Result<std::string> too_large = read_file("/proc/self/status", 16);
    ASSERT_FALSE(too_large);
    EXPECT_EQ(too_large.failure().reason, std::strerror(EFBIG));

    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    write_bytes(folder / "secret.txt", "secret");
    ASSERT_EQ(::chmod((folder / "secret.txt").c_str(), 0600), 0);
    std::string problem = testing::as_ordinary_user([&]() -> std::string {
        Result<std::u16string> text = load_memo_text(folder / "secret.txt");
        if (text || text.failure().reason != std::strerror(EACCES))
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
    ASSERT_TRUE(text);
    ASSERT_EQ(save_memo_text(folder / "program.txt", text.value()), std::nullopt);
    const std::string expected = normalise_line_breaks(binary);
    EXPECT_TRUE(read_bytes(folder / "program.txt") == expected);
}

}  // namespace
}  // namespace porlak
