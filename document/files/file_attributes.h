#pragma once

#include <sys/stat.h>

namespace porlak {

// Gives a new file the owner, group, permission bits and every extended attribute
// (access list, security label, user and trusted attributes) of an old one, stat
// being the old file's. The steps come in an order that never grants anyone a right
// on the new file that the old one denies them, provided the new file starts with no
// rights but its owner's. Called once the new file's bytes are written, since a write
// clears the set-user-ID bits and file capabilities. 0 on success, else the errno of the step that failed; the
// new file is then no faithful copy and must not take the old one's place.
int copy_attributes(int old_fd, const struct stat& old_stat, int new_fd);

}  // namespace porlak
