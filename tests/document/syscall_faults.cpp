/*
 * Turns a list of faults into a classic BPF program and installs it as a seccomp filter, which the
 * kernel then runs on later system calls of the caller and its children. The first rule that
 * matches decides, and a call that matches none goes through.
 */
#include "syscall_faults.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace porlak::testing {
namespace {

sock_filter statement(unsigned short code, unsigned k)
{
    return BPF_STMT(code, k);
}

sock_filter jump(unsigned short code, unsigned k, unsigned char if_true, unsigned char if_false)
{
    return BPF_JUMP(code, k, if_true, if_false);
}

unsigned argument_offset(int argument)
{
    // An argument takes 8 bytes with its low half first on x86-64, so a 4-byte load here reads the
    // low 32 bits: argument 2 is at 16 + 2 * 8 = 32.
    return unsigned(offsetof(seccomp_data, args) + std::size_t(argument) * sizeof(__u64));
}

}  // namespace

std::string inject_faults(const std::vector<SyscallFault>& faults)
{
    std::vector<sock_filter> program;
    program.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
    program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    for (const SyscallFault& fault : faults) {
        // Each rule: the number, then each argument, each skipping to the next rule on
        // a mismatch, then the error.
        std::vector<std::pair<unsigned, unsigned>> checks = {{offsetof(seccomp_data, nr), unsigned(fault.number)}};
        if (fault.argument >= 0)
            checks.push_back({argument_offset(fault.argument), fault.value});
        if (fault.second_argument >= 0)
            checks.push_back({argument_offset(fault.second_argument), fault.second_value});
        // Instructions left in this rule, the jump distance on a mismatch. Two checks give 5: the
        // first jump skips 3, the second 1, both landing just past the error.
        unsigned char left = static_cast<unsigned char>(2 * checks.size() + 1);
        for (const auto& [offset, value] : checks) {
            program.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offset));
            left -= 2;
            program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, value, 0, left));
        }
        program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(fault.error) & SECCOMP_RET_DATA)));
    }
    program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
    // Without no_new_privs the kernel refuses a filter from an unprivileged process.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        return std::string("no seccomp filter: ") + std::strerror(errno);
    return "";
}

int next_descriptor(int nth)
{
    std::vector<int> opened;
    // An open takes the lowest free number, so these stay open together until the nth is known.
    // nth must be at least 1, as back() needs an element.
    for (int i = 0; i < nth; ++i)
        opened.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    for (int fd : opened)
        ::close(fd);
    return opened.back();
}

}  // namespace porlak::testing
