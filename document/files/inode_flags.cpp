#include "files/inode_flags.h"

#include <cerrno>
#include <linux/fs.h>
#include <sys/ioctl.h>

namespace porlak {
namespace {

// What chattr sets on a file, but for immutable and append-only: a file with either
// could not have been opened for the save.
constexpr int kCopied = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                        FS_NOCOMP_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_DAX_FL | FS_PROJINHERIT_FL;

}  // namespace

int copy_inode_flags(int old_fd, int new_fd)
{
    int old_flags = 0;
    if (::ioctl(old_fd, FS_IOC_GETFLAGS, &old_flags) != 0)
        return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS ? 0 : errno;
    int new_flags = 0;
    if (::ioctl(new_fd, FS_IOC_GETFLAGS, &new_flags) != 0)
        return errno;
    const int wanted = (new_flags & ~kCopied) | (old_flags & kCopied);
    if (wanted != new_flags && ::ioctl(new_fd, FS_IOC_SETFLAGS, &wanted) != 0)
        return errno;
    return 0;
}

}  // namespace porlak
