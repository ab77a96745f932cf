#pragma once

#include "failure.h"

#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace porlak {

// Writes bytes over the open file fd in place, for a save that can't replace the file:
// file is where fd lies, stat its state, path the name the user saved to. The old
// bytes are copied to a BackupFile first. Whatever happens then (a full disk, a quota,
// an I/O error, a crash), the file ends with its old bytes or its new ones, or the old
// bytes are in the backup, and a failure that leaves them only there names it.
Status write_in_place(const std::filesystem::path& path, const std::filesystem::path& file, int fd,
                      const struct stat& stat, std::string_view bytes);

}  // namespace porlak
