#include "files/text_file.h"

#include "codec/file_name_text.h"
#include "files/file_attributes.h"
#include "files/file_descriptor.h"
#include "files/file_place.h"
#include "files/file_writes.h"
#include "files/in_place_write.h"
#include "files/inode_flags.h"
#include "files/temporary_file.h"
#include "work_threads.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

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
Status write_new_file(const fs::path& path, const FilePlace& place, const ByteSource& bytes, const FileOrigin* origin)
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
    int error = bytes.write(fd.get(), 0, bytes.size());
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
                                const ByteSource& bytes)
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
    if (int error = bytes.write(fd, 0, bytes.size()))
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

// Reads the first `size` bytes of the file into data, a big file in parts on a few
// threads at once: copying from the page cache into fresh memory is bound by the page
// faults, which one core can't keep up with. Returns how many bytes from the start were
// read without a gap; the caller reads on from there, as after a short read.
std::size_t read_in_parts(int fd, char* data, std::size_t size)
{
    auto read_part = [&](std::size_t from, std::size_t to) {
        while (from < to) {
            ssize_t got = ::pread(fd, data + from, std::min(to - from, kMaxChunk), off_t(from));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            from += std::size_t(got);
        }
        return from;
    };
    const unsigned threads = memory_bound_threads(size);
    if (threads <= 1)
        return read_part(0, size);
    std::vector<std::size_t> reached(threads);
    run_chunks(0, threads, threads,
               [&](std::size_t t, unsigned) { reached[t] = read_part(t * size / threads, (t + 1) * size / threads); });
    for (std::size_t t = 0; t < threads; ++t)
        if (reached[t] < (t + 1) * size / threads)
            return reached[t];
    return size;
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

    // The size is a hint: the file may grow or shrink while it is read. The room is not
    // filled first: only what is read is touched, once.
    std::string bytes;
    std::size_t room = std::size_t(st.st_size) + 1;
    std::size_t filled = 0;
    bool ended_early = false;
    int error = 0;
    while (true) {
        if (filled == room) {
            if (room > capacity)
                return system_failure(path, EFBIG);
            room = std::size_t(std::min<std::uintmax_t>(room * 2, capacity + 1));
        }
        bool at_end = false;
        // The room asked for, not the size given, which may be all the string's capacity.
        bytes.resize_and_overwrite(room, [&](char* data, std::size_t) {
            if (filled == 0)
                filled = read_in_parts(fd.get(), data, std::min(std::size_t(st.st_size), room));
            while (filled < room) {
                ssize_t got = ::pread(fd.get(), data + filled, std::min(room - filled, kMaxChunk), off_t(filled));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    error = errno;
                at_end = got <= 0;
                if (at_end)
                    break;
                filled += std::size_t(got);
            }
            return filled;
        });
        if (error)
            return system_failure(path, error);
        if (!at_end)
            continue;
        // A file cut meanwhile ends where it now ends; one whose size says more ended
        // early, which a network file system may do once.
        if (::fstat(fd.get(), &st) != 0)
            return system_failure(path, errno);
        if (std::uintmax_t(st.st_size) <= filled)
            break;
        if (ended_early)
            return system_failure(path, EIO);
        ended_early = true;
    }
    if (filled > capacity)
        return system_failure(path, EFBIG);
    return bytes;
}

Status write_file(const fs::path& path, const ByteSource& bytes, const FileOrigin* origin)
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

Status write_file(const fs::path& path, std::string_view bytes, const FileOrigin* origin)
{
    return write_file(path, HeldBytes(bytes), origin);
}

int HeldBytes::write(int fd, std::uint64_t from, std::uint64_t to) const
{
    return write_all(fd, bytes_.substr(std::size_t(from), std::size_t(to - from)), off_t(from));
}

}  // namespace porlak
