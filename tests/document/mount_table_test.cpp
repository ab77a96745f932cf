/*
 * Checks the way from the text of a mountinfo table to the list of drives a user is offered. All
 * but the last two tests work on made-up data: parse_mountinfo turns lines into entries,
 * user_mount_kind judges one entry for one user, user_drives gives the finished list with its
 * order and labels, and mount_holding finds the drive a folder lies on. The last two read the live
 * table through MountTable, and the final one mounts and unmounts a folder to see that its
 * descriptor reports both.
 */
#include "browse/mount_table.h"

#include "child_process.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/mount.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;
using testing::as_root_in_own_mounts;
using testing::TempFolder;

// As a desktop machine's /proc/self/mountinfo reads, trimmed.
constexpr std::string_view kDesktopMounts = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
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

// A mountinfo line carries any number of tags such as shared:30 between the mount options and a
// lone dash, so type and source have to be found from the dash and not at a fixed column. Entry 4
// has one tag, entry 7 has two and entry 9 has none.
TEST(MountTable, ParsesFieldsAcrossOptionalTagsAndUndoesEscapes)
{
    const auto entries = parse_mountinfo(kDesktopMounts);
    // Malformed lines are dropped without failing the rest, which leaves 19 of 21. The indexes
    // below count from 0 in table order, so a line added near the top of the table shifts them.
    ASSERT_EQ(entries.size(), 19u);  // the last two lines are malformed
    EXPECT_EQ(entries[4].mount_point, fs::path("/"));
    EXPECT_EQ(entries[4].type, "ext4");
    EXPECT_EQ(entries[4].source, "/dev/vda");
    EXPECT_EQ(entries[7].mount_point, fs::path("/home"));  // two optional tags
    EXPECT_EQ(entries[7].source, "/dev/sda2");
    EXPECT_EQ(entries[9].mount_point, fs::path("/media/user/USB STICK"));
}

const UserAccount kAlice{1000, "alice", "/home/alice"};

// The home folder comes first although the table has no mount on /home/alice. After the root, the
// drives stand in order of path, not of the table: /mnt/c is the last of the four to be mounted,
// yet comes right after the USB stick.
TEST(MountTable, OffersHomeRootThenWhatAUserWouldPickByFolder)
{
    const std::vector<Drive> expected = {
        {"/home/alice", "Home", DriveKind::home},
        {"/", "File System", DriveKind::root},
        {"/media/user/USB STICK", "USB STICK", DriveKind::removable},
        {"/mnt/c", "c", DriveKind::network},
        {"/mnt/remote", "remote", DriveKind::network},
        {"/mnt/share", "share", DriveKind::network},
    };
    EXPECT_EQ(user_drives(kDesktopMounts, kAlice), expected);
}

TEST(MountTable, HomeAndRootComeWhateverTheTable)
{
    // An overlay elsewhere is no drive, but the root is offered for its path, whatever its type.
    EXPECT_EQ(user_drives("1 0 0:1 / / rw - overlay overlay rw\n", kAlice),
              (std::vector<Drive>{{"/home/alice", "Home", DriveKind::home}, {"/", "File System", DriveKind::root}}));
    // No home folder known, or one that is the root or spelt with a slash at the end.
    EXPECT_EQ(user_drives("", UserAccount{1000, "", ""}), (std::vector<Drive>{{"/", "File System", DriveKind::root}}));
    // A home folder that is the root adds no second entry for the same folder, and the one entry
    // keeps the root's name and kind.
    EXPECT_EQ(user_drives("", UserAccount{1000, "x", "/"}),
              (std::vector<Drive>{{"/", "File System", DriveKind::root}}));
    // The slash has to go because std::filesystem treats /home/x/ as having an empty last
    // component, so it compares unequal to /home/x.
    EXPECT_EQ(user_drives("", UserAccount{1000, "x", "/home/x/"}).front().folder, fs::path("/home/x"));
}

