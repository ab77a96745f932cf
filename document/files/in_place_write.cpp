#include "files/in_place_write.h"

#include "codec/file_name_text.h"
#include "codec/utf8.h"
#include "files/backup_file.h"
#include "files/file_writes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;

// A path as UTF-8 for a message, the way the file list shows names.
std::string readable(const fs::path& path)
{
    return utf8_from_utf16(file_name_text(path.native()));
}

Failure kept_in_backup(const fs::path& path, int error, const BackupFile& backup)
{
    return Failure{path, std::string(std::strerror(error)) + "; the old text is kept in " + readable(backup.path())};
}

// Gives back the room reserved beyond the old end. Where that fails, only unused room
// stays allocated, which is no reason to fail the save's report differently.
void give_back_reserved(int fd, off_t old_size)
{
    std::ignore = ::ftruncate(fd, old_size);
}

}  // namespace

Status write_in_place(const fs::path& path, const fs::path& file, int fd, const struct stat& st, std::string_view bytes)
{
    const off_t old_size = st.st_size;
    const off_t new_size = off_t(bytes.size());
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(new_size) > limit.rlim_cur)
        return system_failure(path, EFBIG);
    // The backup needs the old bytes.
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR)
        return system_failure(path, EACCES);
    // Where the file system can reserve space, a full disk fails here, before anything.
    if (new_size > old_size && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, old_size, new_size - old_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        int error = errno;
        give_back_reserved(fd, old_size);
        return system_failure(path, error);
    }

    BackupFile backup;
    if (int error = backup.create(fd, file)) {
        give_back_reserved(fd, old_size);
        return system_failure(path, error);
    }
    // The part beyond the old end first: a full disk or a quota then stops the save
    // before an old byte has changed.
    if (new_size > old_size) {
        if (int error = write_all(fd, bytes.substr(std::size_t(old_size)), old_size)) {
            if (::ftruncate(fd, old_size) != 0 || ::fsync(fd) != 0)
                return kept_in_backup(path, error, backup);
            backup.remove();
            return system_failure(path, error);
        }
    }
    int error = write_all(fd, bytes.substr(0, std::size_t(std::min(old_size, new_size))), 0);
    if (!error && ::ftruncate(fd, new_size) != 0)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (error) {
        if (backup.restore(fd) != 0)
            return kept_in_backup(path, error, backup);
        backup.remove();
        return system_failure(path, error);
    }
    backup.remove();
    return {};
}

}  // namespace porlak
