#pragma once
// The program-wide switch of the drawing windows' interaction: off while a
// modal dialog or a file dialog is open, on again when it closes. The views
// draw their cross-hair and cursor feedback only while it is on.

// Whether the drawing windows take the user's pointer work now.
bool IsInteractionOn();
void SetInteractionOn(bool on);

// Turns the switch off for the time a modal dialog runs and back to what it
// was when the dialog closes (a dialog opened from another keeps it off).
class InteractionPause {
public:
    InteractionPause();
    ~InteractionPause();
    InteractionPause(const InteractionPause&) = delete;
    InteractionPause& operator=(const InteractionPause&) = delete;

private:
    bool m_was;
};
