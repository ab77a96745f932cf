// A save keeps the file's access list, extended attributes, security label and inode
// flags, and takes the in-place path where the temporary file can't get one of them.
#include "files/text_file.h"

#include "child_process.h"
#include "failure_reason.h"
#include "syscall_faults.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace porlak {
namespace {

namespace fs = std::filesystem;
using testing::entry_count;
using testing::read_bytes;
using testing::reason;
using testing::TempFolder;
using testing::write_bytes;

// What a shell command prints; it must succeed.
std::string output_of(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "popen failed";
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    int status = ::pclose(pipe);
    if (status != 0)
        output += "\n(exit status " + std::to_string(status) + ")";
    return output;
}

bool run(const std::string& command)
{
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// Every attribute and the access list as the system's tools show them.
std::string attributes_of(const fs::path& file)
{
    return output_of("getfacl --absolute-names -p '" + file.native() + "'") +
           output_of("getfattr --absolute-names -d -m - -e hex '" + file.native() + "'");
}

ino_t inode_of(const fs::path& file)
{
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_ino;
}

mode_t mode_of(const fs::path& file)
{
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_mode & 07777;
}

class Attributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!run("command -v setfacl && command -v getfattr"))
            FAIL() << "setfacl and getfattr are missing: scripts/install-deps.sh --test installs acl and attr";
        write_bytes(probe, "");
        if (!run("setfattr -n user.probe -v 1 '" + probe.native() + "'") ||
            !run("setfacl -m u:daemon:r '" + probe.native() + "'"))
            GTEST_SKIP() << "the temporary folder's file system has no user attributes or access lists";
        fs::remove(probe);
    }

    TempFolder folder;
    fs::path probe = folder / "probe";
};

// The list of the report: owning group r, user daemon rw, mask rw; the group bits of
// the mode are the mask, so a copy without the list would let the owning group write.
TEST_F(Attributes, AccessListAndAttributesComeBackExactly)
{
    const fs::path file = folder / "a.txt";
    write_bytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    ASSERT_TRUE(run("setfacl -m g::r,u:daemon:rw,m::rw '" + file.native() + "'"));
    ASSERT_TRUE(run("setfattr -n user.xdg.tags -v work,urgent '" + file.native() + "'"));
    if (::geteuid() == 0) {
        ASSERT_TRUE(run("setfattr -n trusted.porlak.note -v kept '" + file.native() + "'"));
        ASSERT_TRUE(run("setfattr -n security.porlak -v label '" + file.native() + "'"));
    }
    const std::string before = attributes_of(file);
    ASSERT_NE(before.find("user:daemon:rw-"), std::string::npos) << before;
    const ino_t old_inode = inode_of(file);

    ASSERT_EQ(reason(write_file(file, "new text")), "");
    EXPECT_EQ(read_bytes(file), "new text");
    EXPECT_NE(inode_of(file), old_inode) << "the file is replaced by rename";
    EXPECT_EQ(attributes_of(file), before);
    EXPECT_EQ(mode_of(file), 0660u);
    EXPECT_EQ(entry_count(folder.path()), 1u);
}

// A new file takes the folder's default list; the old file, made before that list,
// has none, and the saved one must have none either.
TEST_F(Attributes, FolderDefaultListIsNotTakenOn)
{
    const fs::path file = folder / "a.txt";
    write_bytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(run("setfacl -d -m u:daemon:rw '" + folder.path().native() + "'"));
    const std::string before = attributes_of(file);
    ASSERT_EQ(before.find("daemon"), std::string::npos);

    ASSERT_EQ(reason(write_file(file, "new")), "");
    EXPECT_EQ(attributes_of(file), before);
    EXPECT_EQ(mode_of(file), 0640u);
}

struct RefusedCase {
    const char* name;
    bool as_ordinary_user;
    std::function<void(const fs::path& file)> prepare;
    std::vector<testing::SyscallFault> faults;
};

