/*
 * Holds the one program-wide starter and falls back to an object that refuses every start, so
 * callers need no null check. The installed pointer is not owned and must stay valid while it is
 * installed.
 */
#include "platform/base/ProcessStarter.h"

namespace {

class RefusingStarter final : public IProcessStarter {
public:
    bool StartDetached(const std::filesystem::path&, const std::vector<std::string>&) override { return false; }
};

RefusingStarter g_refusing;
IProcessStarter* g_starter = nullptr;

}  // namespace

RunResult IProcessStarter::RunAndWait(const std::filesystem::path&, const std::vector<std::string>&,
                                      const std::filesystem::path&, int)
{
    // The default result reads FailedToStart with exit code -1.
    return {};
}

IProcessStarter& GetProcessStarter()
{
    return g_starter != nullptr ? *g_starter : g_refusing;
}

IProcessStarter* SetProcessStarter(IProcessStarter* starter)
{
    IProcessStarter* previous = g_starter;
    g_starter = starter;
    return previous;
}
