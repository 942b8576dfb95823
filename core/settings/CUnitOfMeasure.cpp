/*
 * Keeps the program's unit code, formats lengths according to it, and takes over the unit, scale
 * and precision chosen in a dialog. The code is read from the settings when the object is built
 * and written back by StoreCode. Accepted dialog values go into members and also into state shared
 * with the rest of the program: the options, the length tolerance and the global drawing scale.
 */
#include "core/settings/CUnitOfMeasure.h"

#include "core/settings/COpzioni.h"
#include "core/settings/CUnitsTable.h"
#include "core/settings/IniFilePath.h"

#include "core/geometry/GeometryTolerances.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kSection = "UnitaMisura";
constexpr const char* kKey = "Codice";
}  // namespace

CUnitOfMeasure::CUnitOfMeasure() : m_code(IniFilePath().IniReadInt(kSection, kKey, 0)) {}

bool CUnitOfMeasure::StoreCode(int code)
{
    // Set before the write, so the new unit applies in memory even when storing it fails.
    m_code = code;
    return IniFilePath().IniWriteInt(kSection, kKey, code);
}

std::string CUnitOfMeasure::FormatNumber(double value) const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, IsInch() ? "%.3lf" : "%.2lf", value);
    return buf;
}

std::string CUnitOfMeasure::FormatWithUnit(double valueMM, int decimalsMM, int decimalsInch) const
{
    const int decimals = std::clamp(IsInch() ? decimalsInch : decimalsMM, 0, 20);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*lf %s", decimals, FromMM(valueMM), GetUnitAbbrev().c_str());
    return buf;
}

CUnitOfMeasure& GetUnitOfMeasure()
{
    static CUnitOfMeasure unit;
    return unit;
}

double& GlobalDrawingScale()
{
    static double scale = 1.0;
    return scale;
}

CUnitAndScaleLogic::Outcome CUnitAndScaleLogic::OnOk(const CUnitsTable& units, int selectedUnit, double scaleValue,
                                                     double precisionValue,
                                                     const std::function<bool(int, const std::string&)>& ask)
{
    if (selectedUnit < 0 || selectedUnit >= units.GetCount())
        return Outcome::StayOpen;
    const double factor = units.GetFactor(selectedUnit);
    // Values at or below the minimum are raised to it, and so is NaN, since the comparison is then
    // false. This comes first because the ratio below divides by the scale.
    const double scale = scaleValue > kMinScale ? scaleValue : kMinScale;
    const double precision = precisionValue > kMinPrecision ? precisionValue : kMinPrecision;
    // Nothing is taken before the user confirmed: No leaves the dialog and the drawing as they were.
    if (factor / scale > kConfirmRatio && !ask(IDS_CONFIRM_UNIT_SCALE, "Are you sure Unit and Scale are correct?"))
        return Outcome::StayOpen;
    m_unitName = units.GetName(selectedUnit);
    m_unitSymbol = units.GetSymbol(selectedUnit);
    m_unitFactor = factor;
    m_scale = scale;
    m_precision = precision;
    GetOptions().TollUnits = precision;
    SetLengthToleranceFrom(precision);
    GlobalDrawingScale() = factor;
    return Outcome::Closed;
}
