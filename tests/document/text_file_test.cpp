/*
 * Checks reading and saving whole files on a real file system, in a fresh temporary folder for
 * each test or table row. Saving takes one of two ways: a file with a single link is replaced by
 * rename and gets a new inode, while one with a second name, or in a folder that takes no new
 * names, is written in place. The save tests therefore look at inodes and count names, since an
 * extra name is a leftover temporary file. Injected faults, size limits and a change of user are
 * confined to a child process, which reports a problem as a string; the parent then compares it
 * with what it expects.
 */
#include "files/text_file.h"

#include "child_process.h"
#include "failure_reason.h"
#include "syscall_faults.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;
using testing::entry_count;
using testing::read_bytes;
using testing::reason;
using testing::TempFolder;
using testing::write_bytes;

TEST(ReadFile, ReadsTheWholeFile)
{
    TempFolder folder;
    std::string bytes(100'000, 'x');
    // The length 3 is given because the bytes start with a NUL, which would otherwise end the
    // literal at once.
    bytes += std::string("\0\x81\n", 3);
    write_bytes(folder / "a.txt", bytes);
    Result<std::string> read = read_file(folder / "a.txt", 1 << 20);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), bytes);
}

// A big file is read in parts at once: each lands where it belongs, and a part that fails
// fails the read.
TEST(ReadFile, BigFileReadInPartsComesWholeOrFails)
{
    TempFolder folder;
    std::string bytes(std::size_t(40) << 20, '\0');
    // Each 4096-byte block starts with its own offset, so a part put in the wrong place makes the
    // comparison fail; uniform bytes would hide it.
    for (std::size_t i = 0; i < bytes.size(); i += 4096)
        std::memcpy(bytes.data() + i, &i, sizeof i);
    write_bytes(folder / "big.txt", bytes);
    // The limit equals the file's size, which is still allowed.
    Result<std::string> read = read_file(folder / "big.txt", bytes.size());
    ASSERT_TRUE(read.ok()) << read.failure().reason;
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print two strings of 40 MiB.
    EXPECT_TRUE(read.value() == bytes);

    const std::string failed = testing::run_in_child({}, [&]() -> std::string {
        // The second of the two parts starts half-way.
        const unsigned half = unsigned(bytes.size() / 2);
        // Argument 3 of pread64 is the file offset, so only a read starting exactly at 20,971,520
        // fails. This relies on read_file splitting 40 MiB into two equal parts: with another
        // split no call would match, and the child would report that the read succeeded.
        if (std::string injected = testing::inject_faults({{SYS_pread64, EIO, 3, half}}); !injected.empty())
            return injected;
        Result<std::string> broken = read_file(folder / "big.txt", bytes.size());
        return broken.ok()                                     ? "the read succeeded"
               : broken.failure().reason == std::strerror(EIO) ? ""
                                                               : broken.failure().reason;
    });
    EXPECT_EQ(failed, "");
}

TEST(ReadFile, OnlyRegularFilesAndNoneTooLarge)
{
    TempFolder folder;
    fs::create_directory(folder / "dir.txt");
    // Nobody opens the fifo for writing, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo((folder / "fifo.txt").c_str(), 0600), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socket_path = (folder / "sock.txt").native();
    // Strictly less, to leave room for the terminating NUL that strcpy adds; a very long temporary
    // folder path stops the test here.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    // Binding is what creates the socket's name in the folder.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    write_bytes(folder / "big.txt", std::string(1001, 'x'));
    fs::create_symlink("loop2.txt", folder / "loop1.txt");
    fs::create_symlink("loop1.txt", folder / "loop2.txt");

    const std::pair<fs::path, const char*> cases[] = {
        {folder / "dir.txt", std::strerror(EISDIR)},
        {folder / "fifo.txt", "Not a regular file"},
        {"/dev/null", "Not a regular file"},
        {socket_path, std::strerror(ENXIO)},
        {folder / "missing.txt", std::strerror(ENOENT)},
        {folder / "big.txt", std::strerror(EFBIG)},
        {folder / "loop1.txt", std::strerror(ELOOP)},
    };
    for (const auto& [path, expected] : cases) {
        Result<std::string> read = read_file(path, 1000);
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_EQ(read.failure().path, path);
        EXPECT_EQ(read.failure().reason, expected) << path;
    }
    ::close(sock);
    // The same 1001 bytes that were refused at a limit of 1000 pass at 1001: the limit is
    // inclusive.
    EXPECT_TRUE(read_file(folder / "big.txt", 1001).ok());
}

