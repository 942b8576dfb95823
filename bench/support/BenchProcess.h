// Benchmarks time their peers (python3-ezdxf, shapely) and fresh processes of
// their own through a shell command; RunForOutput runs one and returns what
// it printed. The memory a step takes is read off the process's resident
// size (Linux): its peak is started afresh before the step and read after.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

inline std::string RunForOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe))
        out += buf;
    pclose(pipe);
    return out;
}

// Starts the peak resident size afresh from the resident size now, so that
// the peak read after a step is that of the step; false where the system
// cannot.
inline bool ResetPeakResident()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// The resident size now, in bytes (0 where it cannot be read).
inline double ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The peak resident size since the process started or ResetPeakResident, in
// bytes (-1 where it cannot be read).
inline double PeakResidentBytes()
{
    double peak = -1.0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                peak = std::strtod(line + 6, nullptr) * 1024.0;
                break;
            }
        }
        std::fclose(f);
    }
    return peak;
}
