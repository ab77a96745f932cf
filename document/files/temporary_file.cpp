/*
 * Makes a file readable and writable by its owner alone, without a name where the file system
 * allows it and under a random hidden name otherwise. name_ tells the two apart: while it is set,
 * the destructor unlinks it. After create, replace puts the file over an existing name and closes
 * it, whereas keep takes only a free name and leaves the file open.
 */
#include "files/temporary_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak {
namespace {

std::string random_name()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Fresh entropy each time: forked processes must not share a sequence.
    std::random_device random;
    // The array holds 62 characters and the terminator, so sizeof is 63 and the last index picked
    // is 61.
    std::uniform_int_distribution<int> pick(0, int(sizeof letters) - 2);
    std::string name = ".porlak-";
    for (int i = 0; i < 10; ++i)
        name += letters[pick(random)];
    return name;
}

constexpr int kNameAttempts = 100;

// Gives an anonymous file a name in its folder, without replacing anything there.
int link_anonymous(int fd, int folder, const std::string& name)
{
    // Linking by descriptor can need a capability that ordinary users lack; the /proc path reaches
    // the same file without it. The errno returned is the second call's.
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ||
        ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

int link_anonymous_under_random_name(int fd, int folder, std::string& name)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = random_name();
        int error = link_anonymous(fd, folder, candidate);
        if (error == 0) {
            name = candidate;
            return 0;
        }
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

}  // namespace

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(std::move(other.fd_)), name_(std::move(other.name_))
{
    // A moved-from string may keep its text, and the source's destructor would then unlink the
    // file now owned here.
    other.name_.clear();
}

TemporaryFile::~TemporaryFile()
{
    if (!name_.empty())
        ::unlinkat(folder_.get(), name_.c_str(), 0);
}

int TemporaryFile::create(int folder)
{
    // A duplicate, so the object can still rename and unlink after the caller closes its own
    // descriptor.
    folder_ = FileDescriptor(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!folder_.valid())
        return errno;
    fd_ = FileDescriptor(::openat(folder_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd_.valid())
        return 0;
    // Not every file system has anonymous files; then the file gets its hidden name now.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = random_name();
        fd_ = FileDescriptor(::openat(folder_.get(), candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd_.valid()) {
            name_ = std::move(candidate);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int TemporaryFile::replace(const std::string& name)
{
    // linkat never replaces an entry, so a nameless file needs a name of its own before renameat
    // can put it over the target.
    if (name_.empty()) {
        if (int error = link_anonymous_under_random_name(fd_.get(), folder_.get(), name_))
            return error;
    }
    if (::renameat(folder_.get(), name_.c_str(), folder_.get(), name.c_str()) != 0)
        return errno;
    name_.clear();
    // A failed close is reported although the new name is already in place.
    return fd_.reset() != 0 ? errno : 0;
}

int TemporaryFile::keep(const std::string& name)
{
    if (name_.empty())
        return link_anonymous(fd_.get(), folder_.get(), name);
    if (::renameat2(folder_.get(), name_.c_str(), folder_.get(), name.c_str(), RENAME_NOREPLACE) != 0) {
        // File systems without that flag still have links, which never replace.
        if (errno != EINVAL || ::linkat(folder_.get(), name_.c_str(), folder_.get(), name.c_str(), 0) != 0)
            return errno;
        ::unlinkat(folder_.get(), name_.c_str(), 0);
    }
    name_.clear();
    return 0;
}

}  // namespace porlak
