#pragma once

#include <chrono>

namespace porlak {

// An exclusive lock on a whole open file while the object lives: an open-file-
// description lock, which other descriptions of the file respect, other porlak
// windows and programs' POSIX record locks alike. Two writes in place of one file
// then come one after the other instead of mixing their bytes.
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Waits up to wait for the lock on fd. 0 once held, or on a file system that has
    // no locks; EWOULDBLOCK when another held it all that time; else the errno.
    int acquire(int fd, std::chrono::milliseconds wait);

private:
    int fd_ = -1;
};

}  // namespace porlak
