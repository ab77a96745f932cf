#pragma once

#include "failure.h"

#include <filesystem>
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
    return status ? status->reason : "";
}

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::string_view bytes);
// Names in the folder, hidden ones included.
std::size_t entry_count(const std::filesystem::path& folder);

// Runs check in a child process as an ordinary user (nobody when the tests run as root,
// since root may write any file). check returns an empty string on success, else what
// went wrong; the result is that string, or a note on how the child ended.
template <class Check>
std::string as_ordinary_user(Check check);

std::string run_in_child(bool drop_root, std::string (*check)(void*), void* context);

template <class Check>
std::string as_ordinary_user(Check check)
{
    return run_in_child(
        true, [](void* c) { return (*static_cast<Check*>(c))(); }, &check);
}

// Runs check in a child process as root in a mount namespace of its own, so it may
// mount file systems; "skip" when the system allows none of that.
template <class Check>
std::string as_root_in_own_mounts(Check check);

std::string run_in_own_mounts(std::string (*check)(void*), void* context);

template <class Check>
std::string as_root_in_own_mounts(Check check)
{
    return run_in_own_mounts([](void* c) { return (*static_cast<Check*>(c))(); }, &check);
}

// Runs check in a child process with the file-size limit set to limit bytes.
template <class Check>
std::string with_file_size_limit(long limit, Check check);

std::string run_limited(long file_size_limit, std::string (*check)(void*), void* context);

template <class Check>
std::string with_file_size_limit(long limit, Check check)
{
    return run_limited(
        limit, [](void* c) { return (*static_cast<Check*>(c))(); }, &check);
}

}  // namespace porlak::testing
