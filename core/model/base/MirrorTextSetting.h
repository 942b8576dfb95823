#pragma once
// The program-wide text-reversal setting of the mirror: off keeps mirrored
// texts readable, on mirrors them through their style's flags. Off at start-up.

bool GetMirrorTextReversal();
void SetMirrorTextReversal(bool on);
// Puts the text-reversal setting back to its start-up value (a new session, a test).
void ResetMirrorTextReversal();
