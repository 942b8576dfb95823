/*
 * Keeps the speed and pause options of the G-code writers in the settings file and converts speeds
 * between stored and displayed units. A new strategy starts from the user defaults, and reading
 * another section afterwards replaces only the keys found there. The free functions serve the
 * dialogs: each "ToDisplay" function has a "FromDisplay" partner that converts back and applies a
 * lower bound.
 */
#include "cam/hotwire/CGCodeStrategy.h"

#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"

#include <cmath>

namespace {

// Reading and writing both resolve the name here, so an empty section leads both to the same
// place.
std::string SectionOrDefault(const std::string& section)
{
    return section.empty() ? std::string("GCodeStrategy") : section;
}

}  // namespace

CGCodeStrategy::CGCodeStrategy()
{
    // The member initialisers have already run, so they serve as the fallback for keys missing
    // from the defaults section.
    LoadDefaults();
}

void CGCodeStrategy::ReadSettings(const IniFilePath& ini, const std::string& section)
{
    const std::string s = SectionOrDefault(section);
    // Passing the current member as the default is what layers one section over another; a fixed
    // default here would wipe out values loaded earlier.
    APPLY_SPEED_EXTRAPOLATION = ini.IniReadInt(s, "APPLY_SPEED_EXTRAPOLATION", APPLY_SPEED_EXTRAPOLATION);
    TipoCalcoloF = ini.IniReadInt(s, "TipoCalcoloF", TipoCalcoloF);
    APPLY_SPEED_LIMIT = ini.IniReadInt(s, "APPLY_SPEED_LIMIT", APPLY_SPEED_LIMIT);
    SpeedLimitMM_Sec = ini.IniReadDouble(s, "SpeedLimitMM_Sec", SpeedLimitMM_Sec);
    AddWarmingPause = ini.IniReadInt(s, "AddWarmingPause", AddWarmingPause);
    WarmingPause_Text = ini.IniReadString(s, "WarmingPause_Text", WarmingPause_Text);
    AddDwellCommandOnCorners = ini.IniReadInt(s, "AddDwellCommandOnCorners", AddDwellCommandOnCorners);
    DwellCommandOnCorners_Text = ini.IniReadString(s, "DwellCommandOnCorners_Text", DwellCommandOnCorners_Text);
}

bool CGCodeStrategy::WriteSettings(const IniFilePath& ini, const std::string& section) const
{
    const std::string s = SectionOrDefault(section);
    bool ok = true;
    // Each key is attempted even after a failed write, and one failure makes the result false.
    ok &= ini.IniWriteInt(s, "APPLY_SPEED_EXTRAPOLATION", APPLY_SPEED_EXTRAPOLATION);
    ok &= ini.IniWriteInt(s, "TipoCalcoloF", TipoCalcoloF);
    ok &= ini.IniWriteInt(s, "APPLY_SPEED_LIMIT", APPLY_SPEED_LIMIT);
    ok &= ini.IniWriteDouble(s, "SpeedLimitMM_Sec", SpeedLimitMM_Sec);
    ok &= ini.IniWriteInt(s, "AddWarmingPause", AddWarmingPause);
    ok &= ini.IniWriteString(s, "WarmingPause_Text", WarmingPause_Text);
    ok &= ini.IniWriteInt(s, "AddDwellCommandOnCorners", AddDwellCommandOnCorners);
    ok &= ini.IniWriteString(s, "DwellCommandOnCorners_Text", DwellCommandOnCorners_Text);
    return ok;
}

void CGCodeStrategy::LoadDefaults()
{
    ReadSettings(IniFilePath(), kDefaultSection);
}

bool CGCodeStrategy::SaveDefaults() const
{
    return WriteSettings(IniFilePath(), kDefaultSection);
}

double SpeedLimitToDisplay(double limitMMs, const CUnitOfMeasure& unit)
{
    return unit.SpeedFromMMs(limitMMs);
}

double SpeedLimitFromDisplay(double typed, const CUnitOfMeasure& unit)
{
    // A speed, not a length: in/min back to mm/s.
    const double mms = unit.IsInch() ? typed / CUnitOfMeasure::kMMsToInMin : typed;
    // Typing 10 in inch mode gives about 4.23 mm/s, while 0.05 mm/s is raised to 0.1. NaN fails
    // the comparison and also becomes the minimum.
    return mms > CGCodeStrategy::kMinSpeedLimitMMs ? mms : CGCodeStrategy::kMinSpeedLimitMMs;
}

double CuttingSpeedToDisplay(double speedMMmin, const CUnitOfMeasure& unit)
{
    // Both sides are per minute, so the length conversion is enough: 254 mm/min shows as 10
    // in/min.
    return unit.FromMM(speedMMmin);
}

double CuttingSpeedFromDisplay(double typed, const CUnitOfMeasure& unit)
{
    const double mm = unit.ToMM(typed);
    // Infinity passes this lower bound; IsKeepableSpeed is the test that refuses it.
    return mm > kMinCuttingSpeedMMmin ? mm : kMinCuttingSpeedMMmin;
}

std::string CuttingSpeedUnitLabel(const CUnitOfMeasure& unit)
{
    return unit.GetUnitAbbrev() + "/min";
}

bool IsKeepableSpeed(double speedMMmin)
{
    // The finite test matters for minus infinity, which would pass the upper bound. Zero and
    // finite negative speeds pass here.
    return std::isfinite(speedMMmin) && speedMMmin <= kMaxMachineSpeedMMmin;
}
