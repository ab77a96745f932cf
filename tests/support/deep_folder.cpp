/*
 * Builds and removes folder chains whose full path may be too long for a system call. Each step
 * names one folder relative to its parent's open descriptor, so no call below the base needs the
 * whole path.
 */
#include "deep_folder.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak::testing {

namespace {

constexpr std::size_t kLongestName = 255;

// Takes over the descriptor: closedir closes it, or close does when fdopendir fails.
void remove_inside(int folder)
{
    DIR* dir = ::fdopendir(folder);
    if (!dir) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (::unlinkat(folder, name.c_str(), 0) == 0)
            continue;
        // Reached when the plain unlink failed, as it does for a folder. O_NOFOLLOW keeps the walk
        // from entering a link.
        const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0)
            remove_inside(inner);
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
    ::closedir(dir);
}

}  // namespace

std::filesystem::path make_deep_folder(const std::filesystem::path& base, std::size_t length)
{
    std::string path = base.native();
    int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; folder >= 0 && path.size() + 1 < length; ++level) {
        // The 1 is for the slash. From a 10-byte base to length 300, the names take 255 and then
        // 33 bytes.
        const std::size_t size = std::min(kLongestName, length - path.size() - 1);
        std::string name(size, char('a' + level % 26));
        if (::mkdirat(folder, name.c_str(), 0755) != 0)
            std::abort();
        const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = inner;
        path += '/' + name;
    }
    if (folder < 0)
        std::abort();
    ::close(folder);
    return path;
}

void remove_deep(const std::filesystem::path& base)
{
    const int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0)
        remove_inside(folder);
    ::rmdir(base.c_str());
}

}  // namespace porlak::testing