// Judges single mounts, with no table around them. The same type can end up anywhere: vfat is
// removable on /media/alice/STICK, fixed on /tmp/usb and no drive at all on /boot/efi.
TEST(MountTable, KindOfEachMountAsTheUserSeesIt)
{
    using enum DriveKind;
    // Root is also offered media mounted for others: /run/media/bob/STICK is a drive for this
    // account and none for alice.
    const UserAccount administrator{0, "root", "/root"};
    const struct {
        const char* point;
        const char* type;
        const char* source;
        // No value means that the mount is not offered as a drive.
        std::optional<DriveKind> kind;
        // Rows that name no user are judged for alice.
        const UserAccount* user = &kAlice;
    } cases[] = {
        // Removable media where desktops mount them, for this user only.
        {"/media/alice/STICK", "vfat", "/dev/sdb1", removable},
        {"/media/STICK", "exfat", "/dev/sdb1", removable},
        {"/run/media/alice/STICK", "vfat", "/dev/sdb1", removable},
        {"/run/media/alice/DVD", "iso9660", "/dev/sr0", optical},
        {"/run/media/bob/STICK", "vfat", "/dev/sdb1", std::nullopt},
        {"/run/media/alicebob/STICK", "vfat", "/dev/sdb1", std::nullopt},
        {"/run/media/alice", "vfat", "/dev/sdb1", std::nullopt},
        {"/run/media/bob/STICK", "vfat", "/dev/sdb1", removable, &administrator},
        {"/run/media/bob", "vfat", "/dev/sdb1", std::nullopt, &administrator},
        // Storage pools and devices wherever a user may browse.
        {"/tank/photos", "zfs", "tank/photos", fixed},
        {"/home/alice/data", "zfs", "rpool/USERDATA/alice/data", fixed},
        {"/data", "btrfs", "/dev/sda3", fixed},
        {"/mnt/pool", "bcachefs", "/dev/sda:/dev/sdb", fixed},
        {"/mnt/windows", "fuseblk", "/dev/nvme0n1p3", fixed},
        {"/mnt/image", "squashfs", "/dev/loop3", fixed},
        {"/mnt/encfs", "fuse.encfs", "encfs", fixed},
        {"/mnt/nas", "nfs", "nas:/volume1", network},
        {"/mnt/smb", "cifs", "//server/share", network},
        {"/home/alice/cloud", "fuse.rclone", "drive:", network},
        // Pseudo file systems, and triggers that are no file system yet.
        {"/mnt/ram", "tmpfs", "tmpfs", std::nullopt},
        {"/mnt/chroot/proc", "proc", "proc", std::nullopt},
        {"/mnt/merged", "overlay", "overlay", std::nullopt},
        {"/mnt/nas", "autofs", "systemd-1", std::nullopt},
        // The system's own mounts, even of real file systems.
        {"/boot/efi", "vfat", "/dev/sda1", std::nullopt},
        {"/var", "zfs", "rpool/ROOT/ubuntu/var", std::nullopt},
        {"/var/lib/docker", "btrfs", "/dev/sda2", std::nullopt},
        {"/usr/local", "zfs", "rpool/ROOT/ubuntu/usr/local", std::nullopt},
        {"/home", "ext4", "/dev/sda4", std::nullopt},
        {"/root", "zfs", "rpool/USERDATA/root", std::nullopt},
        {"/tmp", "ext4", "/dev/sda5", std::nullopt},
        {"/run/user/1000/gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse", std::nullopt},
        {"/snap/core/1", "squashfs", "/dev/loop0", std::nullopt},
        {"/nix/store", "ext4", "/dev/sda2", std::nullopt},
        {"/etc/hosts", "ext4", "/dev/sda2", std::nullopt},
        {"/.snapshots", "btrfs", "/dev/sda2", std::nullopt},
        {"/home/alice/.cache/doc", "fuse.portal", "portal", std::nullopt},
        // Below the system's folders is the user's again.
        {"/tmp/usb", "vfat", "/dev/sdc1", fixed},
        {"/srv/share", "xfs", "/dev/sdd1", fixed},
        {"/homework", "ext4", "/dev/sde1", fixed},
    };
    // The message names the user as well as the path and type, since /run/media/bob/STICK appears
    // twice with different answers.
    for (const auto& c : cases)
        EXPECT_EQ(user_mount_kind(MountEntry{c.point, c.type, c.source}, *c.user), c.kind)
            << c.point << " " << c.type << " for " << c.user->name;
}

TEST(MountTable, ATopmostMountCountsAndTheHomeFolderComesOnce)
{
    // The later mount on a folder hides the earlier one, so only the top one is judged. On /mnt/a
    // tmpfs covers ext4 and nothing is offered; on /mnt/b ext4 covers tmpfs and is offered. The
    // zfs mount on /home/alice would be a drive of its own, but that folder is already listed as
    // Home.
    const auto drives = user_drives("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                    "2 1 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n"
                                    "3 2 0:9 / /mnt/a rw - tmpfs tmpfs rw\n"
                                    "4 1 0:9 / /mnt/b rw - tmpfs tmpfs rw\n"
                                    "5 4 8:3 / /mnt/b rw - ext4 /dev/sda3 rw\n"
                                    "6 1 0:4 / /home/alice rw - zfs rpool/USERDATA/alice rw\n",
                                    kAlice);
    EXPECT_EQ(drives, (std::vector<Drive>{{"/home/alice", "Home", DriveKind::home},
                                          {"/", "File System", DriveKind::root},
                                          {"/mnt/b", "b", DriveKind::fixed}}));
}

