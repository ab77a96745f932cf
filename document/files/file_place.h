#pragma once

#include "failure.h"
#include "files/file_descriptor.h"

#include <filesystem>
#include <string>

namespace porlak {

// Where a save writes: the folder that holds the file, open, and the file's name in it.
// Every later step works from the open folder, so a folder swapped for a link meanwhile
// can't send the new file elsewhere.
struct FilePlace {
    std::filesystem::path folder;  // as the links spelled it, for messages
    FileDescriptor folder_fd;      // O_PATH
    std::string name;
};

// Follows the symbolic links that path ends in, as opening it would, but refuses
// ("Permission denied") a link that the kernel's protection of shared folders refuses,
// whatever the system's setting: in a sticky folder that others may write, a link is
// followed only when the user or the folder's owner owns it. The entry the chain ends
// in may be missing (a dangling link); it is never a link.
Result<FilePlace> find_place(const std::filesystem::path& path);

}  // namespace porlak
