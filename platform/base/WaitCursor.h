#pragma once
// The wait cursor for the time of a long step, for core code and windows
// alike: the scope tells the reporter, whose Qt side sets the override cursor.
// Scopes nest; only the outermost one shows and takes the cursor away, so an
// early return or an exception inside any of them leaves no cursor behind.

class WaitCursorScope {
public:
    WaitCursorScope();
    ~WaitCursorScope();
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

    // Ends the scope before its end (before a dialog that waits for the user).
    void End();

    // True while a scope is open on any thread: a reporter shows the wait
    // cursor only then, so that a question's "away and back" outside a long
    // step cannot leave it set.
    static bool Active();

private:
    bool m_open = true;
};
