/*
 * Makes a new file in a folder and renames it over its target in one step. The order is create(),
 * then writing through the descriptor, then replace(). name_ tells the state: it is empty while
 * the file is anonymous or already in place, and otherwise names what the destructor must unlink.
 */
#include "temporary_file.h"

#include <cerrno>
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
    // sizeof counts the closing null, so 63 - 2 = 61 is the last letter's index, and pick's range
    // includes it.
    std::uniform_int_distribution<int> pick(0, int(sizeof letters) - 2);
    std::string name = ".porlak-";
    for (int i = 0; i < 10; ++i)
        name += letters[pick(random)];
    return name;
}

// Gives an anonymous file a name in its folder, without replacing anything there.
int link_anonymous(int fd, const std::filesystem::path& folder, std::string& name)
{
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = (folder / random_name()).native();
        // Linking by the bare descriptor can need a privilege, so the /proc path is tried next;
        // errno below is from that second call. A taken name gives EEXIST and another try.
        if (::linkat(fd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name = candidate;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

}  // namespace

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(other.fd_.release()), name_(std::move(other.name_))
{
    // A moved-from string may keep its content, and then both objects would unlink the file.
    other.name_.clear();
}

TemporaryFile::~TemporaryFile()
{
    if (!name_.empty())
        ::unlink(name_.c_str());
}

int TemporaryFile::create(const std::filesystem::path& folder)
{
    folder_ = folder;
    fd_ = FileDescriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd_.valid())
        return 0;
    // Not every file system has anonymous files; then the file gets its hidden name now.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    std::string pattern = (folder / ".porlak-XXXXXX").native();
    fd_ = FileDescriptor(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd_.valid())
        return errno;
    name_ = pattern;
    return 0;
}

int TemporaryFile::replace(const std::filesystem::path& target)
{
    if (name_.empty()) {
        if (int error = link_anonymous(fd_.get(), folder_, name_))
            return error;
    }
    if (::rename(name_.c_str(), target.c_str()) != 0)
        return errno;
    name_.clear();
    return fd_.reset() != 0 ? errno : 0;
}

}  // namespace porlak
