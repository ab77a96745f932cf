#pragma once

#include "failure.h"
#include "files/file_descriptor.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace porlak {

// One line of the kernel's mount table (/proc/self/mountinfo).
struct MountEntry {
    std::filesystem::path mount_point;
    std::string type;
    std::string source;
};

// The lines of a mountinfo text; malformed lines are skipped. The kernel's octal
// escapes in mount points (\040 for a space and the like) are undone.
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// The account the drives are offered to.
struct UserAccount {
    uid_t uid = 0;
    std::string name;
    std::filesystem::path home;
};

// This process's user as the system's user database knows it; the name and the home
// folder are empty when it has no entry.
UserAccount current_user();

enum class DriveKind { home, root, removable, optical, network, fixed };

// A place the drive box offers: where it is entered, the name the user knows it by
// (bytes, as the mount point spells it) and what kind of place it is.
struct Drive {
    std::filesystem::path folder;
    std::string name;
    DriveKind kind = DriveKind::fixed;

    bool operator==(const Drive&) const = default;
};

// What kind of place the mount is when a user would pick it to browse: removable media
// mounted in /media or in the user's folder of /run/media, network shares, and the
// other file systems on devices or in storage pools (ZFS, btrfs); nullopt for pseudo
// file systems, the system's own mounts (in /proc, /sys, /dev, /run, /usr, /var and
// the like, or at /home or /tmp themselves) and mounts on a hidden path.
std::optional<DriveKind> user_mount_kind(const MountEntry& entry, const UserAccount& user);

// The drives for the user, read from a mountinfo text without touching any mount:
// the home folder ("Home"), the root ("File System"), then each other mount a user
// would pick, by its folder, named by the last part of its path, with the parent folder
// after it ("STICK (/mnt)") when another drive has the same name. A mount point
// mounted over counts by its topmost mount; the home folder, when a mount point,
// comes once.
std::vector<Drive> user_drives(std::string_view mountinfo, const UserAccount& user);

// This process's mount table, open for as long as the object lives. The kernel
// reports every mount and unmount to poll() on its descriptor as POLLPRI and POLLERR.
class MountTable {
public:
    explicit MountTable(std::filesystem::path path = "/proc/self/mountinfo");

    // -1 when the table could not be opened.
    int descriptor() const { return fd_.get(); }
    // The whole table as it is now.
    Result<std::string> read() const;

private:
    std::filesystem::path path_;
    FileDescriptor fd_;
};

// The index of the folder among the drives' folders that holds the absolute folder:
// the longest one that is a leading part of it. The root, when it is in the list,
// holds everything; drives.size() when none does.
std::size_t mount_holding(const std::vector<std::filesystem::path>& drives, const std::filesystem::path& folder);

}  // namespace porlak
