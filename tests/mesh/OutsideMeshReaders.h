#pragma once
// The outside readers the mesh tests check written files with: whether admesh
// and python3-stl are installed, and the figures of admesh's report.

#include <cstdlib>
#include <string>

namespace mesh_test {

inline bool HaveAdmesh()
{
    return std::system("command -v admesh >/dev/null 2>&1") == 0;
}

inline bool HavePythonStl()
{
    return std::system("/usr/bin/python3 -c 'import stl' >/dev/null 2>&1") == 0;
}

// admesh's first figure after a label, such as "Number of facets"; -1 when
// the report has none.
inline int AdmeshFigure(const std::string& report, const std::string& label)
{
    const std::size_t at = report.find(label);
    if (at == std::string::npos)
        return -1;
    const std::size_t colon = report.find(':', at);
    const std::size_t digit = report.find_first_of("0123456789", colon);
    if (colon == std::string::npos || digit == std::string::npos)
        return -1;
    return std::stoi(report.substr(digit));
}

}  // namespace mesh_test