struct SaveFixture : ::testing::Test {
    // Must stay declared before file, whose initializer uses it.
    TempFolder folder;
    fs::path file = folder / "a.txt";
    void SetUp() override { write_bytes(file, "old\r\n"); }
};

TEST_F(SaveFixture, ReplacesTheFileAndKeepsItsMode)
{
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    struct stat before;
    ::stat(file.c_str(), &before);
    ASSERT_EQ(reason(write_file(file, "new\r\ntext")), "");
    EXPECT_EQ(read_bytes(file), "new\r\ntext");
    struct stat after;
    ::stat(file.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // The old file still exists while its replacement is written, so the two can't share an inode
    // number.
    EXPECT_NE(after.st_ino, before.st_ino) << "a single-link file is replaced by rename";
    EXPECT_EQ(entry_count(folder.path()), 1u);
}

TEST_F(SaveFixture, KeepsOwnerAndGroupWhereItMay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(reason(write_file(file, "new")), "");
    struct stat after;
    ::stat(file.c_str(), &after);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
}

TEST_F(SaveFixture, WritesThroughSymbolicLinks)
{
    fs::create_directory(folder / "sub");
    // A relative target is resolved from the link's own folder, so link2.txt leads to sub/link.txt
    // and from there up to a.txt.
    fs::create_symlink("../a.txt", folder / "sub" / "link.txt");
    fs::create_symlink("sub/link.txt", folder / "link2.txt");
    ASSERT_EQ(reason(write_file(folder / "link2.txt", "through")), "");
    EXPECT_TRUE(fs::is_symlink(folder / "link2.txt"));
    EXPECT_TRUE(fs::is_symlink(folder / "sub" / "link.txt"));
    EXPECT_EQ(read_bytes(file), "through");
}

TEST_F(SaveFixture, HardLinksAllSeeTheNewText)
{
    fs::create_hard_link(file, folder / "b.txt");
    ASSERT_EQ(reason(write_file(file, "shared text")), "");
    EXPECT_EQ(read_bytes(folder / "b.txt"), "shared text");
    // A rename would have left b.txt alone with the old inode, and each name with a count of 1.
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    // Shorter than the 11 bytes before it, so a write in place that didn't cut the file would
    // leave their tail.
    ASSERT_EQ(reason(write_file(folder / "b.txt", "x")), "");
    EXPECT_EQ(read_bytes(file), "x");
    EXPECT_EQ(entry_count(folder.path()), 2u);
}

TEST_F(SaveFixture, CreatesAMissingFile)
{
    fs::create_symlink("new.txt", folder / "dangling.txt");
    ASSERT_EQ(reason(write_file(folder / "fresh.txt", "")), "");
    ASSERT_EQ(reason(write_file(folder / "dangling.txt", "via link")), "");
    EXPECT_EQ(read_bytes(folder / "fresh.txt"), "");
    EXPECT_EQ(read_bytes(folder / "new.txt"), "via link");
}

TEST_F(SaveFixture, FailuresLeaveTheOldFileAndNoTemporaryFile)
{
    fs::create_directory(folder / "dir.txt");
    const std::pair<fs::path, std::string> cases[] = {
        {"", "No file to save to"},
        {folder / "missing" / "a.txt", std::strerror(ENOENT)},
        {folder / "dir.txt", std::strerror(EISDIR)},
    };
    for (const auto& [path, expected] : cases) {
        Status status = write_file(path, "new");
        EXPECT_EQ(reason(status), expected) << path;
        if (!status.ok()) {
            EXPECT_EQ(status.failure().path, path);
        }
    }
    EXPECT_EQ(read_bytes(file), "old\r\n");
    EXPECT_EQ(entry_count(folder.path()), 2u);
}

TEST_F(SaveFixture, FullDiskFailsAndKeepsTheOldFile)
{
    fs::create_hard_link(file, folder / "b.txt");
    fs::path single = folder / "single.txt";
    write_bytes(single, "old\r\n");
    std::string problem = testing::with_file_size_limit(4096, [&]() -> std::string {
        // One target for each way of saving: single has one link, while file shares its inode with
        // b.txt and its old bytes must survive a failed write in place.
        for (const fs::path& target : {single, file}) {
            Status status = write_file(target, std::string(10'000, 'n'));
            if (reason(status) != std::strerror(EFBIG))
                return target.native() + ": expected a file-size failure, got \"" + reason(status) + "\"";
        }
        return "";
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(read_bytes(single), "old\r\n");
    EXPECT_EQ(read_bytes(file), "old\r\n");
    EXPECT_EQ(entry_count(folder.path()), 3u);
}

// A file that nobody may write is read-only for root too.
TEST_F(SaveFixture, FileWithNoWriteBitIsRefusedForEveryUser)
{
    // None of these modes has a write bit. The kernel lets root write regardless, and a rename
    // asks only for rights on the folder, so the refusal has to come from write_file looking at
    // the mode.
    for (mode_t mode : {0444, 0555, 0400}) {
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        EXPECT_EQ(reason(write_file(file, "new")), std::strerror(EACCES)) << std::oct << mode;
        EXPECT_EQ(read_bytes(file), "old\r\n");
    }
    EXPECT_EQ(entry_count(folder.path()), 1u);
}

struct PermissionCase {
    const char* name;
    mode_t folder_mode;
    mode_t file_mode;
    bool second_link;
    std::string expected_reason;
    std::string expected_bytes;
    bool replaced;  // a new inode in the old one's place
};

// Permissions need a user that isn't root: root may write any file.
TEST(SavePermissions, ReadOnlyFilesAndFoldersThatCantBeListedOrWritten)
{
    // Folder mode 0555 lets names be looked up and listed but not added; 0333 lets them be added
    // and looked up but not listed. Both give owner, group and others the same rights, so the
    // cases hold whoever owns the folder.
    const PermissionCase cases[] = {
        {"read-only file", 0755, 0444, false, std::strerror(EACCES), "old", false},
        // The folder takes no temporary file: written in place, the backup in the cache.
        {"writable file in a read-only folder", 0555, 0666, false, "", "new", false},
        // The folder can't be opened to flush it, but the file was replaced.
        {"folder that can be written but not read", 0333, 0644, false, "", "new", true},
        {"hard link in a folder that can't be read", 0333, 0644, true, "", "new", false},
    };
    for (const PermissionCase& c : cases) {
        TempFolder root;
        // The child may run as another user and must be able to pass through this folder to reach
        // the two inside it.
        ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
        const fs::path folder = root / "folder";
        const fs::path cache = root / "cache";
        fs::create_directories(folder);
        fs::create_directories(cache / "porlak");
        const fs::path file = folder / "a.txt";
        write_bytes(file, "old");
        if (c.second_link)
            fs::create_hard_link(file, folder / "b.txt");
        ASSERT_EQ(::chmod(file.c_str(), c.file_mode), 0);
        // As root, the child becomes another user: it needs to own the file for the owner bits to
        // apply to it, and the cache to put a backup there.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown((cache / "porlak").c_str(), 65534, 65534), 0);
        }
        // Set only after the files are in place, since an ordinary user couldn't add them under
        // 0555.
        ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
        struct stat before;
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        // The environment variable is set in the child, so the test process keeps its own.
        std::string got = testing::as_ordinary_user([&] {
            ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            return reason(write_file(file, "new"));
        });
        EXPECT_EQ(got, c.expected_reason) << c.name;
        EXPECT_EQ(read_bytes(file), c.expected_bytes) << c.name;
        struct stat after;
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced) << c.name;
        EXPECT_EQ(after.st_mode & 07777, c.file_mode) << c.name;
        // Under 0333 an ordinary user couldn't list the folder, neither for the count below nor to
        // remove it at the end.
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        EXPECT_EQ(entry_count(folder), c.second_link ? 2u : 1u) << c.name << ": a temporary file or backup was left";
        EXPECT_EQ(entry_count(cache / "porlak"), 0u) << c.name;
    }
}

}  // namespace
}  // namespace porlak
