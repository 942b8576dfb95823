#pragma once
// The program-wide drawing scale that style constructors divide their default
// lengths by. The unit and scale dialog sets it; it is 1.0 until then and never
// below kMinDrawingScale.

inline constexpr double kMinDrawingScale = 1e-7;

double GetGlobalDrawingScale();
void SetGlobalDrawingScale(double scale);
