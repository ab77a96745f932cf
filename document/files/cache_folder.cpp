/*
 * Picks the base folder from the environment, passing over relative values, and makes the missing
 * folders.
 */
#include "files/cache_folder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace porlak {

namespace fs = std::filesystem;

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
    // mkdir makes one level only, so base comes before folder; a base whose own parent is missing
    // gives the empty path.
    for (const fs::path& made : {base, folder}) {
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
    }
    return folder;
}

}  // namespace porlak
