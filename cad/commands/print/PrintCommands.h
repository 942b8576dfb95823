#pragma once
// The print area, calibration and related steps started by dialogs and menu
// entries rather than by a keyword of their own.

#include <cstdint>
#include <memory>
#include <string>

class CadCommand;
class CadViewCore;
class CCurve;

// Runs the steps of command under commandId from step with prompt (steps that
// a dialog or a menu entry starts rather than a keyword).
void RunCommandSteps(CadViewCore& core, std::unique_ptr<CadCommand> command, int32_t commandId, int32_t step,
                     const std::string& prompt);

// Places the new print sheet (a print sheet entity set up by the print
// settings) by its centre, or by two corners, and inserts it as the active one.
void StartPrintAreaPlacement(CadViewCore& core, std::unique_ptr<CCurve> sheet, bool byCorners);
// Calibrates the background image: two points on it and their real distance.
void StartImageCalibration(CadViewCore& core);
