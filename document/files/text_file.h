#pragma once

#include "failure.h"
#include "files/byte_source.h"
#include "files/file_origin.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace porlak {

// Reads a regular file whole. Anything else under the name (a folder, FIFO, device or
// socket) fails at once without blocking, and a file larger than capacity with EFBIG. A
// read that ends before the file's size, twice, is an I/O error: a network or FUSE
// file system that gave up early. Where origin is given, it tells which file system
// the file was read from.
Result<std::string> read_file(const std::filesystem::path& path, std::uintmax_t capacity, FileOrigin* origin = nullptr);

// Replaces the file's content with bytes, crash-safely: a temporary file beside it,
// given the old file's owner, group, permissions, inode flags and extended attributes
// (access list and security label included; an ordinary user can't see trusted.*
// attributes, so those are not kept when one saves), flushed, renamed over it, the
// folder flushed; after any failure or crash the file holds its old bytes or its new
// ones. Symbolic links are written through, but for those the kernel refuses to follow
// in shared folders (see find_place). Where a rename would change the file in another
// way (several hard links, an owner, flag or attribute the temporary file can't get, a
// folder that takes no new file, a file mounted over its name), the file is written in
// place (see write_in_place). A file the user may not write, or that has no write bit
// for anyone, fails before anything is written. A missing file is made anew, but not
// on another file system than origin's, when given: the drive it was read from is gone.
// No temporary file is left after a failure.
Status write_file(const std::filesystem::path& path, std::string_view bytes, const FileOrigin* origin = nullptr);
// The same for bytes made as they are written.
Status write_file(const std::filesystem::path& path, const ByteSource& bytes, const FileOrigin* origin = nullptr);

}  // namespace porlak
