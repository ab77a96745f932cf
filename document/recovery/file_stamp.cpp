/*
 * Sums up a file's present state from one stat call, by path or open descriptor, for comparing
 * without reading its content.
 */
#include "recovery/file_stamp.h"

#include <sys/stat.h>

namespace porlak {

namespace {

FileStamp stamp_from(const struct stat& st)
{
    // Must follow the order of FileStamp's fields; they share one type, so a swap would still
    // compile.
    return {std::int64_t(st.st_dev), std::int64_t(st.st_ino), std::int64_t(st.st_size), std::int64_t(st.st_mtim.tv_sec),
            std::int64_t(st.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileStamp> stamp_of(const std::filesystem::path& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return stamp_from(st);
}

std::optional<FileStamp> stamp_of(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return stamp_from(st);
}

}  // namespace porlak
