#pragma once
// The program-wide values a machine file depends on, read from the settings once
// by the caller and handed to the writer: the same path written with the same
// record gives the same bytes, whatever the settings hold by then.

#include <string>

enum class OutputUnit { Millimetre, Inch };

struct CutSettings {
    OutputUnit unit = OutputUnit::Millimetre;
    double cuttingSpeedMMPerMin = 200.0;  // "CuttingSpeedMM_Min"
    bool slowRapids = false;              // "NO_G0": every rapid move written as a feed
    double cuttingToleranceMM = 0.1;      // "CuttingToleranceMM"
    // The machine's values the header lines carry ("C3DPreviewSetting").
    double towerDistanceMM = 150.0;
    double materialThicknessMM = 50.0;
    double machineSizeXMM = 800.0;
    double machineSizeYMM = 500.0;
    // The strategy ("GCodeStrategy_Default").
    bool warmingPause = false;
    std::string warmingPauseText = "G4 P4000";
    bool dwellOnCorners = false;
    std::string dwellText = "G4 P2000";

    // The record of the settings as they are stored now, each value checked as
    // its dialog keeps it.
    static CutSettings FromStore();

    bool IsInch() const { return unit == OutputUnit::Inch; }
    // Millimetres in the output unit.
    double FromMM(double mm) const;
    double ToMM(double value) const;
    // Millimetres in one output unit (the machine check's scale).
    double MMPerUnit() const;
    // Decimals of the G-code numbers: 6 in inches, else 4.
    int Decimals() const { return IsInch() ? 6 : 4; }
};
