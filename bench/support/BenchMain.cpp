// The benchmarks' main: the process is set up as the programs set theirs up,
// so that the figures are the ones a user would see.

#include <benchmark/benchmark.h>

#include "platform/base/ProcessSetup.h"

int main(int argc, char** argv)
{
    SetUpProcess();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
