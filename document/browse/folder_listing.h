#pragma once

#include "failure.h"

#include <filesystem>
#include <string>
#include <vector>

namespace porlak {

// What a file browser shows of one folder. Names are the entries' bytes as the
// system gives them (they need not be valid UTF-8), sorted by name. Hidden entries
// (a leading '.') are left out.
struct FolderListing {
    // Regular files and symbolic links to regular files.
    std::vector<std::string> files;
    // Folders and symbolic links to folders.
    std::vector<std::string> folders;
};

// Reads the folder with the system's own calls, so that no name is skipped or
// altered. A folder that can't be opened or read fails with the system's reason.
Result<FolderListing> list_folder(const std::filesystem::path& folder);

// The order of the lists: ASCII letters without regard to case, then byte order.
bool name_before(const std::string& a, const std::string& b);

}  // namespace porlak
