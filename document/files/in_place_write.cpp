#include "files/in_place_write.h"

#include "codec/file_name_text.h"
#include "files/backup_file.h"
#include "files/file_lock.h"
#include "files/file_privileges.h"
#include "files/file_writes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kLockWait(3);

Failure kept_in_backup(const fs::path& path, int error, const BackupFile& backup)
{
    return Failure{path, std::string(std::strerror(error)) + "; the old text is kept in " +
                             file_name_utf8(backup.path().native())};
}

// Gives back the room reserved beyond the old end. Where that fails, only unused room
// stays allocated, which is no reason to fail the save's report differently.
void give_back_reserved(int fd, off_t old_size)
{
    std::ignore = ::ftruncate(fd, old_size);
}

// After the old bytes are back. Where even that fails, only a bit or a capability is
// lost beside the failure the save reports.
void put_back_after_restoring(const FilePrivileges& privileges, int fd)
{
    std::ignore = privileges.put_back(fd);
}

}  // namespace

Status write_in_place(const fs::path& path, const FilePlace& place, int fd, const ByteSource& bytes)
{
    const off_t new_size = off_t(bytes.size());
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(new_size) > limit.rlim_cur)
        return system_failure(path, EFBIG);
    // The backup needs the old bytes.
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR)
        return system_failure(path, EACCES);
    FileLock lock;
    if (int error = lock.acquire(fd, kLockWait)) {
        if (error == EWOULDBLOCK)
            return Failure{path, "the file is being saved by another program"};
        return system_failure(path, error);
    }
    // Taken under the lock: another program's write may have just ended.
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return system_failure(path, errno);
    const off_t old_size = st.st_size;
    FilePrivileges privileges;
    if (Status taken = privileges.take(path, fd, st); !taken.ok())
        return taken;
    // Where the file system can reserve space, a full disk fails here, before anything.
    if (new_size > old_size && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, old_size, new_size - old_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        int error = errno;
        give_back_reserved(fd, old_size);
        return system_failure(path, error);
    }

    BackupFile backup;
    if (int error = backup.create(fd, place.folder_fd.get(), place.folder, place.name)) {
        give_back_reserved(fd, old_size);
        return system_failure(path, error);
    }
    // The part beyond the old end first: a full disk or a quota then stops the save
    // before an old byte has changed.
    if (new_size > old_size) {
        if (int error = bytes.write(fd, std::uint64_t(old_size), std::uint64_t(new_size))) {
            if (::ftruncate(fd, old_size) != 0 || ::fsync(fd) != 0)
                return kept_in_backup(path, error, backup);
            put_back_after_restoring(privileges, fd);
            backup.remove();
            return system_failure(path, error);
        }
    }
    int error = bytes.write(fd, 0, std::uint64_t(std::min(old_size, new_size)));
    if (!error && ::ftruncate(fd, new_size) != 0)
        error = errno;
    if (!error)
        error = privileges.put_back(fd);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (error) {
        if (backup.restore(fd) != 0)
            return kept_in_backup(path, error, backup);
        put_back_after_restoring(privileges, fd);
        backup.remove();
        return system_failure(path, error);
    }
    backup.remove();
    return {};
}

}  // namespace porlak
