#pragma once
// A script driving one CAD view: whether one runs and was told to stop, the
// link the run listens on, and the waiting side of a value prompt or of a
// command's next move (a script asks, the user answers). The wait starts when
// the script asks and is over when the step answers, changes or ends, or the
// command is cancelled; the link's waitEnded is called then (the run's thread
// sleeps on it).

#include <cstdint>
#include <functional>

class ScriptSession {
public:
    // Set by a script run while it drives the view: waitEnded when a value
    // wait is over, stopped when the user stops the script (Escape).
    struct Link {
        std::function<void()> waitEnded;
        std::function<void()> stopped;
    };

    int32_t running = 0;    // a script runs on the view
    int32_t stop = 0;       // the user asked the running script to stop
    int32_t waiting = 0;    // a value wait is open
    int32_t cancelled = 0;  // the last wait ended by a cancel

    void SetLink(Link link) { m_link = std::move(link); }
    // Escape typed while a script runs: the script is told to stop.
    void Stop();
    void BeginWait();
    // The step answered, changed or ended: an open wait is over.
    void EndWait();
    // The command was cancelled: the wait is over without an answer.
    void Cancel();
    // The view goes away: a waiting script wakes up and finds it gone.
    void Wake() const;
    bool IsWaitOver() const { return !waiting || cancelled; }
    bool WasAnswered() const { return !cancelled; }

private:
    Link m_link;
};
