#pragma once

namespace porlak {

// Gives a new file the inode flags a user sets with chattr on the old one (no
// compression, no copy on write, synchronous updates, no access times and the like),
// before its bytes are written, as some take effect only on an empty file. 0 on
// success or where the file system has no such flags, else the errno: the new file is
// then no faithful copy of the old one.
int copy_inode_flags(int old_fd, int new_fd);

}  // namespace porlak