TEST(MountTable, DrivesOfOneNameShowTheirParentFolders)
{
    // Labels are compared as shown, not as folder names: /mnt/Home clashes with the label of
    // /home/alice, and the folder in /srv with the label of the root. Where two labels match, the
    // parent folder is added in brackets. /mnt/stick has no twin and stays bare.
    const auto drives = user_drives("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                    "2 1 8:17 / /media/alice/STICK rw - vfat /dev/sdb1 rw\n"
                                    "3 1 8:33 / /mnt/STICK rw - vfat /dev/sdc1 rw\n"
                                    "4 1 8:49 / /mnt/stick rw - vfat /dev/sdd1 rw\n"
                                    "5 1 8:65 / /mnt/Home rw - ext4 /dev/sde1 rw\n"
                                    "6 1 8:81 / /srv/File\\040System rw - ext4 /dev/sdf1 rw\n",
                                    kAlice);
    // Names differing in case differ; the home folder and the root keep their names.
    EXPECT_EQ(drives, (std::vector<Drive>{{"/home/alice", "Home", DriveKind::home},
                                          {"/", "File System", DriveKind::root},
                                          {"/media/alice/STICK", "STICK (/media/alice)", DriveKind::removable},
                                          {"/mnt/Home", "Home (/mnt)", DriveKind::fixed},
                                          {"/mnt/STICK", "STICK (/mnt)", DriveKind::fixed},
                                          {"/mnt/stick", "stick", DriveKind::fixed},
                                          {"/srv/File System", "File System (/srv)", DriveKind::fixed}}));
}

// The kernel writes tab, newline, backslash and space in a path as a backslash and three octal
// digits, since the raw characters would break up fields and lines. The first path also ends in an
// escape, so the last possible position must be undone too and the result ends in a space.
TEST(MountTable, UnescapesEveryOctalCharacter)
{
    const auto entries = parse_mountinfo("1 0 8:1 / /a\\011b\\012c\\134d\\040 rw - ext4 /dev/x rw\n"
                                         "2 0 8:1 / /e\\04 rw - ext4 /dev/x rw\n");
    ASSERT_EQ(entries.size(), 2u);
    // Comparing native() checks the exact text, where path equality goes by components and would
    // pass over a doubled slash.
    EXPECT_EQ(entries[0].mount_point.native(), "/a\tb\nc\\d ");
    EXPECT_EQ(entries[1].mount_point.native(), "/e\\04");  // too short to be an escape
}

// The result is the index of the drive whose components all lead the folder's, the longest if
// several do. Dots are resolved first: /home/user/usb/../x is /home/user/x, which drive 2 no
// longer holds, so the answer is 1. A drive spelt /mnt/ holds /mnt itself as well.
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
    // With no drive leading to the folder the result is the size of the list, here 1, so it must
    // be checked before it is used as an index.
    EXPECT_EQ(mount_holding({"/home"}, "/etc"), 1u);
}

TEST(MountTable, ReadsThisProcessesTableAgainAfterEachChange)
{
    const MountTable table;
    ASSERT_GE(table.descriptor(), 0);
    // Both reads of the one object must give the whole table, so the second has to begin at the
    // start again and not where the first ended.
    for (int i = 0; i < 2; ++i) {
        const auto text = table.read();
        ASSERT_TRUE(text.ok()) << text.failure().reason;
        // The root within the file system and the mount point are neighbouring fields, so this
        // text finds the line of the mount on /.
        EXPECT_NE(text.value().find(" / / "), std::string::npos) << text.value();
    }
    // A table that can't be opened does not throw: the object exists with descriptor -1, and each
    // read gives a failure.
    const MountTable missing("/proc/self/no-such-table");
    EXPECT_EQ(missing.descriptor(), -1);
    EXPECT_FALSE(missing.read().ok());
}

// The steps return a text that names the first problem, or an empty one if all went well, and the
// assertions on it follow outside the callback.
TEST(MountTable, PollReportsEachMountAndUnmountOnce)
{
    const TempFolder temp;
    const fs::path point = temp / "point";
    fs::create_directory(point);
    const std::string problem = as_root_in_own_mounts([&]() -> std::string {
        // The table has to be opened in here, as an open mountinfo stays tied to the mount
        // namespace of the process that opened it. One opened outside would not show the mounts
        // made below.
        const MountTable table;
        // The kernel raises POLLPRI with POLLERR if the mounts have changed since the descriptor
        // was opened or last polled. The poll itself uses up the report, so each call answers for
        // the time since the one before. The timeout of 0 keeps it from waiting.
        const auto reported = [&] {
            pollfd watch{table.descriptor(), POLLPRI, 0};
            return ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLPRI) && (watch.revents & POLLERR);
        };
        if (reported())
            return "a change reported before any";
        // A bind mount needs neither a device nor a file system type, so the temporary folder can
        // simply be mounted on its own subfolder. If even that fails, the test is skipped.
        if (::mount(temp.path().c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "skip";
        if (!reported())
            return "mount not reported";
        // Asked before the table is read, so the first poll alone must have cleared the report.
        if (reported())
            return "mount reported twice";
        const auto after_mount = table.read();
        // The spaces on both sides match a whole field, not a longer path that begins the same
        // way. This relies on a temporary path without characters that mountinfo escapes.
        if (!after_mount.ok() || after_mount.value().find(" " + point.native() + " ") == std::string::npos)
            return "the new mount is not in the table";
        if (::umount(point.c_str()) != 0)
            return "umount failed";
        if (!reported())
            return "unmount not reported";
        const auto after_unmount = table.read();
        if (!after_unmount.ok() || after_unmount.value().find(" " + point.native() + " ") != std::string::npos)
            return "the mount is still in the table";
        return "";
    });
    if (problem == "skip")
        GTEST_SKIP() << "no permission to mount here (needs root and a mount namespace of its own)";
    EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace porlak
