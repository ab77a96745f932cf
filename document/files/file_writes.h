#pragma once

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace porlak {

// The folder that holds a file, "." for a bare name.
std::filesystem::path folder_of(const std::filesystem::path& file);

// Writes all of bytes at offset. 0 on success, else the errno.
int write_all(int fd, std::string_view bytes, off_t offset);

// Copies the first size bytes of one open file over the start of another, fewer
// when the first ends sooner; in the kernel where it can (shared extents on file
// systems that have them). 0 on success, else the errno.
int copy_bytes(int from, int to, off_t size);

// Flushes a folder so that a new name in it survives a crash. A folder that may be
// written but not read can't be opened for that: then the whole file system that
// holds fd_inside, an open file in that folder, is flushed instead. 0 or the errno.
int sync_folder(const std::filesystem::path& folder, int fd_inside);

}  // namespace porlak
