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

// Replaces the file's content with bytes, crash-safely where it can: a temporary file
// beside it, flushed, renamed over it, the folder flushed. Symbolic links are written
// through; a file with several hard links, or in a folder that takes no new file, is
// written in place. A file the user may not write fails before anything is written;
// after any failure the old file is intact and no temporary file is left.
Status write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace porlak
