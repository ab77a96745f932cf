#pragma once

#include "files/temporary_file.h"

#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace porlak {

// The old bytes of a file that is about to be overwritten in place, kept so that they
// survive whatever stops the overwrite, a crash or a power cut included: the copy is
// complete and flushed under its name before the file is touched. The name is the
// file's with "~" added ("NAME.~1~", "NAME.~2~" and so on when that is taken), the
// file's name shortened where the whole would be too long for a name; the copy
// lies beside the file or, where that folder takes no new file, in the user's cache
// folder ($XDG_CACHE_HOME, else ~/.cache, under "porlak"). It stays unless removed.
class BackupFile {
public:
    // Copies the open file fd, the entry name of the open folder at folder_path. 0 on
    // success, else the errno: EIO when the copy came out shorter than the file was.
    int create(int fd, int folder, const std::filesystem::path& folder_path, const std::string& name);
    const std::filesystem::path& path() const { return path_; }
    // Writes the old bytes back over the file and flushes it. 0 on success, else the errno.
    int restore(int fd) const;
    // Removes the copy once the file no longer needs it.
    void remove();

private:
    int create_in(int folder, const std::filesystem::path& folder_path, const std::string& name, int fd);

    std::optional<TemporaryFile> copy_;
    std::filesystem::path path_;  // empty while there is no copy under a name
    std::string name_;
    off_t size_ = 0;
};

}  // namespace porlak
