#pragma once
// The program-wide state of one part extraction run: the abort flag that the
// cancel button of its progress windows raises and the step counter that the
// windows show ("Step #%i"). Both start afresh with every run.

#include "platform/base/Cancellation.h"

#include <functional>
#include <memory>
#include <string>

class IProgressView;

struct PartRunState {
    CancellationToken abort;
    int step = 1;
};

PartRunState& GetPartRunState();
// Clears the abort flag, sets the step counter to 1 and runs the hooks that
// other run-wide choices registered (each is called once per reset).
void ResetPartRunState();
// A hook called by every ResetPartRunState; the returned number removes it.
int AddPartRunResetHook(std::function<void()> hook);
void RemovePartRunResetHook(int handle);

// Working window of the run: caption "Importing Parts", text "Step #%i" with
// the step counter, which then goes up. Its STOP raises the run's abort flag,
// polled through Cancelled.
class PartRunProgress {
public:
    PartRunProgress();
    ~PartRunProgress();
    PartRunProgress(const PartRunProgress&) = delete;
    PartRunProgress& operator=(const PartRunProgress&) = delete;
    void Set(long long done, long long total);
    bool Cancelled() const;
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    std::unique_ptr<IProgressView> m_view;
};
