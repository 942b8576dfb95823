// Benchmarks time their peers (python3-ezdxf, shapely) and fresh processes of
// their own through a shell command; this runs one and returns what it printed.
#pragma once

#include <cstdio>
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
