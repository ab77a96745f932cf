#include "browse/folder_listing.h"

#include "browse/ascii_case.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak {

namespace {

// Closes the folder also when a read fails half way.
struct FolderHandle {
    DIR* dir;
    ~FolderHandle() { closedir(dir); }
};

}  // namespace

bool name_before(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(fold_ascii_case(a[i]));
        const auto y = static_cast<unsigned char>(fold_ascii_case(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

Result<FolderListing> list_folder(const std::filesystem::path& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return system_failure(folder, errno);
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        return system_failure(folder, error);
    }
    FolderHandle handle{dir};

    FolderListing listing;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            if (errno != 0)
                return system_failure(folder, errno);
            break;
        }
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        // The entry's own type saves a stat per file where the file system gives it.
        // Otherwise fstatat follows links, so a link counts as what it points to; a
        // dangling link or one we may not look through is left out.
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat info;
            if (fstatat(fd, entry->d_name, &info, 0) != 0)
                continue;
            type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (type == DT_REG)
            listing.files.push_back(name);
        else if (type == DT_DIR)
            listing.folders.push_back(name);
    }
    std::sort(listing.files.begin(), listing.files.end(), name_before);
    std::sort(listing.folders.begin(), listing.folders.end(), name_before);
    return listing;
}

}  // namespace porlak
