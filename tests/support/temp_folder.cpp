/*
 * Makes a uniquely named folder on disk that lives as long as its object, and reads and writes
 * whole files as raw bytes.
 */
#include "temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace porlak::testing {

TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing Xs in this very buffer, so the name needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "porlak-test-XXXXXX").native();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // Owner rights come back first, since a folder closed to its owner couldn't be emptied; errors
    // are dropped, as a destructor mustn't throw.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::size_t entry_count(const std::filesystem::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

}  // namespace porlak::testing
