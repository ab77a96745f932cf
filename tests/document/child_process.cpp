/*
 * Forks, runs one check in the child under the requested user, mount or file-size setting, and
 * passes its text back through a pipe. The parent reads to end of file before it calls waitpid, so
 * a message longer than the pipe holds can't leave both sides waiting. The child ends with _exit,
 * which skips the exit handlers and buffers inherited from the test program.
 */
#include "child_process.h"

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace porlak::testing {

std::string run_in_child(Child setting, const std::function<std::string()>& check)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        // The group goes first: after setuid the process may no longer change it.
        if (setting.user == Child::User::ordinary && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        // MS_PRIVATE on the whole tree keeps the check's mounts from spreading to the parent's
        // namespace.
        if (setting.user == Child::User::root_in_own_mounts &&
            (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
            if (::write(pipe_fds[1], "skip", 4) < 0)
                ::_exit(5);
            ::_exit(0);
        }
        if (setting.file_size_limit >= 0) {
            // With the signal ignored, a write past the limit fails with EFBIG instead of ending
            // the child.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {rlim_t(setting.file_size_limit), rlim_t(setting.file_size_limit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(4);
        }
        std::string problem = check();
        if (::write(pipe_fds[1], problem.data(), problem.size()) < 0)
            ::_exit(5);
        ::_exit(problem.empty() ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    std::string problem;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        problem.append(buffer, std::size_t(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        return "child ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0 && problem.empty())
        return "child failed with " + std::to_string(WEXITSTATUS(status));
    return problem;
}

}  // namespace porlak::testing
