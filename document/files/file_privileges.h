#pragma once

#include "failure.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace porlak {

// What the kernel takes from a file when it is written, unless the writer may keep it:
// the set-user-ID and set-group-ID bits and the file capabilities. A write in place
// notes them first and puts them back after.
class FilePrivileges {
public:
    // Notes what the open file fd has, stat being its state. Fails, naming the file as
    // path, when the user could not put them back after writing.
    Status take(const std::filesystem::path& path, int fd, const struct stat& stat);
    // Puts them back after a write. 0 on success, else the errno.
    int put_back(int fd) const;

private:
    mode_t mode_ = 0;
    std::string capabilities_;  // the value of security.capability; empty for none
};

}  // namespace porlak
