/*
 * Holds a working copy of the snap settings and applies the rules for editing them. TakeFrom loads
 * the copy from the switches and options, SetMode changes modes while clearing those that
 * conflict, and PutBack writes the result out. The free functions convert typed degrees to radians
 * and test the grid spacings, so values can be checked and converted before they enter the copy.
 */
#include "ui/styles/SnapsSheetLogic.h"

#include "core/model/entities/EntityGeometryOps.h"
#include "core/settings/COpzioni.h"

#include <cmath>
#include <numbers>

std::string SnapsMessageText(SnapsMessage id)
{
    switch (id) {
    case SnapsMessage::SpacingNull: return "X e Y spacing cannot be null";
    case SnapsMessage::IncrementNull: return "Increment angle cannot be null";
    case SnapsMessage::RadialSpacingNull: return "Spacing cannot be null";
    }
    return {};
}

CSnapsSheetValues& CSnapsSheetValues::operator=(const CSnapsSheetValues& other)
{
    // The copy constructor also runs through this operator, after the fields have their defaults.
    // A field added to the struct must be added here too, or copies would silently carry its
    // default.
    if (this == &other)
        return *this;
    gridSnap = other.gridSnap;
    gridShown = other.gridShown;
    gridX = other.gridX;
    gridY = other.gridY;
    gridBaseX = other.gridBaseX;
    gridBaseY = other.gridBaseY;
    gridAngle = other.gridAngle;
    squareSpacing = other.squareSpacing;
    orthoSnap = other.orthoSnap;
    polarSnap = other.polarSnap;
    smartPolar = other.smartPolar;
    smartPolar45 = other.smartPolar45;
    polarIncrement = other.polarIncrement;
    polarStart = other.polarStart;
    polarRelative = other.polarRelative;
    moreAngles = other.moreAngles;
    extraAngles.CopyFrom(other.extraAngles);
    objectSnap = other.objectSnap;
    objectKinds = other.objectKinds;
    radialSnap = other.radialSnap;
    radialSpacing = other.radialSpacing;
    rasterSnap = other.rasterSnap;
    rasterAvailable = other.rasterAvailable;
    return *this;
}

void CSnapsSheetValues::SetMode(SnapMode mode, bool on)
{
    switch (mode) {
    case SnapMode::Grid: gridSnap = on; break;
    case SnapMode::Ortho: orthoSnap = on; break;
    case SnapMode::Polar: polarSnap = on; break;
    case SnapMode::SmartPolar: smartPolar = on; break;
    case SnapMode::Object: objectSnap = on; break;
    case SnapMode::Radial: radialSnap = on; break;
    case SnapMode::Raster: rasterSnap = on; break;
    }
    // Switching a mode off ends here, so modes cleared earlier by it do not come back.
    if (!on)
        return;
    // The exclusions are not symmetric. Ticking Grid clears SmartPolar, but ticking SmartPolar or
    // Object reaches the default and clears nothing. Object is not cleared by another mode, and
    // Polar and Radial can be on together: ticking Radial clears Grid alone. With Polar and Radial
    // both on, ticking Grid switches both off.
    switch (mode) {
    case SnapMode::Grid: polarSnap = smartPolar = radialSnap = rasterSnap = orthoSnap = 0; break;
    case SnapMode::Polar: gridSnap = orthoSnap = 0; break;
    case SnapMode::Radial: gridSnap = 0; break;
    case SnapMode::Raster: gridSnap = polarSnap = smartPolar = radialSnap = orthoSnap = 0; break;
    case SnapMode::Ortho: gridSnap = polarSnap = smartPolar = 0; break;
    default: break;
    }
}

bool CSnapsSheetValues::ModeOn(SnapMode mode) const
{
    // The flags are integers taken over as they are, so a nonzero value of either sign counts as
    // on.
    switch (mode) {
    case SnapMode::Grid: return gridSnap != 0;
    case SnapMode::Ortho: return orthoSnap != 0;
    case SnapMode::Polar: return polarSnap != 0;
    case SnapMode::SmartPolar: return smartPolar != 0;
    case SnapMode::Object: return objectSnap != 0;
    case SnapMode::Radial: return radialSnap != 0;
    case SnapMode::Raster: return rasterSnap != 0;
    }
    return false;
}

