/*
 * Counts the open scopes of all threads in one atomic, so that only the steps from 0 to 1 and back
 * reach the reporter.
 */
#include "platform/base/WaitCursor.h"

#include "platform/base/Reporter.h"

#include <atomic>

namespace {

std::atomic<int> g_openScopes{0};

}  // namespace

WaitCursorScope::WaitCursorScope()
{
    if (g_openScopes.fetch_add(1) == 0)
        GetReporter().SetWaitCursor(true);
}

WaitCursorScope::~WaitCursorScope()
{
    End();
}

void WaitCursorScope::End()
{
    // The destructor calls End again after an early End; the count must drop only once.
    if (!m_open)
        return;
    m_open = false;
    if (g_openScopes.fetch_sub(1) == 1)
        GetReporter().SetWaitCursor(false);
}

bool WaitCursorScope::Active()
{
    return g_openScopes.load() > 0;
}
