#pragma once
// Settings that the machine and path writers read, checked against the ranges
// their dialogs keep: a damaged settings file (a value of nan, inf, 1e308, 0 or
// below a dialog's minimum) must not reach a machine file. A value out of its
// range is reported once and the default is used; the settings file is left as
// it was.

#include <cstdint>
#include <string_view>

class IniFilePath;

// The range a setting is kept in by its dialog (both ends included).
struct SettingRange {
    double low;
    double high;
};

// The stored value of key when it is a finite number within range, else the
// default (a missing or empty key gives the default without a message).
double ReadCheckedDouble(const IniFilePath& store, std::string_view section, std::string_view key, double defaultValue,
                         SettingRange range);
int32_t ReadCheckedInt(const IniFilePath& store, std::string_view section, std::string_view key, int32_t defaultValue,
                       int32_t low, int32_t high);
// A value already read (the options store's): the same rule.
double CheckedSettingValue(std::string_view section, std::string_view key, double value, double defaultValue,
                           SettingRange range);

// The options store's cutting speed (mm/min) and cutting tolerance (mm), checked.
double CheckedCuttingSpeedMMPerMin();
double CheckedCuttingToleranceMM();

// Forgets which values were reported: the next read of a bad value tells it again
// (a settings file loaded anew).
void ResetSettingReports();

// Ranges of the writers' settings.
namespace setting_range {
// "CuttingSpeedMM_Min": the speed dialog keeps it at 1 mm/min at least.
inline constexpr SettingRange kCuttingSpeed{1.0, 100000.0};
// "CuttingToleranceMM": the tolerance dialog keeps it at 0.01 mm at least.
inline constexpr SettingRange kCuttingTolerance{0.01, 1000.0};
// Machine lengths typed in non-negative length edits.
inline constexpr SettingRange kMachineLength{0.0, 100000.0};
// Offsets of the G-code dialects, either sign.
inline constexpr SettingRange kOffset{-100000.0, 100000.0};
// "[CutFile] FastSpeed", mm/s: the dialog keeps it at 0.01 at least.
inline constexpr SettingRange kFastSpeed{0.01, 100000.0 / 60.0};
// "[GCodeTC] Velocita", mm/min: a speed above zero.
inline constexpr SettingRange kTangentialSpeed{0.01, 100000.0};
}  // namespace setting_range