// Where the temporary file can't be made the same as the old one, the file is written
// in place: same inode, all its attributes, the new text, and no backup left.
TEST_F(Attributes, WhatCantBeCopiedMakesTheSaveWriteInPlace)
{
    auto tag = [](const fs::path& file) {
        ASSERT_TRUE(run("setfattr -n user.xdg.tags -v kept '" + file.native() + "'"));
    };
    std::vector<RefusedCase> cases = {
        // With the refusal of the file system injected: this kernel's file systems
        // take user attributes wherever they list them.
        {"the file system refuses the attribute", false, tag, {{SYS_fsetxattr, ENOTSUP}}},
        {"the file system refuses the access list",
         false,
         [](const fs::path& file) { ASSERT_TRUE(run("setfacl -m u:daemon:rw '" + file.native() + "'")); },
         {{SYS_fsetxattr, EOPNOTSUPP}}},
    };
    if (::geteuid() == 0) {
        // Only a privileged user may set a security attribute.
        cases.push_back({"a security label the user may not set",
                         true,
                         [](const fs::path& file) {
                             ASSERT_TRUE(run("setfattr -n security.porlak -v label '" + file.native() + "'"));
                         },
                         {}});
        // The user may write the file but can't give a new one its owner.
        cases.push_back({"an owner the user can't give",
                         true,
                         [](const fs::path& file) {
                             ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
                             ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
                         },
                         {}});
    }
    for (const RefusedCase& refused : cases) {
        TempFolder case_folder;
        const fs::path sub = case_folder / "sub";
        const fs::path cache = case_folder / "cache";
        fs::create_directories(sub);
        fs::create_directories(cache / "porlak");
        const fs::path file = sub / "a.txt";
        write_bytes(file, "old text");
        ASSERT_EQ(::chmod(case_folder.path().c_str(), 0755), 0);
        if (refused.as_ordinary_user && ::geteuid() == 0) {
            for (const fs::path& owned : {sub, cache, cache / "porlak", file})
                ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
        }
        refused.prepare(file);
        const std::string before = attributes_of(file);
        const ino_t old_inode = inode_of(file);
        std::string problem = testing::run_in_child(
            {refused.as_ordinary_user ? testing::Child::User::ordinary : testing::Child::User::same}, [&] {
                ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
                if (std::string injected = testing::inject_faults(refused.faults); !injected.empty())
                    return injected;
                return reason(write_file(file, "the new text"));
            });
        EXPECT_EQ(problem, "") << refused.name;
        EXPECT_EQ(read_bytes(file), "the new text") << refused.name;
        EXPECT_EQ(inode_of(file), old_inode) << refused.name;
        EXPECT_EQ(attributes_of(file), before) << refused.name;
        EXPECT_EQ(entry_count(sub), 1u) << refused.name;
        EXPECT_EQ(entry_count(cache / "porlak"), 0u) << refused.name;
    }
}

int inode_flags(const fs::path& file)
{
    int flags = -1;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        flags = -1;
    ::close(fd);
    return flags;
}

// The flags chattr sets come with the new copy; where the file system won't give them
// to it, the file is written in place and keeps them.
TEST(InodeFlags, ComeWithTheNewCopyOrTheFileIsWrittenInPlace)
{
    TempFolder folder;
    const fs::path file = folder / "a.txt";
    write_bytes(file, "old text");
    // d A S s u t, as chattr names them.
    const int chosen = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_SECRM_FL | FS_UNRM_FL | FS_NOTAIL_FL;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= chosen, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
        const int error = errno;
        ::close(fd);
        GTEST_SKIP() << "the temporary folder's file system has no such flags: " << std::strerror(error);
    }
    ::close(fd);
    const int before = inode_flags(file);
    ASSERT_EQ(before & chosen, chosen);

    ino_t old_inode = inode_of(file);
    ASSERT_EQ(reason(write_file(file, "the new text")), "");
    EXPECT_NE(inode_of(file), old_inode);
    EXPECT_EQ(inode_flags(file), before);

    old_inode = inode_of(file);
    std::string problem = testing::run_in_child({}, [&] {
        if (std::string injected = testing::inject_faults({{SYS_ioctl, EPERM, 1, unsigned(FS_IOC_SETFLAGS)}});
            !injected.empty())
            return injected;
        return reason(write_file(file, "newer text"));
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(read_bytes(file), "newer text");
    EXPECT_EQ(inode_of(file), old_inode);
    EXPECT_EQ(inode_flags(file), before);
    EXPECT_EQ(entry_count(folder.path()), 1u);
}

}  // namespace
}  // namespace porlak
