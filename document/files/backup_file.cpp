#include "files/backup_file.h"

#include "files/file_writes.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;

constexpr int kNumberedNames = 1000;

// The user's cache folder for porlak, made where it is missing; empty when there is
// none and none can be made.
fs::path cache_folder()
{
    fs::path base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && cache[0] == '/')
        base = cache;
    else if (home && home[0] == '/')
        base = fs::path(home) / ".cache";
    else
        return {};
    const fs::path folder = base / "porlak";
    for (const fs::path& made : {base, folder}) {
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
    }
    return folder;
}

std::string backup_name(const std::string& name, int number)
{
    return number == 0 ? name + "~" : name + ".~" + std::to_string(number) + "~";
}

}  // namespace

int BackupFile::create(int fd, const fs::path& file)
{
    const std::string name = file.filename().native();
    int error = create_in(folder_of(file), name, fd);
    if (error == 0)
        return 0;
    const fs::path cache = cache_folder();
    return cache.empty() ? error : create_in(cache, name, fd);
}

int BackupFile::create_in(const fs::path& folder, const std::string& name, int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    TemporaryFile& copy = copy_.emplace();
    int error = copy.create(folder);
    if (!error)
        error = copy_bytes(fd, copy.fd(), st.st_size);
    if (!error && ::fstat(copy.fd(), &st) != 0)
        error = errno;
    if (!error && ::fsync(copy.fd()) != 0)
        error = errno;
    for (int number = 0; !error && path_.empty(); ++number) {
        if (number == kNumberedNames) {
            error = EEXIST;
            break;
        }
        int taken = copy.keep(backup_name(name, number));
        if (taken == 0)
            path_ = folder / backup_name(name, number);
        else if (taken != EEXIST)
            error = taken;
    }
    if (!error)
        error = sync_folder(folder, copy.fd());
    if (error) {
        remove();
        return error;
    }
    size_ = st.st_size;
    return 0;
}

int BackupFile::restore(int fd) const
{
    if (int error = copy_bytes(copy_->fd(), fd, size_))
        return error;
    if (::ftruncate(fd, size_) != 0 || ::fsync(fd) != 0)
        return errno;
    return 0;
}

void BackupFile::remove()
{
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
    copy_.reset();
}

}  // namespace porlak
