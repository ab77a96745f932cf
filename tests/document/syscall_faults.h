#pragma once

#include <string>
#include <vector>

namespace porlak::testing {

// One system call that fails with error from now on, where its arguments match: an
// argument index of -1 matches any value. Only the low 32 bits are compared, which is
// enough for descriptors, sizes and small offsets.
struct SyscallFault {
    long number;
    int error;
    int argument = -1;
    unsigned value = 0;
    int second_argument = -1;
    unsigned second_value = 0;
};

// Makes the calling process's system calls fail as faults say, for the rest of its
// life (a seccomp filter): for a child process that stands in for a disk or file
// system that fails. Empty on success, else why it could not.
std::string inject_faults(const std::vector<SyscallFault>& faults);

// The descriptor the nth next open in this process will get (the next one for 1).
int next_descriptor(int nth = 1);

}  // namespace porlak::testing
