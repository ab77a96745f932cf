#pragma once

#include "failure.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace porlak::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The reason of a failure, empty for success: what most checks compare.
inline std::string reason(const Status& status)
{
    return status.ok() ? "" : status.failure().reason;
}

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::string_view bytes);
// Names in the folder, hidden ones included.
std::size_t entry_count(const std::filesystem::path& folder);

// How a check runs in its child process.
struct Child {
    enum class User { same, ordinary, root_in_own_mounts } user = User::same;
    long file_size_limit = -1;  // bytes; -1 for none
};

// Runs check in a child process set up as child says. check returns an empty string on
// success, else what went wrong; the result is that string, or a note on how the child
// ended ("skip" when the system doesn't allow the set-up).
std::string run_in_child(Child child, const std::function<std::string()>& check);

// As an ordinary user: nobody when the tests run as root, since root may write any file.
inline std::string as_ordinary_user(const std::function<std::string()>& check)
{
    return run_in_child({Child::User::ordinary}, check);
}

// As root in a mount namespace of its own, so it may mount file systems.
inline std::string as_root_in_own_mounts(const std::function<std::string()>& check)
{
    return run_in_child({Child::User::root_in_own_mounts}, check);
}

// With the file-size limit set to limit bytes.
inline std::string with_file_size_limit(long limit, const std::function<std::string()>& check)
{
    return run_in_child({Child::User::same, limit}, check);
}

}  // namespace porlak::testing
