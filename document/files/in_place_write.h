#pragma once

#include "failure.h"
#include "files/byte_source.h"
#include "files/file_place.h"

#include <filesystem>

namespace porlak {

// Writes bytes over the open file fd in place, for a save that can't replace the file:
// place is where fd lies, path the name the user saved to. The old bytes are copied to
// a BackupFile first. Whatever happens then (a full disk, a quota, an I/O error, a
// crash), the file ends with its old bytes or its new ones, or the old bytes are in
// the backup, and a failure that leaves them only there names it. The file is locked
// from the backup to the last flush, so another program's write in place waits or
// fails instead of mixing with this one; a save that can't get the lock within a few
// seconds fails before anything is written. The set-user-ID and set-group-ID bits and
// file capabilities that writing clears are put back, and a save that could not put
// them back is refused before anything is written.
Status write_in_place(const std::filesystem::path& path, const FilePlace& place, int fd, const ByteSource& bytes);

}  // namespace porlak
