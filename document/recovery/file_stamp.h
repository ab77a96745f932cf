#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace porlak {

// What tells one state of a file from another without reading it: which file it is, its
// size and when it last changed.
struct FileStamp {
    std::int64_t device = 0, inode = 0, size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The file's stamp now, following links; none when it can't be read.
std::optional<FileStamp> stamp_of(const std::filesystem::path& path);
std::optional<FileStamp> stamp_of(int fd);

}  // namespace porlak
