// The resident memory of this process, as the memory benchmarks report it.
#pragma once

#include <unistd.h>

#include <cstdio>

namespace zelt::bench {

// Resident set size in MiB, from /proc/self/statm (0 where it cannot be read).
inline double ResidentMiB()
{
    long size = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace zelt::bench
