#include "text_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::entry_count;
using testing::read_bytes;
using testing::write_bytes;
using testing::reason;

TEST(ReadFile, ReadsTheWholeFile)
{
    TempFolder folder;
    std::string bytes(100'000, 'x');
    bytes += std::string("\0\x81\n", 3);
    write_bytes(folder / "a.txt", bytes);
    Result<std::string> read = read_file(folder / "a.txt", 1 << 20);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value(), bytes);
}

TEST(ReadFile, OnlyRegularFilesAndNoneTooLarge)
{
    TempFolder folder;
    fs::create_directory(folder / "dir.txt");
    ASSERT_EQ(::mkfifo((folder / "fifo.txt").c_str(), 0600), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socket_path = (folder / "sock.txt").native();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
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
        ASSERT_FALSE(read) << path;
        EXPECT_EQ(read.failure().path, path);
        EXPECT_EQ(read.failure().reason, expected) << path;
    }
    ::close(sock);
    EXPECT_TRUE(read_file(folder / "big.txt", 1001));
}

struct SaveFixture : ::testing::Test {
    TempFolder folder;
    fs::path file = folder / "a.txt";
    void SetUp() override { write_bytes(file, "old\r\n"); }
};

TEST_F(SaveFixture, ReplacesTheFileAndKeepsItsMode)
{
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    struct stat before;
    ::stat(file.c_str(), &before);
    ASSERT_EQ(write_file(file, "new\r\ntext"), std::nullopt);
    EXPECT_EQ(read_bytes(file), "new\r\ntext");
    struct stat after;
    ::stat(file.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino) << "a single-link file is replaced by rename";
    EXPECT_EQ(entry_count(folder.path()), 1u);
}

TEST_F(SaveFixture, KeepsOwnerAndGroupWhereItMay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(write_file(file, "new"), std::nullopt);
    struct stat after;
    ::stat(file.c_str(), &after);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
}

TEST_F(SaveFixture, WritesThroughSymbolicLinks)
{
    fs::create_directory(folder / "sub");
    fs::create_symlink("../a.txt", folder / "sub" / "link.txt");
    fs::create_symlink("sub/link.txt", folder / "link2.txt");
    ASSERT_EQ(write_file(folder / "link2.txt", "through"), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(folder / "link2.txt"));
    EXPECT_TRUE(fs::is_symlink(folder / "sub" / "link.txt"));
    EXPECT_EQ(read_bytes(file), "through");
}

TEST_F(SaveFixture, HardLinksAllSeeTheNewText)
{
    fs::create_hard_link(file, folder / "b.txt");
    ASSERT_EQ(write_file(file, "shared text"), std::nullopt);
    EXPECT_EQ(read_bytes(folder / "b.txt"), "shared text");
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    ASSERT_EQ(write_file(folder / "b.txt", "x"), std::nullopt);
    EXPECT_EQ(read_bytes(file), "x");
    EXPECT_EQ(entry_count(folder.path()), 2u);
}

TEST_F(SaveFixture, CreatesAMissingFile)
{
    fs::create_symlink("new.txt", folder / "dangling.txt");
    ASSERT_EQ(write_file(folder / "fresh.txt", ""), std::nullopt);
    ASSERT_EQ(write_file(folder / "dangling.txt", "via link"), std::nullopt);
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
        if (status) {
            EXPECT_EQ(status->path, path);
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

// Permissions need a user that isn't root: root may write any file.
TEST_F(SaveFixture, ReadOnlyFileAndReadOnlyFolderAsOrdinaryUser)
{
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    fs::path readonly = folder / "readonly.txt";
    write_bytes(readonly, "keep");
    ASSERT_EQ(::chmod(readonly.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(readonly.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    std::string problem = testing::as_ordinary_user([&]() -> std::string {
        Status denied = write_file(readonly, "new");
        if (reason(denied) != std::strerror(EACCES))
            return "read-only file: got \"" + reason(denied) + "\"";
        // The folder takes no temporary file, so the writable file is written in place.
        if (Status in_place = write_file(file, "in place"))
            return "writable file in read-only folder: " + in_place->reason;
        return "";
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(read_bytes(readonly), "keep");
    EXPECT_EQ(read_bytes(file), "in place");
    EXPECT_EQ(entry_count(folder.path()), 2u);
}

}  // namespace
}  // namespace porlak
