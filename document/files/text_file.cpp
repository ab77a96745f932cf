#include "files/text_file.h"

#include "codec/file_name_text.h"
#include "files/file_attributes.h"
#include "files/file_descriptor.h"
#include "files/file_place.h"
#include "files/file_writes.h"
#include "files/in_place_write.h"
#include "files/inode_flags.h"
#include "files/temporary_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxChunk = std::size_t(1) << 30;

Failure not_regular(const fs::path& path, const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return system_failure(path, EISDIR);
    return Failure{path, "Not a regular file"};
}

// A new file has no old content to keep: it is created under its name and removed
// again when the write fails. Where the folder lies on another file system than the
// one the text came from, the drive that held the file is gone and the folder is the
// empty one it was mounted on: a file made there would hide under the drive when it
// comes back.
Status write_new_file(const fs::path& path, const FilePlace& place, std::string_view bytes, const FileOrigin* origin)
{
    const int folder = place.folder_fd.get();
    if (origin) {
        struct stat st;
        if (::fstat(folder, &st) != 0)
            return system_failure(path, errno);
        if (st.st_dev != origin->device)
            return Failure{path, "the drive it was loaded from, " + file_name_utf8(origin->drive.native()) +
                                     ", is no longer there"};
    }
    FileDescriptor fd(
        ::openat(folder, place.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd.valid())
        return system_failure(path, errno);
    int error = write_all(fd.get(), bytes, 0);
    if (!error && ::fsync(fd.get()) != 0)
        error = errno;
    if (!error)
        error = sync_folder(folder, fd.get());
    if (!error && fd.reset() != 0)
        error = errno;
    if (error) {
        ::unlinkat(folder, place.name.c_str(), 0);
        return system_failure(path, error);
    }
    return {};
}

enum class Outcome { written, use_in_place };

// The crash-safe way: a temporary file beside the target, given the old file's owner,
// permissions, flags and attributes, renamed over it. Reports use_in_place, with
// nothing left behind, when the folder takes no new file, the temporary file can't be
// made a faithful copy of the old one (an owner the user can't give, a flag or an
// attribute that can't be set), or the rename is refused as busy (a file mounted over
// the name).
Result<Outcome> write_by_rename(const fs::path& path, const FilePlace& place, int old_fd, const struct stat& st,
                                std::string_view bytes)
{
    TemporaryFile temporary;
    if (int error = temporary.create(place.folder_fd.get())) {
        if (error == EACCES || error == EPERM || error == EROFS)
            return Outcome::use_in_place;
        return system_failure(path, error);
    }
    const int fd = temporary.fd();
    if (copy_inode_flags(old_fd, fd) != 0)
        return Outcome::use_in_place;
    if (int error = write_all(fd, bytes, 0))
        return system_failure(path, error);
    if (copy_attributes(old_fd, st, fd) != 0)
        return Outcome::use_in_place;
    if (::fsync(fd) != 0)
        return system_failure(path, errno);
    if (int error = temporary.replace(place.name)) {
        if (error == EBUSY)
            return Outcome::use_in_place;
        return system_failure(path, error);
    }
    if (int error = sync_folder(place.folder_fd.get(), old_fd))
        return system_failure(path, error);
    return Outcome::written;
}

}  // namespace

Result<std::string> read_file(const fs::path& path, std::uintmax_t capacity, FileOrigin* origin)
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
    if (origin)
        *origin = origin_of(fd.get(), st);

    // The size is a hint: the file may grow or shrink while it is read.
    std::string bytes(std::size_t(st.st_size) + 1, '\0');
    std::size_t filled = 0;
    bool ended_early = false;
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
        if (got == 0) {
            // A file cut meanwhile ends where it now ends; one whose size says more ended
            // early, which a network file system may do once.
            if (::fstat(fd.get(), &st) != 0)
                return system_failure(path, errno);
            if (std::uintmax_t(st.st_size) <= filled)
                break;
            if (ended_early)
                return system_failure(path, EIO);
            ended_early = true;
            continue;
        }
        filled += std::size_t(got);
    }
    if (filled > capacity)
        return system_failure(path, EFBIG);
    bytes.resize(filled);
    return bytes;
}

Status write_file(const fs::path& path, std::string_view bytes, const FileOrigin* origin)
{
    if (path.empty())
        return Failure{path, "No file to save to"};
    Result<FilePlace> found = find_place(path);
    if (!found.ok())
        return found.failure();
    const FilePlace& place = found.value();
    const int folder = place.folder_fd.get();
    const char* name = place.name.c_str();

    struct stat st;
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return system_failure(path, errno);
        return write_new_file(path, place, bytes, origin);
    }
    if (!S_ISREG(st.st_mode))
        return not_regular(path, st);
    // A file that nobody may write is read-only for root as well.
    if ((st.st_mode & 0222) == 0)
        return system_failure(path, EACCES);

    // Opening for writing proves the user may write the file before anything is
    // written; reading too serves the backup of an in-place write. A link put in the
    // file's place since it was found is not followed.
    constexpr int kFlags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    FileDescriptor fd(::openat(folder, name, O_RDWR | kFlags));
    if (!fd.valid() && errno == EACCES)
        fd = FileDescriptor(::openat(folder, name, O_WRONLY | kFlags));
    if (!fd.valid())
        return system_failure(path, errno);
    if (::fstat(fd.get(), &st) != 0)
        return system_failure(path, errno);
    if (!S_ISREG(st.st_mode))
        return not_regular(path, st);

    if (st.st_nlink == 1) {
        Result<Outcome> outcome = write_by_rename(path, place, fd.get(), st, bytes);
        if (!outcome.ok())
            return outcome.failure();
        if (outcome.value() == Outcome::written)
            return {};
    }
    return write_in_place(path, place, fd.get(), bytes);
}

}  // namespace porlak
