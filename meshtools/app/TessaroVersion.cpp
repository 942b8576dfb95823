/*
 * Joins the version constants into one line, logs it after the processor count, and sets the path
 * library's two tolerances.
 */
#include "meshtools/app/TessaroVersion.h"

#include "core/geometry/path/base/PathTolerance.h"
#include "platform/base/CaughtException.h"

#include <thread>

std::string TessaroProductVersionLine()
{
    return std::string(kTessaroProductLine) + " - " + kTessaroVersion;
}

void AddTessaroSystemInformation()
{
    // hardware_concurrency() may return 0 when the count cannot be determined; the log then shows
    // 0.
    AddLogLine("Number of CPU(s): " + std::to_string(std::thread::hardware_concurrency()));
    AddLogLine(TessaroProductVersionLine());
}

void SetTessaroPathTolerances()
{
    path_tol_set_point_factor(kTessaroPathPointFactor);
    path_tol_set(kTessaroPathTolerance);
}
