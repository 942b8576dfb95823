/*
 * Holds the flags of a script's run and wait, and calls the link's callbacks, where set, directly
 * from whichever call stops, answers or cancels.
 */
#include "cad/commands/ScriptSession.h"

void ScriptSession::Stop()
{
    if (!running || stop)
        return;
    stop = 1;
    if (m_link.stopped)
        m_link.stopped();
    Wake();
}

void ScriptSession::BeginWait()
{
    waiting = 1;
    cancelled = 0;
}

void ScriptSession::EndWait()
{
    const bool wasWaiting = waiting != 0;
    waiting = 0;
    if (wasWaiting)
        Wake();
}

void ScriptSession::Cancel()
{
    cancelled = 1;
    Wake();
}

void ScriptSession::Wake() const
{
    if (m_link.waitEnded)
        m_link.waitEnded();
}
