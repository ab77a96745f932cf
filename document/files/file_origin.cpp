#include "files/file_origin.h"

#include <climits>
#include <string>
#include <unistd.h>

namespace porlak {

FileOrigin origin_of(int fd, const struct stat& st)
{
    FileOrigin origin{st.st_dev, {}};
    // Where the file really is, links resolved; then up while the folders are on the
    // same file system.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::string real(PATH_MAX, '\0');
    ssize_t length = ::readlink(self.c_str(), real.data(), real.size());
    if (length <= 0 || real[0] != '/')
        return origin;
    real.resize(std::size_t(length));
    std::filesystem::path drive = std::filesystem::path(real).parent_path();
    struct stat above;
    while (drive != drive.root_path() && ::stat(drive.parent_path().c_str(), &above) == 0 && above.st_dev == st.st_dev)
        drive = drive.parent_path();
    origin.drive = drive;
    return origin;
}

}  // namespace porlak
