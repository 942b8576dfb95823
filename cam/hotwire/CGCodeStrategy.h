#pragma once
// How the G-code writers manage speed and pauses: speed management of tapered cuts,
// the warming pause after the wire is switched on and the dwell on corners. The
// user defaults live in section "GCodeStrategy_Default"; a new strategy loads them.
// The program-wide cutting speed itself is the options store's "CuttingSpeedMM_Min".

#include "cam/hotwire/MachineProgramCheck.h"

#include <string>

class IniFilePath;
class CUnitOfMeasure;

class CGCodeStrategy {
public:
    static constexpr const char* kDefaultSection = "GCodeStrategy_Default";
    // The smallest speed limit kept, mm/s.
    static constexpr double kMinSpeedLimitMMs = 0.1;

    CGCodeStrategy();
    virtual ~CGCodeStrategy() = default;

    // Every key; a missing key keeps the member. An empty section means "GCodeStrategy".
    void ReadSettings(const IniFilePath& ini, const std::string& section);
    bool WriteSettings(const IniFilePath& ini, const std::string& section) const;
    void LoadDefaults();
    bool SaveDefaults() const;

    int APPLY_SPEED_EXTRAPOLATION = 1;
    int TipoCalcoloF = 6;
    int APPLY_SPEED_LIMIT = 0;
    double SpeedLimitMM_Sec = 10.0;
    int AddWarmingPause = 0;
    std::string WarmingPause_Text = "G4 P4000";
    int AddDwellCommandOnCorners = 0;
    std::string DwellCommandOnCorners_Text = "G4 P2000";
};

// The speed limit as the strategy dialog shows it: a speed in the unit's speed unit
// ("mm/s", or "in/min" in inch mode).
double SpeedLimitToDisplay(double limitMMs, const CUnitOfMeasure& unit);
// The typed limit back in mm/s, at least kMinSpeedLimitMMs.
double SpeedLimitFromDisplay(double typed, const CUnitOfMeasure& unit);

// The cutting speed dialog: millimetres per minute shown in the unit per minute.
double CuttingSpeedToDisplay(double speedMMmin, const CUnitOfMeasure& unit);
// The typed speed back in mm/min; a value not above 1 becomes 1.
double CuttingSpeedFromDisplay(double typed, const CUnitOfMeasure& unit);
// "mm/min" or "in/min".
std::string CuttingSpeedUnitLabel(const CUnitOfMeasure& unit);

// The slowest cutting speed kept, mm/min; a typed value not above it becomes it.
inline constexpr double kMinCuttingSpeedMMmin = 1.0;
// Whether a typed speed (mm/min) may be kept: a finite value not above
// kMaxMachineSpeedMMmin. The low end is each dialog's own rule.
bool IsKeepableSpeed(double speedMMmin);
