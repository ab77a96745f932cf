#include "mount_table.h"

#include <gtest/gtest.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;

// As a desktop machine's /proc/self/mountinfo reads, trimmed.
constexpr std::string_view kDesktopMounts =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "23 28 0:22 / /sys rw,relatime shared:7 - sysfs sysfs rw\n"
    "24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=12331740k\n"
    "27 24 0:25 / /dev/pts rw,relatime - devpts devpts rw,mode=600\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n"
    "50 28 8:2 / /home rw,relatime shared:30 master:2 - ext4 /dev/sda2 rw\n"
    "51 28 0:40 / /tmp rw - tmpfs tmpfs rw\n"
    "52 28 8:17 / /media/user/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
    "53 28 0:41 / /mnt/share rw - nfs4 server:/export rw\n"
    "54 28 0:42 / /mnt/remote rw - fuse.sshfs user@host: rw\n"
    "55 28 0:43 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "56 28 0:44 / /run/media rw - ext4 /dev/sdc1 rw\n"
    "57 28 7:0 / /snap/core/123 ro - squashfs /dev/loop0 ro\n"
    "58 28 0:45 / /mnt/c rw - 9p drvfs rw\n"
    "59 28 8:2 /srv /home rw - ext4 /dev/sda2 rw\n"
    "60 28 0:46 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "61 28 0:47 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt_misc rw\n"
    "this line is not a mount\n"
    "62 28 0:48 / /mnt/broken rw no-dash-here ext4 /dev/sdd1\n";

TEST(MountTable, ParsesFieldsAcrossOptionalTagsAndUndoesEscapes)
{
    const auto entries = parse_mountinfo(kDesktopMounts);
    ASSERT_EQ(entries.size(), 19u);  // the last two lines are malformed
    EXPECT_EQ(entries[4].mount_point, fs::path("/"));
    EXPECT_EQ(entries[4].type, "ext4");
    EXPECT_EQ(entries[4].source, "/dev/vda");
    EXPECT_EQ(entries[7].mount_point, fs::path("/home"));  // two optional tags
    EXPECT_EQ(entries[7].source, "/dev/sda2");
    EXPECT_EQ(entries[9].mount_point, fs::path("/media/user/USB STICK"));
}

TEST(MountTable, OffersRootFirstThenRealMountsSortedOnce)
{
    EXPECT_EQ(user_mount_points(kDesktopMounts),
              (std::vector<fs::path>{"/", "/home", "/media/user/USB STICK", "/mnt/c", "/mnt/remote",
                                     "/mnt/share"}));
}

TEST(MountTable, RootIsOfferedWhateverItsFileSystem)
{
    EXPECT_EQ(user_mount_points("1 0 0:1 / / rw - overlay overlay rw\n"), (std::vector<fs::path>{"/"}));
    EXPECT_EQ(user_mount_points(""), (std::vector<fs::path>{"/"}));
}

TEST(MountTable, UnescapesEveryOctalCharacter)
{
    const auto entries = parse_mountinfo("1 0 8:1 / /a\\011b\\012c\\134d\\040 rw - ext4 /dev/x rw\n"
                                         "2 0 8:1 / /e\\04 rw - ext4 /dev/x rw\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mount_point.native(), "/a\tb\nc\\d ");
    EXPECT_EQ(entries[1].mount_point.native(), "/e\\04");  // too short to be an escape
}

TEST(MountTable, HoldingMountIsTheLongestLeadingOne)
{
    const std::vector<fs::path> drives = {"/", "/home", "/home/user/usb", "/mnt/"};
    const struct {
        fs::path folder;
        std::size_t drive;
    } cases[] = {
        {"/", 0},
        {"/etc", 0},
        {"/home", 1},
        {"/home/other", 1},
        {"/homework", 0},  // a leading part by name, not by text
        {"/home/user/usb/docs", 2},
        {"/home/user/usb/../x", 1},
        {"/mnt", 3},
        {"/mnt/a", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mount_holding(drives, c.folder), c.drive) << c.folder;
    EXPECT_EQ(mount_holding({"/home"}, "/etc"), 1u);
}

TEST(MountTable, ThisProcessHasAtLeastTheRootAndOnlyFolders)
{
    const auto points = read_user_mount_points();
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), fs::path("/"));
    for (const auto& point : points)
        EXPECT_TRUE(fs::is_directory(point)) << point;
}

}  // namespace
}  // namespace porlak
