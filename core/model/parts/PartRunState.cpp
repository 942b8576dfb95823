/*
 * Keeps one abort flag and one step counter for the whole program and passes them to the progress
 * windows of a run. A reset clears both and then calls the registered hooks in the order of their
 * handles. Each window opened afterwards takes the next step number.
 */
#include "core/model/parts/PartRunState.h"

#include "platform/base/ProgressPort.h"

#include <map>
#include <string>

namespace {

std::map<int, std::function<void()>>& Hooks()
{
    static std::map<int, std::function<void()>> hooks;
    return hooks;
}

}  // namespace

PartRunState& GetPartRunState()
{
    static PartRunState state;
    return state;
}

void ResetPartRunState()
{
    PartRunState& s = GetPartRunState();
    s.abort.Reset();
    s.step = 1;
    for (auto& [handle, hook] : Hooks())
        if (hook)
            hook();
}

int AddPartRunResetHook(std::function<void()> hook)
{
    static int next = 1;
    Hooks()[next] = std::move(hook);
    return next++;
}

void RemovePartRunResetHook(int handle)
{
    Hooks().erase(handle);
}

PartRunProgress::PartRunProgress()
{
    PartRunState& s = GetPartRunState();
    // The number is read before it goes up, so the first window after a reset shows 1.
    m_text = "Step #" + std::to_string(s.step);
    ++s.step;
    m_view = OpenProgress({ProgressKind::Working, "Importing Parts", m_text, &s.abort});
}

PartRunProgress::~PartRunProgress() = default;

void PartRunProgress::Set(long long done, long long total)
{
    m_view->SetProgress(done, total);
    m_view->Pump();
}

bool PartRunProgress::Cancelled() const
{
    return GetPartRunState().abort.IsCancelled();
}
