#pragma once

#include "failure.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace porlak {

// Reads a regular file whole. Anything else under the name (a folder, FIFO, device or
// socket) fails at once without blocking, and so does a file larger than capacity.
Result<std::string> read_file(const std::filesystem::path& path, std::uintmax_t capacity);

// Replaces the file's content with bytes, crash-safely: a temporary file beside it,
// given the old file's owner, group, permissions and extended attributes (access list
// and security label included), flushed, renamed over it, the folder flushed; after
// any failure or crash the file holds its old bytes or its new ones. Symbolic links
// are written through. Where a rename would change the file in another way (several
// hard links, an owner or attribute the temporary file can't get, a folder that takes
// no new file, a file mounted over its name), the file is written in place after a
// flushed backup of its old bytes (see BackupFile): after a failure or crash it holds
// its old bytes or its new ones, or the old bytes are in the backup, which a failure
// names. A file the user may not write, or that has no write bit for anyone, fails
// before anything is written. No temporary file is left after a failure.
Status write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace porlak
