/*
 * Moves bytes between open files at explicit offsets, so the descriptors' own positions neither
 * matter nor change. The loops go on after short transfers and interrupted calls, and treat a
 * transfer of zero bytes as EIO. copy_bytes turns to the buffered loop, which writes through
 * write_all, when the kernel can't copy between the two files.
 */
#include "files/file_writes.h"

#include "files/file_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace porlak {
namespace {

constexpr std::size_t kMaxChunk = std::size_t(1) << 30;
constexpr std::size_t kCopyBuffer = std::size_t(1) << 20;

// The copy through a buffer, for file systems and kernels that can't copy between
// these two files.
int copy_by_reading(int from, int to, off_t size)
{
    std::unique_ptr<char[]> buffer(new char[kCopyBuffer]);
    // A file of 2.5 MiB takes reads of 1, 1 and 0.5 MiB when none comes up short.
    for (off_t done = 0; done < size;) {
        ssize_t got = ::pread(from, buffer.get(), std::size_t(std::min<off_t>(size - done, kCopyBuffer)), done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return EIO;
        if (int error = write_all(to, std::string_view(buffer.get(), std::size_t(got)), done))
            return error;
        done += got;
    }
    return 0;
}

}  // namespace

int write_all(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        ssize_t written = ::pwrite(fd, bytes.data(), std::min(bytes.size(), kMaxChunk), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        bytes.remove_prefix(std::size_t(written));
        offset += written;
    }
    return 0;
}

int copy_bytes(int from, int to, off_t size)
{
    for (off_t done = 0; done < size;) {
        loff_t in = done, out = done;
        ssize_t copied = ::copy_file_range(from, &in, to, &out, std::size_t(size - done), 0);
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            // Only before the first byte is copied; the same errors later end the copy, with what
            // was written left in place.
            if (done == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                return copy_by_reading(from, to, size);
            return errno;
        }
        if (copied == 0)
            return EIO;
        done += copied;
    }
    return 0;
}

int sync_folder(int folder, int fd_inside)
{
    FileDescriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == EACCES)
            return ::syncfs(fd_inside) == 0 ? 0 : errno;
        return errno;
    }
    // EINVAL is what fsync gives for a descriptor that can't be synchronized, so a folder on such
    // a file system passes without error.
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

}  // namespace porlak
