#pragma once

#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>

namespace porlak {

// The file system a file was read from. A save checks it so that a file gone with its
// drive (a stick pulled, a share whose mount dropped) is not made anew in the empty
// folder the drive was mounted on.
struct FileOrigin {
    dev_t device = 0;
    std::filesystem::path drive;  // the folder the file system is mounted on, for messages
};

// The origin of the open file fd, stat being its state.
FileOrigin origin_of(int fd, const struct stat& stat);

}  // namespace porlak
