#include "files/text_file.h"

#include "files/file_attributes.h"
#include "files/file_descriptor.h"
#include "files/file_writes.h"
#include "files/in_place_write.h"
#include "files/temporary_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkDepth = 40;
constexpr std::size_t kMaxChunk = std::size_t(1) << 30;

Failure not_regular(const fs::path& path, const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return system_failure(path, EISDIR);
    return Failure{path, "Not a regular file"};
}

// The file a symbolic link chain ends in; the path itself when it is no link. A
// dangling link yields the missing target, which a save then creates.
Result<fs::path> resolve_links(const fs::path& path)
{
    fs::path current = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            return system_failure(path, errno);
        target.resize(std::size_t(length));
        fs::path next(target);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return system_failure(path, ELOOP);
}

// A new file has no old content to keep: it is created under its name and removed
// again when the write fails.
Status write_new_file(const fs::path& path, const fs::path& target, std::string_view bytes)
{
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd.valid())
        return system_failure(path, errno);
    int error = write_all(fd.get(), bytes, 0);
    if (!error && ::fsync(fd.get()) != 0)
        error = errno;
    if (!error)
        error = sync_folder(folder_of(target), fd.get());
    if (!error && fd.reset() != 0)
        error = errno;
    if (error) {
        ::unlink(target.c_str());
        return system_failure(path, error);
    }
    return {};
}

enum class Outcome { written, use_in_place };

// The crash-safe way: a temporary file beside the target, given the old file's owner,
// permissions and attributes, renamed over it. Reports use_in_place, with nothing left
// behind, when the folder takes no new file, the temporary file can't be made a
// faithful copy of the old one (an owner the user can't give, an attribute that can't
// be set), or the rename is refused as busy (a file mounted over the name).
Result<Outcome> write_by_rename(const fs::path& path, const fs::path& target, int old_fd, const struct stat& st,
                                std::string_view bytes)
{
    const fs::path folder = folder_of(target);
    TemporaryFile temporary;
    if (int error = temporary.create(folder)) {
        if (error == EACCES || error == EPERM || error == EROFS)
            return Outcome::use_in_place;
        return system_failure(path, error);
    }
    const int fd = temporary.fd();
    if (int error = write_all(fd, bytes, 0))
        return system_failure(path, error);
    if (copy_attributes(old_fd, st, fd) != 0)
        return Outcome::use_in_place;
    if (::fsync(fd) != 0)
        return system_failure(path, errno);
    if (int error = temporary.replace(target)) {
        if (error == EBUSY)
            return Outcome::use_in_place;
        return system_failure(path, error);
    }
    if (int error = sync_folder(folder, old_fd))
        return system_failure(path, error);
    return Outcome::written;
}

}  // namespace

Result<std::string> read_file(const fs::path& path, std::uintmax_t capacity)
{
    // Non-blocking, so a FIFO or device under the name can't hang the open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return system_failure(path, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return system_failure(path, errno);
    if (!S_ISREG(st.st_mode))
        return not_regular(path, st);
    if (std::uintmax_t(st.st_size) > capacity)
        return system_failure(path, EFBIG);

    // The size is a hint: the file may grow or shrink while it is read.
    std::string bytes(std::size_t(st.st_size) + 1, '\0');
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (bytes.size() > capacity)
                return system_failure(path, EFBIG);
            bytes.resize(std::min<std::uintmax_t>(bytes.size() * 2, capacity + 1));
        }
        ssize_t got = ::read(fd.get(), bytes.data() + filled, std::min(bytes.size() - filled, kMaxChunk));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return system_failure(path, errno);
        }
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    if (filled > capacity)
        return system_failure(path, EFBIG);
    bytes.resize(filled);
    return bytes;
}

Status write_file(const fs::path& path, std::string_view bytes)
{
    if (path.empty())
        return Failure{path, "No file to save to"};
    Result<fs::path> resolved = resolve_links(path);
    if (!resolved.ok())
        return resolved.failure();
    const fs::path& target = resolved.value();

    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return system_failure(path, errno);
        return write_new_file(path, target, bytes);
    }
    if (!S_ISREG(st.st_mode))
        return not_regular(path, st);
    // A file that nobody may write is read-only for root as well.
    if ((st.st_mode & 0222) == 0)
        return system_failure(path, EACCES);

    // Opening for writing proves the user may write the file before anything is
    // written; reading too serves the backup of an in-place write.
    FileDescriptor fd(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid() && errno == EACCES)
        fd = FileDescriptor(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return system_failure(path, errno);
    if (::fstat(fd.get(), &st) != 0)
        return system_failure(path, errno);
    if (!S_ISREG(st.st_mode))
        return not_regular(path, st);

    if (st.st_nlink == 1) {
        Result<Outcome> outcome = write_by_rename(path, target, fd.get(), st, bytes);
        if (!outcome.ok())
            return outcome.failure();
        if (outcome.value() == Outcome::written)
            return {};
    }
    return write_in_place(path, target, fd.get(), st, bytes);
}

}  // namespace porlak
