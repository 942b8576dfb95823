#pragma once
// The grips of the selection while a command changes it.

class CadViewCore;

// The selection stays selected but shows no grips; the view repaints.
void HideGrips(CadViewCore& core);
