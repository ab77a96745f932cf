// Where a save writes: through the user's links, never through another user's link in a
// shared folder, and never into the empty folder a gone drive was mounted on.
#include "files/text_file.h"
#include "memo_text.h"

#include "child_process.h"
#include "failure_reason.h"
#include "scratch_file_system.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;
using testing::entry_count;
using testing::read_bytes;
using testing::reason;
using testing::TempFolder;
using testing::write_bytes;

// The accounts of the link cases: the user saves, a stranger makes links.
constexpr uid_t kUser = 65534;
constexpr uid_t kStranger = 1;

struct LinkCase {
    const char* name;
    mode_t folder_mode;
    uid_t link_owner;
    bool dangling;
    bool followed;
};

// The user edited shared.txt, a file another user made in a shared folder; before the
// save that file became a link to the user's own file, or to one the user lacks.
TEST(SaveTarget, LinksInSharedFoldersFollowTheKernelsRule)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by other users can only be made as root";
    // clang-format off
    const LinkCase cases[] = {
        {"a stranger's link in a sticky folder",             01777, kStranger, false, false},
        {"a stranger's dangling link in a sticky folder",    01777, kStranger, true,  false},
        {"the user's own link in a sticky folder",           01777, kUser,     false, true},
        {"the folder owner's link in a sticky folder",       01777, 0,         false, true},
        {"a stranger's link in a folder without sticky bit", 00777, kStranger, false, true},
        {"a stranger's link in a sticky folder others can't write", 01775, kStranger, false, true},
    };
    // clang-format on
    for (const LinkCase& c : cases) {
        TempFolder root;
        ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
        const fs::path shared = root / "shared";
        const fs::path home = root / "home";
        fs::create_directory(shared);
        fs::create_directory(home);
        ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
        ASSERT_EQ(::chown(home.c_str(), kUser, kUser), 0);
        const fs::path target = home / (c.dangling ? ".profile" : ".bashrc");
        if (!c.dangling) {
            write_bytes(target, "the user's own settings");
            ASSERT_EQ(::chown(target.c_str(), kUser, kUser), 0);
        }
        const fs::path link = shared / "shared.txt";
        fs::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);

        const std::string got = testing::as_ordinary_user([&] { return reason(write_file(link, "edited")); });
        if (c.followed) {
            EXPECT_EQ(got, "") << c.name;
            EXPECT_EQ(read_bytes(target), "edited") << c.name;
        } else {
            EXPECT_EQ(got, std::strerror(EACCES)) << c.name;
            if (c.dangling) {
                EXPECT_FALSE(fs::exists(target)) << c.name;
            } else {
                EXPECT_EQ(read_bytes(target), "the user's own settings") << c.name;
            }
            EXPECT_EQ(entry_count(home), c.dangling ? 0u : 1u) << c.name;
        }
        EXPECT_TRUE(fs::is_symlink(link)) << c.name;
        EXPECT_EQ(entry_count(shared), 1u) << c.name;
    }
}

// A link whose target lies in a folder reached through further links, relative and
// absolute, is followed from the folder each link is in.
TEST(SaveTarget, ChainsOfRelativeAndAbsoluteLinks)
{
    TempFolder folder;
    fs::create_directories(folder / "a" / "b");
    write_bytes(folder / "a" / "b" / "file.txt", "old");
    fs::create_symlink("b/file.txt", folder / "a" / "relative");
    fs::create_symlink(folder / "a" / "relative", folder / "absolute");
    fs::create_symlink("../../absolute", folder / "a" / "b" / "up");
    ASSERT_EQ(reason(write_file(folder / "a" / "b" / "up", "new")), "");
    EXPECT_EQ(read_bytes(folder / "a" / "b" / "file.txt"), "new");
    EXPECT_EQ(entry_count(folder / "a" / "b"), 2u);
    for (const char* link : {"a/relative", "absolute", "a/b/up"})
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
}

// A drive pulled or unmounted while its file is in the memo: its mount point is an empty
// folder of the file system beneath. The save makes no file there and says which drive
// went; once the drive is back, its file is saved as usual.
TEST(SaveTarget, FileOfADriveThatWentIsNotMadeAnewBeneathIt)
{
    TempFolder folder;
    const fs::path drive = folder / "stick";
    fs::create_directory(drive);
    std::string problem = testing::as_root_in_own_mounts([&]() -> std::string {
        if (::mount("tmpfs", drive.c_str(), "tmpfs", 0, "size=1m") != 0)
            return std::string("skip: no tmpfs mount here: ") + std::strerror(errno);
        fs::create_directory(drive / "notes");
        const fs::path file = drive / "notes" / "a.txt";
        write_bytes(file, "old");
        FileOrigin origin;
        if (!load_memo_text(file, &origin).ok())
            return "the file did not load";
        if (origin.drive != drive)
            return "the origin names " + origin.drive.native() + " as the drive";
        // Removed from the drive itself, the file is made anew there.
        fs::remove(file);
        if (Status saved = save_memo_text(file, u"again", &origin); !saved.ok())
            return "a file removed from its drive was not saved: " + saved.failure().reason;

        if (::umount2(drive.c_str(), MNT_DETACH) != 0)
            return std::string("umount failed: ") + std::strerror(errno);
        fs::create_directory(drive / "notes");  // as if the folder were beneath the mount as well
        const std::string expected = "the drive it was loaded from, " + drive.native() + ", is no longer there";
        if (std::string got = reason(save_memo_text(file, u"lost?", &origin)); got != expected)
            return "the save gave \"" + got + "\"";
        if (entry_count(drive / "notes") != 0)
            return "a file was made beneath the gone drive";
        // Without its origin a save is one of a new file, as before.
        if (Status saved = save_memo_text(file, u"new", nullptr); !saved.ok())
            return "a save without an origin failed: " + saved.failure().reason;
        return "";
    });
    if (testing::is_skip(problem))
        GTEST_SKIP() << problem;
    EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace porlak
