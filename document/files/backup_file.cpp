/*
 * Copies an open file's bytes into a temporary file, checks the length and flushes it, and only
 * then gives it a backup name and flushes the folder. A failure beside the file leads to a second
 * try in the cache folder. Restoring and removing both work through the temporary file, which
 * stays open after a successful create.
 */
#include "files/backup_file.h"

#include "files/cache_folder.h"
#include "files/file_writes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;

constexpr int kNumberedNames = 1000;

std::string backup_name(const std::string& name, int number)
{
    // With a NAME_MAX of 255, a 255-byte name and number 12 give the 5-byte suffix ".~12~", so at
    // most 250 bytes of the name stay.
    const std::string suffix = number == 0 ? "~" : ".~" + std::to_string(number) + "~";
    std::size_t kept = std::min(name.size(), std::size_t(NAME_MAX) - suffix.size());
    // Cut between characters of a UTF-8 name, never inside one.
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    return name.substr(0, kept) + suffix;
}

}  // namespace

int BackupFile::create(int fd, int folder, const fs::path& folder_path, const std::string& name)
{
    int error = create_in(folder, folder_path, name, fd);
    if (error == 0)
        return 0;
    // The first error is returned when the cache folder can't be had or opened, the second try's
    // result otherwise.
    const fs::path cache = cache_folder();
    if (cache.empty())
        return error;
    FileDescriptor cache_fd(::open(cache.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return cache_fd.valid() ? create_in(cache_fd.get(), cache, name, fd) : error;
}

int BackupFile::create_in(int folder, const fs::path& folder_path, const std::string& name, int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    TemporaryFile& copy = copy_.emplace();
    int error = copy.create(folder);
    if (!error)
        error = copy_bytes(fd, copy.fd(), st.st_size);
    // Complete only when it holds as many bytes as the file had when the copy began.
    struct stat copied;
    if (!error && ::fstat(copy.fd(), &copied) != 0)
        error = errno;
    if (!error && copied.st_size != st.st_size)
        error = EIO;
    if (!error && ::fsync(copy.fd()) != 0)
        error = errno;
    // keep answers EEXIST for a taken name, so numbers 0 to 999 are tried in turn; another error
    // ends the loop.
    for (int number = 0; !error && path_.empty(); ++number) {
        if (number == kNumberedNames) {
            error = EEXIST;
            break;
        }
        const std::string backup = backup_name(name, number);
        int taken = copy.keep(backup);
        if (taken == 0) {
            path_ = folder_path / backup;
            name_ = backup;
        } else if (taken != EEXIST) {
            error = taken;
        }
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
    // Cuts off what a longer write left beyond the old end.
    if (::ftruncate(fd, size_) != 0 || ::fsync(fd) != 0)
        return errno;
    return 0;
}

void BackupFile::remove()
{
    // Before copy_ is reset, since that closes the folder descriptor the name is removed through.
    if (!path_.empty())
        ::unlinkat(copy_->folder(), name_.c_str(), 0);
    path_.clear();
    name_.clear();
    copy_.reset();
}

}  // namespace porlak
