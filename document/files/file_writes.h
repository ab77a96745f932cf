#pragma once

#include <string_view>
#include <sys/types.h>

namespace porlak {

// Writes all of bytes at offset. 0 on success, else the errno; a write that takes no
// byte is an I/O error, as it would never end.
int write_all(int fd, std::string_view bytes, off_t offset);

// Copies the first size bytes of one open file over the start of another; in the
// kernel where it can (shared extents on file systems that have them). 0 on success,
// else the errno: EIO when the first file ends sooner (a short read of a network or
// FUSE file system, or a file cut meanwhile).
int copy_bytes(int from, int to, off_t size);

// Flushes the open folder (an O_PATH descriptor will do) so that a new name in it
// survives a crash. A folder that may be written but not read can't be opened for
// that: then the whole file system that holds fd_inside, an open file in that folder,
// is flushed instead. 0 or the errno.
int sync_folder(int folder, int fd_inside);

}  // namespace porlak
