#include "files/file_privileges.h"

#include <algorithm>
#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace porlak {
namespace {

constexpr const char* kCapabilities = "security.capability";
constexpr std::size_t kCapabilitiesMax = 256;  // room for any version of the value

bool in_group(gid_t group)
{
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(std::size_t(std::max(count, 0)));
    const int got = ::getgroups(int(groups.size()), groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

}  // namespace

Status FilePrivileges::take(const std::filesystem::path& path, int fd, const struct stat& st)
{
    mode_ = st.st_mode & 07777;
    // Only the owner may set the bits again, and the group's bit only as a member; root
    // keeps them on writing. Asked without trying, as a try could clear the bit.
    if ((mode_ & (S_ISUID | S_ISGID)) && ::geteuid() != 0 &&
        (::geteuid() != st.st_uid || ((mode_ & S_ISGID) && !in_group(st.st_gid))))
        return Failure{path, "its set-user-ID or set-group-ID bit would be lost, and only its owner can set it again"};

    capabilities_.assign(kCapabilitiesMax, '\0');
    ssize_t size = ::fgetxattr(fd, kCapabilities, capabilities_.data(), capabilities_.size());
    if (size < 0) {
        capabilities_.clear();
        if (errno == ENODATA || errno == ENOTSUP)
            return {};
        return system_failure(path, errno);
    }
    capabilities_.resize(std::size_t(size));
    // Setting them as they are changes nothing and proves they can be set again.
    if (::fsetxattr(fd, kCapabilities, capabilities_.data(), capabilities_.size(), 0) != 0)
        return Failure{path, "its file capabilities would be lost, and only root can set them again"};
    return {};
}

int FilePrivileges::put_back(int fd) const
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    if ((st.st_mode & 07777) != mode_ && ::fchmod(fd, mode_) != 0)
        return errno;
    if (!capabilities_.empty() && ::fsetxattr(fd, kCapabilities, capabilities_.data(), capabilities_.size(), 0) != 0)
        return errno;
    return 0;
}

}  // namespace porlak
