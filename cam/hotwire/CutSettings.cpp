/*
 * Collects the unit, speeds, machine sizes and pause texts from several settings objects into one
 * value, and converts lengths by the unit held in it. A later change of the stores does not alter
 * a CutSettings already made.
 */
#include "cam/hotwire/CutSettings.h"

#include "cam/hotwire/CGCodeStrategy.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/hotwire/CheckedSettings.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"

CutSettings CutSettings::FromStore()
{
    CutSettings s;
    s.unit = GetUnitOfMeasure().IsInch() ? OutputUnit::Inch : OutputUnit::Millimetre;
    // Speed and tolerance go through the range check, which may show a warning; the machine sizes
    // below are copied as they come.
    s.cuttingSpeedMMPerMin = CheckedCuttingSpeedMMPerMin();
    s.slowRapids = GetOptions().NO_G0 != 0;
    s.cuttingToleranceMM = CheckedCuttingToleranceMM();
    const C3DPreviewSetting machine;
    s.towerDistanceMM = machine.DistanzaCarrelliMM;
    s.materialThicknessMM = machine.MaterialThicknessMM;
    s.machineSizeXMM = machine.MaxXCarrelloMM;
    s.machineSizeYMM = machine.MaxYCarrelloMM;
    const CGCodeStrategy strategy;
    s.warmingPause = strategy.AddWarmingPause != 0;
    s.warmingPauseText = strategy.WarmingPause_Text;
    s.dwellOnCorners = strategy.AddDwellCommandOnCorners != 0;
    s.dwellText = strategy.DwellCommandOnCorners_Text;
    return s;
}

double CutSettings::FromMM(double mm) const
{
    // The same product as the unit of measure, so that files keep their digits.
    return IsInch() ? mm * CUnitOfMeasure::kInchPerMM : mm;
}

// Uses its own constant instead of dividing by the one in FromMM, so a conversion there and back
// can differ in the last digits.
double CutSettings::ToMM(double value) const
{
    return IsInch() ? value * CUnitOfMeasure::kMMPerInch : value;
}

// The factor that ToMM applies, for callers that scale values themselves.
double CutSettings::MMPerUnit() const
{
    return IsInch() ? CUnitOfMeasure::kMMPerInch : 1.0;
}
