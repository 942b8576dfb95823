#pragma once
// Outside programs started detached through QProcess: program and arguments as a
// list, no shell.

#include "platform/base/ProcessStarter.h"

class QtProcessStarter final : public IProcessStarter {
public:
    bool StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments) override;
    RunResult RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder, int timeoutMs) override;
};
