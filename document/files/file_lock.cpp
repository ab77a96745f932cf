#include "files/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <thread>

namespace porlak {
namespace {

constexpr std::chrono::milliseconds kRetry(20);

int set_lock(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;  // the whole file: start 0, length 0
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

}  // namespace

FileLock::~FileLock()
{
    if (fd_ >= 0)
        set_lock(fd_, F_UNLCK);
}

int FileLock::acquire(int fd, std::chrono::milliseconds wait)
{
    // Polled rather than waited on in the kernel, which only a signal could interrupt.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        int error = set_lock(fd, F_WRLCK);
        if (error == 0) {
            fd_ = fd;
            return 0;
        }
        // Network and FUSE file systems without locks: nothing to wait for.
        if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP)
            return 0;
        if (error != EAGAIN && error != EACCES && error != EINTR)
            return error;
        if (std::chrono::steady_clock::now() >= deadline)
            return EWOULDBLOCK;
        std::this_thread::sleep_for(kRetry);
    }
}

}  // namespace porlak
