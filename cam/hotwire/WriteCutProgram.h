#pragma once
// The one G-code program skeleton: header, wire on, warming pause, the moves
// before the cutting blocks (home in), the blocks with their dwells, the moves
// after (home out), wire off and footer, each part written by the dialect.
// The bytes depend on the program, the settings record and the dialect only.

#include "cam/hotwire/CutProgram.h"
#include "cam/hotwire/CutSettings.h"
#include "cam/hotwire/MachineProgramCheck.h"

#include <optional>
#include <string>

class CGCodeDialect;

struct CutProgramText {
    std::string text;  // lines end in "\n"
    // Every number the file hands to the machine, for CheckMachineProgram.
    MachineProgram program;
    // Set (and nothing written) when the dialect cannot write this kind of program.
    std::optional<std::string> error;
};

CutProgramText WriteCutProgram(const CutProgram& program, const CutSettings& settings, const CGCodeDialect& dialect);

// What a machine file of a program would hold: its text when every number may
// reach the machine, else why not (the dialect cannot write the program, or the
// first value CheckMachineProgram refuses). The file writers and the fuzzer go
// through this one check.
struct CheckedCutProgramText {
    std::string text;  // lines end in "\n"; empty when refused
    std::optional<std::string> refusal;
};

CheckedCutProgramText WriteCheckedCutProgram(const CutProgram& program, const CutSettings& settings,
                                             const CGCodeDialect& dialect, const MachineLimits& limits);
