#pragma once
// The default beep of refused input in the program's own controls. Tests install
// their own hook to hear it.

#include <functional>

void FrameworkBeep();
// Returns the previous hook; an empty hook restores the system's beep.
std::function<void()> SetFrameworkBeepHook(std::function<void()> hook);
