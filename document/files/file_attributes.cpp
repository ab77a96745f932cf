#include "files/file_attributes.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace porlak {
namespace {

constexpr const char* kAccessList = "system.posix_acl_access";
// The kernel's limits for one value and for the list of names (XATTR_SIZE_MAX,
// XATTR_LIST_MAX), so one call always fits.
constexpr std::size_t kAttributeMax = 65536;

// The names of a file's extended attributes: none where its file system has none.
int attribute_names(int fd, std::vector<std::string>& names)
{
    std::string list(kAttributeMax, '\0');
    ssize_t length = ::flistxattr(fd, list.data(), list.size());
    if (length < 0)
        return errno == ENOTSUP ? 0 : errno;
    for (std::size_t at = 0; at < std::size_t(length);) {
        names.emplace_back(list.c_str() + at);
        at += names.back().size() + 1;
    }
    return 0;
}

}  // namespace

int copy_attributes(int old_fd, const struct stat& old_stat, int new_fd)
{
    // The owner's bits alone until the access list is in place: with a list, the
    // group bits stand for its mask, not for the owning group's rights.
    if (::fchmod(new_fd, old_stat.st_mode & S_IRWXU) != 0)
        return errno;
    struct stat new_stat;
    if (::fstat(new_fd, &new_stat) != 0)
        return errno;
    if ((new_stat.st_uid != old_stat.st_uid || new_stat.st_gid != old_stat.st_gid) &&
        ::fchown(new_fd, old_stat.st_uid, old_stat.st_gid) != 0)
        return errno;

    std::vector<std::string> names;
    if (int error = attribute_names(old_fd, names))
        return error;
    bool has_access_list = false;
    std::string value(kAttributeMax, '\0');
    for (const std::string& name : names) {
        ssize_t size = ::fgetxattr(old_fd, name.c_str(), value.data(), value.size());
        if (size < 0) {
            if (errno == ENODATA)
                continue;  // removed since it was listed
            return errno;
        }
        if (::fsetxattr(new_fd, name.c_str(), value.data(), std::size_t(size), 0) != 0)
            return errno;
        has_access_list = has_access_list || name == kAccessList;
    }
    // A list the new file took from its folder's default list, which the old file lacks,
    // would give its named users rights once the group bits below become its mask.
    if (!has_access_list && ::fremovexattr(new_fd, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP)
        return errno;
    // Last, as a change of owner clears the set-user-ID and set-group-ID bits. With an
    // access list the group bits are its mask, the same on both files.
    if (::fchmod(new_fd, old_stat.st_mode & 07777) != 0)
        return errno;
    return 0;
}

}  // namespace porlak
