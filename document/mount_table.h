#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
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

// Whether a user would pick the mount to browse: the root, block devices, network and
// FUSE file systems; never a pseudo file system or anything under /proc, /sys, /dev
// or /run.
bool is_user_mount(const MountEntry& entry);

// The mount points a user would pick, the root first, the rest sorted, each once.
std::vector<std::filesystem::path> user_mount_points(std::string_view mountinfo);

// The user mount points of this process that are folders; at least the root, even
// when the mount table can't be read.
std::vector<std::filesystem::path> read_user_mount_points();

// The index of the mount point that holds the absolute folder: the longest one that
// is a leading part of it. The root, when it is in the list, holds everything;
// drives.size() when none does.
std::size_t mount_holding(const std::vector<std::filesystem::path>& drives,
                          const std::filesystem::path& folder);

}  // namespace porlak
