#include "files/file_place.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkDepth = 40;

std::string name_in_folder(const fs::path& path)
{
    // A path that ends in a slash names its folder.
    return path.filename().empty() ? std::string(".") : path.filename().native();
}

// The rule of the kernel's fs.protected_symlinks.
bool may_follow(const struct stat& link, const struct stat& folder)
{
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

}  // namespace

Result<FilePlace> find_place(const fs::path& path)
{
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::string name = name_in_folder(path);
    // O_PATH: a folder the user may write but not list is still a place to save in.
    FileDescriptor folder_fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int depth = 0;; ++depth) {
        if (!folder_fd.valid())
            return system_failure(path, errno);
        struct stat link;
        // What can't be looked at here fails in the step that needs it, with its reason.
        if (::fstatat(folder_fd.get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
            return FilePlace{std::move(folder), std::move(folder_fd), std::move(name)};
        if (depth == kMaxLinkDepth)
            return system_failure(path, ELOOP);
        struct stat shared;
        if (::fstat(folder_fd.get(), &shared) != 0)
            return system_failure(path, errno);
        if (!may_follow(link, shared))
            return system_failure(path, EACCES);

        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlinkat(folder_fd.get(), name.c_str(), target.data(), target.size());
        if (length < 0)
            return system_failure(path, errno);
        target.resize(std::size_t(length));
        const fs::path next(target);
        name = name_in_folder(next);
        const fs::path next_folder = next.parent_path();
        if (next.is_absolute()) {
            folder = next_folder;
            folder_fd = FileDescriptor(::open(next_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        } else if (!next_folder.empty()) {
            // From the open folder, as the kernel resolves a relative link.
            folder /= next_folder;
            folder_fd =
                FileDescriptor(::openat(folder_fd.get(), next_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
    }
}

}  // namespace porlak
