/*
 * Makes the file system in one of two ways: tmpfs by a direct mount call, any other type as ext2
 * inside an image file that mke2fs formats and a loop device carries. The first step that fails
 * ends the work with its message and leaves what earlier steps made.
 */
#include "scratch_file_system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace porlak::testing {

std::string mount_scratch(const std::filesystem::path& mount_point, const std::string& type, std::size_t size)
{
    std::filesystem::create_directories(mount_point);
    if (type == "tmpfs") {
        const std::string options = "size=" + std::to_string(size);
        if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::string("skip: no tmpfs mount here: ") + std::strerror(errno);
        return "";
    }
    const std::string image = mount_point.native() + ".img";
    int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // ftruncate gives the image its full length without writing its blocks, and mke2fs sizes the
    // file system to that length.
    bool made = fd >= 0 && ::ftruncate(fd, off_t(size)) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!made)
        return "no image file: " + image;
    // No blocks reserved for root, so the disk is full for the tests' root as well.
    if (std::system(("mke2fs -q -F -t ext2 -m 0 -b 1024 '" + image + "' >/dev/null 2>&1").c_str()) != 0)
        return "mke2fs failed (e2fsprogs is installed by scripts/install-deps.sh --test)";
    if (std::system(("mount -o loop '" + image + "' '" + mount_point.native() + "' 2>/dev/null").c_str()) != 0)
        return "skip: no loop device to mount an ext2 image on";
    return "";
}

}  // namespace porlak::testing
