#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace porlak::testing {

// Mounts a new, empty file system of size bytes at mount_point: "tmpfs", or "ext2" on
// a loop device over an image file beside the mount point. For a check run by
// as_root_in_own_mounts, whose mounts end with it. Empty on success; "skip: " and why
// when the machine allows no such mount; otherwise what went wrong.
std::string mount_scratch(const std::filesystem::path& mount_point, const std::string& type, std::size_t size);

// Whether a check's result asks the test to skip.
inline bool is_skip(const std::string& problem)
{
    return problem.rfind("skip", 0) == 0;
}

}  // namespace porlak::testing
