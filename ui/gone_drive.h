#pragma once

#include "browse/mount_table.h"

#include <filesystem>
#include <vector>

namespace porlak {

// Where the browser goes when the drive under its folder goes away (a stick pulled, a
// share dropped): the folders above that drive's mount point, nearest first and the root
// last, without those inside another drive that went too (a drive mounted inside one
// goes with it, and what is left at the outer one's mount point is the empty folder it
// was mounted on). Empty when the drive holding the folder is still among the drives.
std::vector<std::filesystem::path> folders_above_gone_drive(const std::vector<Drive>& before,
                                                            const std::vector<Drive>& after,
                                                            const std::filesystem::path& folder);

}  // namespace porlak