void CSnapsSheetValues::TakeFrom(const CSnapSwitches& s, const COpzioni& o)
{
    // gridShown, squareSpacing, rasterSnap and rasterAvailable are not loaded here and keep what
    // the object already held. PutBack does not write them either, so a caller that needs them
    // must carry them itself.
    gridSnap = s.AbilitaGridSnap;
    gridX = o.GridSizeX;
    gridY = o.GridSizeY;
    gridBaseX = o.GridOffsetX;
    gridBaseY = o.GridOffsetY;
    gridAngle = o.GridAngle;
    orthoSnap = s.AbilitaSnapOrto;
    polarSnap = s.AbilitaPolarSnap;
    smartPolar = s.AbilitaSmartPolarSnap;
    smartPolar45 = s.AbilitaSmartPolarSnap45;
    polarIncrement = o.PolarSnapStep;
    polarStart = o.PolarSnapOffset;
    polarRelative = o.PolarSnapRelative;
    moreAngles = o.PolarSnapUsaAltriAngoli;
    extraAngles.CopyFrom(o.PolarSnapAltriAngoli);
    objectSnap = s.AbilitaObjectSnap;
    objectKinds = s.TipoObjectSnap;
    radialSnap = s.AbilitaRadialSnap;
    radialSpacing = o.RadialSnapSpace;
}

void CSnapsSheetValues::PutBack(CSnapSwitches& s, COpzioni& o) const
{
    s.AbilitaGridSnap = gridSnap;
    o.GridSizeX = gridX;
    o.GridSizeY = gridY;
    o.GridOffsetX = gridBaseX;
    o.GridOffsetY = gridBaseY;
    o.GridAngle = gridAngle;
    // The cursor's cosine and sine are derived from the grid angle and must be refreshed together
    // with it, or the stored direction would no longer match the angle. The angle is in radians,
    // as std::cos and std::sin expect.
    o.CosCursor = std::cos(gridAngle);
    o.SinCursor = std::sin(gridAngle);
    s.AbilitaSnapOrto = orthoSnap;
    s.AbilitaPolarSnap = polarSnap;
    s.AbilitaSmartPolarSnap = smartPolar;
    s.AbilitaSmartPolarSnap45 = smartPolar45;
    o.PolarSnapStep = polarIncrement;
    o.PolarSnapOffset = polarStart;
    o.PolarSnapRelative = polarRelative;
    o.PolarSnapUsaAltriAngoli = moreAngles;
    o.PolarSnapAltriAngoli.CopyFrom(extraAngles);
    s.AbilitaObjectSnap = objectSnap;
    s.TipoObjectSnap = objectKinds;
    s.AbilitaRadialSnap = radialSnap;
    o.RadialSnapSpace = radialSpacing;
}

double GridAngleFromDegrees(double degrees)
{
    // 135 degrees lies beyond the upper limit and comes back as -pi/4, which is the same grid line
    // direction.
    double a = degrees * std::numbers::pi / 180.0;
    NormalizeAngleInRange(a, -std::numbers::pi / 2.0, std::numbers::pi / 2.0);
    return a;
}

CPointList ExtraAnglesFromDegrees(const std::vector<double>& degrees)
{
    CPointList list;
    for (double d : degrees)
        list.AddPoint(d * std::numbers::pi / 180.0, 0.0);
    // Sorting has to come first, since the loop below compares neighbours. Typed 90, 45, 90
    // becomes pi/4, pi/2, pi/2, and the last is removed. Angles a full turn apart are not merged:
    // 0 and 360 both stay.
    list.SortByX(true);
    // The index stands still after a removal because the next point moves into its place; stepping
    // on would skip that comparison.
    for (int i = 1; i < list.GetSize();) {
        if (std::fabs(list.GetAt(i)->x - list.GetAt(i - 1)->x) < CSnapsSheetValues::kMinValue)
            list.RemoveAt(i);
        else
            ++i;
    }
    return list;
}

std::optional<SnapsMessage> GridPageRefusal(double x, double y)
{
    // One spacing below the limit is enough to refuse, and negative values fall under it too;
    // exactly 1e-7 passes.
    if (x < CSnapsSheetValues::kMinValue || y < CSnapsSheetValues::kMinValue)
        return SnapsMessage::SpacingNull;
    return std::nullopt;
}
