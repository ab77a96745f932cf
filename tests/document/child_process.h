#pragma once

#include <functional>
#include <string>

namespace porlak::testing {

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
