#pragma once
// Starting outside programs with a list of arguments: each argument reaches the
// program as one, whatever blanks or quotes it holds, and nothing passes through a
// shell. The user interface installs the real starter; tests install a fake.

#include <filesystem>
#include <string>
#include <vector>

enum class RunStatus { Finished, FailedToStart, TimedOut };

struct RunResult {
    RunStatus status = RunStatus::FailedToStart;
    int exitCode = -1;
};

class IProcessStarter {
public:
    virtual ~IProcessStarter() = default;
    // Starts program with the arguments and does not wait for it; false when it
    // could not be started.
    virtual bool StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;
    // Starts program in workingFolder (empty: the current one) and waits for it while
    // the event loop keeps running (user input excluded). timeoutMs < 0 waits without
    // limit; a program that outlives it is asked to end, then killed. The default
    // starts nothing.
    virtual RunResult RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                 const std::filesystem::path& workingFolder, int timeoutMs);
};

// Never null: without an installed starter every start fails.
IProcessStarter& GetProcessStarter();
// Installs a starter (null restores the default) and returns the previous one.
IProcessStarter* SetProcessStarter(IProcessStarter* starter);
