// Writes in place (a file with a second hard link): one at a time, and the file keeps
// what writing would take from it.
#include "files/text_file.h"

#include "child_process.h"
#include "failure_reason.h"
#include "syscall_faults.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;
using testing::entry_count;
using testing::read_bytes;
using testing::reason;
using testing::TempFolder;
using testing::write_bytes;

constexpr const char* kBusy = "the file is being saved by another program";

// A file with a second name beside it, so that a save writes it in place.
fs::path linked_file(const TempFolder& folder, const std::string& name, const std::string& bytes)
{
    const fs::path file = folder / name;
    write_bytes(file, bytes);
    fs::create_hard_link(file, folder / "second-name");
    return file;
}

int lock_whole(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock);
}

mode_t mode_of(const fs::path& file)
{
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_mode & 07777;
}

// Another program holds the file's lock: the save waits for it, and fails without
// touching the file when it is held too long.
TEST(InPlaceSave, WaitsForAnotherProgramsWrite)
{
    TempFolder folder;
    const fs::path file = linked_file(folder, "a.txt", "old");
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(lock_whole(fd, F_WRLCK), 0);
    EXPECT_EQ(reason(write_file(file, "new")), kBusy);
    EXPECT_EQ(read_bytes(file), "old");
    EXPECT_EQ(entry_count(folder.path()), 2u);

    std::thread release([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock_whole(fd, F_UNLCK);
    });
    EXPECT_EQ(reason(write_file(file, "new")), "");
    release.join();
    ::close(fd);
    EXPECT_EQ(read_bytes(folder / "second-name"), "new");
    EXPECT_EQ(entry_count(folder.path()), 2u);
}

// Two windows save the same file at the same moment: it ends with one text or the
// other, whole, and both saves succeed.
TEST(InPlaceSave, TwoSavesAtOnceNeverMix)
{
    TempFolder folder;
    const std::string texts[] = {std::string(3 << 20, 'A'), std::string(2 << 20, 'B')};
    const fs::path file = linked_file(folder, "a.txt", "old");
    for (int round = 0; round < 20; ++round) {
        pid_t savers[2];
        for (int i = 0; i < 2; ++i) {
            savers[i] = ::fork();
            if (savers[i] == 0)
                ::_exit(write_file(file, texts[i]).ok() ? 0 : 1);
        }
        for (pid_t saver : savers) {
            int status = 0;
            ::waitpid(saver, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const std::string now = read_bytes(file);
        ASSERT_TRUE(now == texts[0] || now == texts[1]) << "round " << round << ": " << now.size() << " bytes";
        ASSERT_EQ(entry_count(folder.path()), 2u) << "round " << round;
    }
}

// Writing clears the set-user-ID and set-group-ID bits; the owner gets them back, and
// a user who could not set them again is refused before anything is written.
TEST(InPlaceSave, SetIdBitsComeBackOrTheSaveIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the files must belong to other users";
    const uid_t user = 65534;
    struct Case {
        const char* name;
        uid_t owner;
        const char* expected;
    };
    const Case cases[] = {
        {"the owner saves", user, ""},
        {"a member of the group saves", 0,
         "its set-user-ID or set-group-ID bit would be lost, and only its owner can set it again"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
        const fs::path file = linked_file(folder, "tool", "old");
        ASSERT_EQ(::chown(file.c_str(), c.owner, user), 0);
        ASSERT_EQ(::chmod(file.c_str(), 06775), 0);
        EXPECT_EQ(testing::as_ordinary_user([&] { return reason(write_file(file, "new")); }), c.expected) << c.name;
        EXPECT_EQ(read_bytes(file), *c.expected ? "old" : "new") << c.name;
        EXPECT_EQ(mode_of(file), 06775u) << c.name;
        EXPECT_EQ(entry_count(folder.path()), 2u) << c.name;
    }
}

// Writing drops a file's capabilities, for root too; the save puts them back.
TEST(InPlaceSave, FileCapabilitiesComeBack)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file capabilities";
    TempFolder folder;
    const fs::path file = linked_file(folder, "tool", "old");
    // cap_net_raw=ep: version 2, effective; permitted bit 13; nothing inheritable.
    const unsigned char net_raw[20] = {0x01, 0x00, 0x00, 0x02, 0x00, 0x20};
    if (::setxattr(file.c_str(), "security.capability", net_raw, sizeof net_raw, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no capabilities: " << std::strerror(errno);
    ASSERT_EQ(reason(write_file(file, "new")), "");
    EXPECT_EQ(read_bytes(folder / "second-name"), "new");
    unsigned char got[64] = {};
    ASSERT_EQ(::getxattr(file.c_str(), "security.capability", got, sizeof got), ssize_t(sizeof net_raw))
        << std::strerror(errno);
    EXPECT_EQ(std::memcmp(got, net_raw, sizeof net_raw), 0);
}

// NAME~ can't be made for a name of the longest length: the backup's name is cut short,
// between characters. A failure that keeps the old text there shows it.
TEST(InPlaceSave, LongestNameGetsABackupUnderAShortenedName)
{
    std::string katakana;
    for (int i = 0; i < 84; ++i)
        katakana += "\xE3\x82\xA2";  // ア, three bytes
    const std::string name = "abc" + katakana;
    ASSERT_EQ(name.size(), 255u);
    TempFolder folder;
    const fs::path file = linked_file(folder, name, "old");
    ASSERT_EQ(reason(write_file(file, "new")), "");
    EXPECT_EQ(read_bytes(file), "new");
    EXPECT_EQ(entry_count(folder.path()), 2u);

    const fs::path backup = folder / (name.substr(0, 252) + "~");
    const std::string got = testing::run_in_child({}, [&] {
        // The save opens the file's folder first, then the file.
        const unsigned file_fd = unsigned(testing::next_descriptor(2));
        if (std::string injected = testing::inject_faults({{SYS_fsync, EIO, 0, file_fd}}); !injected.empty())
            return "fault not injected: " + injected;
        return reason(write_file(file, "newer"));
    });
    EXPECT_EQ(got, std::string(std::strerror(EIO)) + "; the old text is kept in " + backup.native());
    EXPECT_EQ(read_bytes(backup), "new");
}

}  // namespace
}  // namespace porlak
