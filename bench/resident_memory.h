#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace porlak::bench {

// The most memory the process has held at once, in bytes.
inline long peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024;
}

// The memory the process holds now, in bytes.
inline long residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace porlak::bench
